/*
 * Declares the ImmediateExit that ends this process without its normal cleanup.
 */
#pragma once

#include "platform/immediate_exit.hpp"

namespace pebblewick::gtk {

class ProcessImmediateExit final : public platform::ImmediateExit {
  public:
    void exit_now(int code) override;
};

} // namespace pebblewick::gtk

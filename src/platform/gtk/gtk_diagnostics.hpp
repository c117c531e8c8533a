/*
 * A final platform::Diagnostics whose only override is write_line, taking each line by value.
 */
#pragma once

#include "platform/diagnostics.hpp"

namespace pebblewick::gtk {

class StderrDiagnostics final : public platform::Diagnostics {
  public:
    void write_line(std::string line) override;
};

} // namespace pebblewick::gtk

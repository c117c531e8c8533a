#pragma once

#include "platform/drag_hook.hpp"
#include "platform/fake/fake_log.hpp"

#include <memory>
#include <vector>

namespace pebblewick::fake {

// The desktop's mouse as drag hook sessions see it, with the answers of the X one: one session
// at a time can hold the left button, and none while another program holds it; every left press
// waits for the open session's answer; after a taken press the moves and the release go to the
// session alone until the release, after a passed one to the program below, as everything does
// while no session is open. Each call returns once the session has dealt with what it was given
// (at most two seconds). `open` fails when "drag hook open" is set to fail in the log.
class FakeDragHook final : public platform::DragHook {
  public:
    struct Desk;

    explicit FakeDragHook(FakeLog& log);

    [[nodiscard]] Result<std::unique_ptr<platform::DragHookSession>> open() override;

    // Each answers whether the program below received it.
    bool press(std::int32_t x, std::int32_t y);
    bool move(std::int32_t x, std::int32_t y);
    bool release(std::int32_t x, std::int32_t y);

    // What the program below the hook received, in order.
    [[nodiscard]] std::vector<platform::PointerRecord> below() const;
    [[nodiscard]] bool session_open() const;
    // Waits at most two seconds for no session to be open.
    [[nodiscard]] bool wait_until_closed() const;
    // Another program holds (or gives back) a passive grab of the left button.
    void hold_elsewhere(bool held);

  private:
    bool deliver(platform::PointerRecord pointer);

    FakeLog& m_log;
    std::shared_ptr<Desk> m_desk;
};

} // namespace pebblewick::fake

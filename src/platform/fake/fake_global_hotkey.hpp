#pragma once

#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_window.hpp"
#include "platform/global_hotkey.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace pebblewick::fake {

// The desktop's one global hotkey as X answers: a combination that another program holds cannot
// be grabbed, a failed grab leaves nothing grabbed, the grab goes with the watched window, and a
// press reaches the program once until the keys are released. Records "hotkey watch <label>" and
// fails it when that entry is set to fail; grabs are not recorded, a test reads grabbed().
class FakeGlobalHotkey final : public platform::GlobalHotkey {
  public:
    explicit FakeGlobalHotkey(FakeLog& log) : m_log(log) {}

    [[nodiscard]] Result<void> watch(platform::Window& window, std::function<void()> on_press) override;
    [[nodiscard]] Result<void> grab(platform::Window& window, platform::HotkeyChord chord) override;
    void release() override { m_grabbed.reset(); }

    // Another program grabs or lets go of a combination.
    void hold_elsewhere(platform::HotkeyChord chord) { m_held_elsewhere.insert(key(chord)); }
    void release_elsewhere(platform::HotkeyChord chord) { m_held_elsewhere.erase(key(chord)); }

    // Main thread: the user presses `chord`, or lets go of the keys. Pressing again before
    // letting go is the keyboard's repeat.
    void press(platform::HotkeyChord chord);
    void let_go() { m_held = false; }

    // The combination grabbed for a live watched window, if any.
    [[nodiscard]] std::optional<platform::HotkeyChord> grabbed() const;
    [[nodiscard]] std::size_t grab_calls() const { return m_grab_calls; }

  private:
    using Key = std::pair<std::uint32_t, std::uint32_t>;
    static Key key(platform::HotkeyChord chord) { return {chord.modifiers, chord.virtual_key}; }
    [[nodiscard]] std::shared_ptr<FakeWindow> watched() const;

    FakeLog& m_log;
    std::weak_ptr<FakeWindow> m_window;
    std::function<void()> m_on_press;
    std::optional<platform::HotkeyChord> m_grabbed;
    std::set<Key> m_held_elsewhere;
    std::size_t m_grab_calls = 0;
    bool m_held = false;
};

} // namespace pebblewick::fake

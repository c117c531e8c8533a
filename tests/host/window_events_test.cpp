/*
 * Tests handle_window_event, which passes each window event to the overlay, local and chat module
 * hooks in that order. After the hooks it acts only on the main window. A close request hides main
 * and prevents the close. Destruction of main runs the modules' cleanup in a fixed order and exits
 * with 0. The fake application and RecordingModules log every call, so each test compares the full
 * log.
 */
#include "app/window_events.hpp"
#include "platform/fake/fake_application.hpp"
#include "recording_modules.hpp"

#include <gtest/gtest.h>

namespace pebblewick {
namespace {

using Log = std::vector<std::string>;
using platform::WindowEventKind;

class WindowEventsTest : public ::testing::Test {
  protected:
    // Creates three visible windows and then clears the log, so each test sees only the entries
    // its own event causes.
    WindowEventsTest() {
        for (const auto* label : {"main", "overlay", "chat"}) {
            platform::WindowEntry entry;
            entry.label = label;
            entry.visible = true;
            EXPECT_TRUE(m_app.create_window(entry).ok());
        }
        m_log.clear();
    }

    // Returns the event after handling, so a test can read the close_prevented flag the handler
    // sets on it.
    platform::WindowEvent send(const std::string& label, platform::WindowEvent event) {
        handle_window_event(m_app, m_modules, *m_app.window(label), event);
        return event;
    }

    fake::FakeLog m_log;
    fake::FakeApplication m_app{m_log};
    testing::RecordingModules m_modules{m_log};
};

// The order here is the order the hooks must run in for any window and event kind.
Log hooks_for(const std::string& label) {
    return {"module overlay_window_event " + label, "module local_window_event " + label,
            "module chat_window_event " + label};
}

struct PassCase {
    std::string description;
    std::string label;
    WindowEventKind kind;
};

class WindowEventPassTest : public WindowEventsTest, public ::testing::WithParamInterface<PassCase> {};

// Only the hooks see these; nothing closes, hides or exits.
TEST_P(WindowEventPassTest, GoesToTheThreeHooksInOrderOnly) {
    // The table includes a close request and a destruction on windows other than main. Both pass
    // through to the hooks only, with no close prevented and no exit.
    const auto event = send(GetParam().label, platform::WindowEvent(GetParam().kind));
    EXPECT_EQ(m_log.entries(), hooks_for(GetParam().label));
    EXPECT_FALSE(event.close_prevented());
    EXPECT_FALSE(m_app.exit_code().has_value());
}

INSTANTIATE_TEST_SUITE_P(WindowEvents, WindowEventPassTest,
                         ::testing::ValuesIn(std::vector<PassCase>{
                             {"main_focus", "main", WindowEventKind::focus_changed},
                             {"main_resized", "main", WindowEventKind::resized},
                             {"main_page_load", "main", WindowEventKind::page_load_started},
                             {"overlay_close", "overlay", WindowEventKind::close_requested},
                             {"overlay_destroyed", "overlay", WindowEventKind::destroyed},
                             {"chat_destroyed", "chat", WindowEventKind::destroyed},
                         }),
                         [](const auto& row) { return row.param.description; });

TEST_F(WindowEventsTest, ClosingMainOnlyHidesIt) {
    const auto event = send("main", platform::WindowEvent(WindowEventKind::close_requested));

    auto expected = hooks_for("main");
    expected.push_back("window main hide");
    EXPECT_EQ(m_log.entries(), expected);
    EXPECT_TRUE(event.close_prevented());
    EXPECT_FALSE(m_app.fake_window("main")->visible());
    EXPECT_FALSE(m_app.exit_code().has_value());
}

TEST_F(WindowEventsTest, FailedHideWritesOneLineAndKeepsMainVisible) {
    m_log.fail("window main hide");

    // The close stays prevented even when hiding fails, so main is neither closed nor hidden, and
    // one stderr line reports it.
    const auto event = send("main", platform::WindowEvent(WindowEventKind::close_requested));

    auto expected = hooks_for("main");
    expected.push_back("stderr Could not hide Pebblewick: main hide failed");
    EXPECT_EQ(m_log.entries(), expected);
    EXPECT_TRUE(event.close_prevented());
    EXPECT_TRUE(m_app.fake_window("main")->visible());
}

TEST_F(WindowEventsTest, DestroyingMainCleansUpInOrderThenExitsWithZero) {
    send("main", platform::WindowEvent(WindowEventKind::destroyed));

    auto expected = hooks_for("main");
    // The cleanup entries come only after all three hooks, and exit 0 is the last entry, after
    // every cleanup step.
    expected.insert(expected.end(),
                    {"module clear_drag_regions", "module stop_drag_thread", "module mark_overlay_exiting",
                     "module close_chat", "module stop_local_play", "exit 0"});
    EXPECT_EQ(m_log.entries(), expected);
    EXPECT_EQ(m_app.exit_code(), 0);
}

} // namespace
} // namespace pebblewick

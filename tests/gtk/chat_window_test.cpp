// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
// clang-format on
#include "app/window_entries.hpp"
#include "chat/chat.hpp"
#include "chat/chat_commands.hpp"
#include "chat/chat_placement.hpp"
#include "chat/chat_window_event.hpp"
#include "chat/close_chat.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/foreground_windows_x11.hpp"
#include "platform/gtk/native_window.hpp"
#include "platform/steady_clock.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

const char* const blank_page = "<!doctype html><html><body></body></html>";

// Chat on the real desktop, in a room, with "main" in front when "/" is pressed.
class ChatWindow : public testing::Test {
  protected:
    void SetUp() override {
        *network.text.lock().value() = nlohmann::json{{"mode", "guest"}, {"snapshot", nullptr}}.dump();
        main_window = host.open("main", "index.html");
        ASSERT_TRUE(main_window->set_focus().ok());
        ASSERT_TRUE(active(*main_window));
    }

    static bool active(GtkHostWindow& window) {
        return pump_until([&] { return gtk_window_is_active(window.gtk_window()) == TRUE; });
    }
    static std::uint64_t xid(GtkHostWindow& window) { return x11_window_id(window.gtk_window()).value(); }

    // "/" in play: the keyboard hook remembers the window in front and arms the open.
    void open_chat(double x, double y) { open_chat_from(*main_window, x, y); }
    void open_chat_from(GtkHostWindow& in_front, double x, double y) {
        *state.previous_foreground.lock().value() = xid(in_front);
        state.requested.exchange(true);
        ASSERT_TRUE(chat::chat_open(chat_module, x, y).ok());
        chat_window = host.app().host_window("chat");
        ASSERT_NE(chat_window, nullptr);
    }

    TestHost host{{{"/index.html", blank_page}, {"/chat.html", blank_page}, {"/other.html", blank_page}}};
    platform::SteadyClock clock;
    X11ForegroundWindows foreground{host.app().main_thread()};
    chat::ChatState state;
    network::NetworkState network;
    chat::Chat chat_module{
        .app = host.app(),
        .events = host.app().events(),
        .clock = clock,
        .foreground = foreground,
        .state = state,
        .network = network,
        .entry = chat_window_entry(),
        .neighbours = {
            .focus_mode_on = [] { return false; },
            .exiting = [] { return false; },
            .stop_local_play = [] {},
            .start_key_capture = []() -> Result<void> { return {}; },
        },
    };
    std::shared_ptr<GtkHostWindow> main_window;
    std::shared_ptr<GtkHostWindow> chat_window;
};

TEST_F(ChatWindow, ShowsAboveThePointAndTakesTheFocus) {
    open_chat(0.5, 0.75);

    ASSERT_TRUE(active(*chat_window));
    const auto monitor = host.app().primary_monitor();
    ASSERT_TRUE(monitor.ok());
    const auto expected = chat::chat_window_position(monitor.value(), 0.5, 0.75);
    EXPECT_TRUE(pump_until([&] { return chat_window->outer_position().value() == expected; }))
        << "at " << chat_window->outer_position().value().x << "," << chat_window->outer_position().value().y
        << ", expected " << expected.x << "," << expected.y;
    EXPECT_FALSE(gtk_window_is_active(main_window->gtk_window()));
}

// A window GTK may not resize takes the size its web view asks for, not the configured one.
TEST_F(ChatWindow, KeepsItsConfiguredSize) {
    open_chat(0.5, 0.5);
    ASSERT_TRUE(active(*chat_window));
    ASSERT_TRUE(pump_until([&] { return webkit_web_view_is_loading(chat_window->view()) == FALSE; }));
    // The web view's request reaches the window through a layout pass after the load.
    pump_until([] { return false; }, std::chrono::milliseconds(500));

    const auto configured = chat_window_entry().value().inner_size;
    const auto scale = gtk_widget_get_scale_factor(GTK_WIDGET(chat_window->gtk_window()));
    EXPECT_EQ(chat_window->inner_size().value(),
              (platform::PhysicalSize{configured.width * scale, configured.height * scale}));
}

// The window manager on its own hands the focus to the window focused last before chat; the
// window that was in front at "/" is a different one here, so only the restore brings it back.
TEST_F(ChatWindow, ClosingGivesTheFocusBackToTheWindowThatHadIt) {
    auto game = host.open("other", "other.html");
    ASSERT_TRUE(game->set_focus().ok());
    ASSERT_TRUE(active(*game));
    ASSERT_TRUE(main_window->set_focus().ok());
    ASSERT_TRUE(active(*main_window));
    open_chat_from(*game, 0.5, 0.5);
    ASSERT_TRUE(active(*chat_window));

    chat::close_chat(chat_module);

    EXPECT_TRUE(active(*game));
    EXPECT_FALSE(gtk_window_is_active(main_window->gtk_window()));
    EXPECT_TRUE(
        pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(chat_window->gtk_window())) == FALSE; }));
}

// Clicking into another window: the chat window's focus-out, asked about the real desktop, ends
// chat, and the foreground stays where the user put it.
TEST_F(ChatWindow, MovingToAnotherWindowClosesChatAndKeepsThatWindowInFront) {
    open_chat(0.5, 0.5);
    ASSERT_TRUE(active(*chat_window));
    auto other = host.open("other", "other.html");
    ASSERT_TRUE(other->set_focus().ok());
    ASSERT_TRUE(active(*other));

    chat::handle_chat_window_event(chat_module, *chat_window, platform::WindowEvent::focus_changed(false));

    EXPECT_FALSE(state.is_open.load());
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(chat_window->gtk_window())));
    EXPECT_TRUE(gtk_window_is_active(other->gtk_window()));
    EXPECT_FALSE(gtk_window_is_active(main_window->gtk_window()));
}

} // namespace
} // namespace pebblewick::gtk

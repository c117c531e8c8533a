// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
// clang-format on
#include "gtk_test_support.hpp"

#include <algorithm>
#include <future>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

const char* const blank_page = "<!doctype html><html><body></body></html>";

class WindowServices : public testing::Test {
  protected:
    // Counts exact matches of "label event" strings and waits until there are at least times of
    // them.
    bool saw_times(const std::string& event, std::size_t times) {
        return pump_until(
            [&] { return std::ranges::count(host.window_events(), event) >= static_cast<long>(times); });
    }
    bool mapped(GtkHostWindow& window) {
        return pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window.gtk_window())) == TRUE; });
    }
    // Asks from a thread of its own while the main loop runs, as a pool thread would.
    template <typename Question> auto from_other_thread(Question question) {
        // The question runs on its own thread while this thread pumps the main loop, which lets
        // questions that need the main loop get their answer.
        auto answer = std::async(std::launch::async, question);
        EXPECT_TRUE(pump_until(
            [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    TestHost host{{{"/index.html", blank_page}}};
};

// One row per case; description becomes the test's name through the generator below.
struct CloseCase {
    std::string description;
    bool cancelled;
    bool window_stays;
};

class CloseRequest : public WindowServices, public testing::WithParamInterface<CloseCase> {};

// A close request goes the way of the close button: through the handler, which may cancel it.
TEST_P(CloseRequest, ReachesTheHandlerWhichDecides) {
    // Decides whether the host's handler cancels the request.
    host.cancel_close_requests(GetParam().cancelled);
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));

    // close() raises close_requested rather than destroying, so the handler decides.
    ASSERT_TRUE(window->close().ok());

    EXPECT_TRUE(saw_times("main close_requested", 1));
    // When the close is cancelled this wait simply runs out after 500 ms, leaving time for a wrong
    // destroy to show up.
    pump_until([&] { return host.app().window("main") == nullptr; }, std::chrono::milliseconds(500));
    // An allowed close destroys the window exactly once; a cancelled one never.
    EXPECT_EQ(std::ranges::count(host.window_events(), "main destroyed"), GetParam().window_stays ? 0 : 1);
    EXPECT_EQ(host.app().window("main") != nullptr, GetParam().window_stays);
}

INSTANTIATE_TEST_SUITE_P(WindowServices, CloseRequest,
                         testing::ValuesIn(std::vector<CloseCase>{
                             {"cancelled_close_keeps_the_window", true, true},
                             {"allowed_close_destroys_the_window", false, false},
                         }),
                         [](const auto& row) { return row.param.description; });

TEST_F(WindowServices, EveryPageLoadIsReportedIncludingAReload) {
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(saw_times("main page_load_started", 1));
    // The first load must finish before reload so the reload counts as a second start.
    ASSERT_TRUE(pump_until([&] { return webkit_web_view_is_loading(window->view()) == FALSE; }));

    webkit_web_view_reload(window->view());

    EXPECT_TRUE(saw_times("main page_load_started", 2));
}

TEST_F(WindowServices, GeometryIsThePlacedWindowInPhysicalPixels) {
    auto popup = host.open("overlay", "index.html", false);
    ASSERT_TRUE(mapped(*popup));
    ASSERT_TRUE(popup->set_position({37, 41}).ok());
    // The move is asynchronous, so outer_position is polled until it reports 37, 41.
    ASSERT_TRUE(pump_until([&] {
        const auto position = popup->outer_position();
        return position.ok() && position.value() == platform::PhysicalPosition{37, 41};
    }));

    const auto scale = popup->scale_factor();
    ASSERT_TRUE(scale.ok());
    EXPECT_EQ(scale.value(), 1.0);
    const auto inner = popup->inner_size();
    ASSERT_TRUE(inner.ok());
    GtkAllocation allocation{};
    gtk_widget_get_allocation(GTK_WIDGET(popup->gtk_window()), &allocation);
    // At scale 1 the inner size in physical pixels equals the GTK allocation.
    EXPECT_EQ(inner.value(), (platform::PhysicalSize{allocation.width, allocation.height}));
}

TEST_F(WindowServices, GeometryFailsOffTheMainThreadAndForADestroyedWindow) {
    auto popup = host.open("overlay", "index.html", false);
    ASSERT_TRUE(mapped(*popup));

    // Geometry asked off the main thread fails even for a live window.
    EXPECT_FALSE(from_other_thread([&] { return popup->inner_size(); }).ok());
    ASSERT_TRUE(popup->destroy().ok());
    ASSERT_TRUE(pump_until([&] { return host.app().window("overlay") == nullptr; }));
    // After the destroy the same question fails on the main thread too.
    EXPECT_FALSE(popup->scale_factor().ok());
}

TEST_F(WindowServices, VisibilityFollowsShowAndHideFromAnyThread) {
    auto window = host.open("main", "index.html");
    ASSERT_TRUE(mapped(*window));
    // Unlike geometry, visibility can be asked from another thread.
    const auto shown = from_other_thread([&] { return window->is_visible(); });
    ASSERT_TRUE(shown.ok());
    EXPECT_TRUE(shown.value());

    ASSERT_TRUE(window->hide().ok());

    // Read on the main thread straight after hide, without pumping.
    const auto hidden = window->is_visible();
    ASSERT_TRUE(hidden.ok());
    EXPECT_FALSE(hidden.value());
}

TEST_F(WindowServices, TheFocusedWindowIsInFrontUntilAnotherTakesTheFocus) {
    auto main_window = host.open("main", "index.html");
    auto chat = host.open("chat", "index.html");
    ASSERT_TRUE(mapped(*main_window) && mapped(*chat));
    ASSERT_TRUE(main_window->set_focus().ok());

    // The window manager may still pass the focus to the chat window mapped last and back
    // before it settles, so the answer is awaited rather than taken once.
    ASSERT_TRUE(pump_until([&] {
        // Each poll asks from a thread of its own, pumping the loop inside from_other_thread.
        const auto asked_elsewhere = from_other_thread([&] { return main_window->is_foreground(); });
        return asked_elsewhere.ok() && asked_elsewhere.value();
    }));

    ASSERT_TRUE(chat->set_focus().ok());

    // Once chat has the focus, main must eventually count as not in front.
    EXPECT_TRUE(pump_until([&] {
        const auto in_front = main_window->is_foreground();
        return in_front.ok() && !in_front.value();
    }));
}

// A handler of the focus loss asks whether the window is still in front: it must hear "no",
// or leaving the main window for another one would never end local play.
TEST_F(WindowServices, AFocusLossIsReportedWhenTheWindowNoLongerCountsAsInFront) {
    auto main_window = host.open("main", "index.html");
    auto chat = host.open("chat", "index.html");
    ASSERT_TRUE(mapped(*main_window) && mapped(*chat));
    ASSERT_TRUE(main_window->set_focus().ok());
    // Focus events read "label focus_changed in or out" followed by "in-front" or "not-in-front".
    ASSERT_TRUE(saw_times("main focus_changed in in-front", 1));

    ASSERT_TRUE(chat->set_focus().ok());

    // Waits for any focus loss of main, then checks that no loss said in-front and one said
    // not-in-front.
    ASSERT_TRUE(pump_until([&] {
        return std::ranges::count_if(host.window_events(), [](const std::string& seen) {
                   return seen.starts_with("main focus_changed out");
               }) > 0;
    }));
    EXPECT_EQ(std::ranges::count(host.window_events(), "main focus_changed out in-front"), 0);
    EXPECT_TRUE(saw_times("main focus_changed out not-in-front", 1));
}

TEST_F(WindowServices, QuestionsAboutADestroyedWindowFail) {
    auto window = host.open("chat", "index.html");
    ASSERT_TRUE(window->destroy().ok());
    ASSERT_TRUE(pump_until([&] { return host.app().window("chat") == nullptr; }));

    // Both questions fail on a destroyed window, from the main thread and from another.
    EXPECT_FALSE(window->is_foreground().ok());
    EXPECT_FALSE(from_other_thread([&] { return window->is_visible(); }).ok());
}

} // namespace
} // namespace pebblewick::gtk

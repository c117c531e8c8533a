/*
 * Tests the tray that setup_app builds through WiredHostTest's fakes. It covers the nine menu
 * items and their first state, the order in which items, menu and icon are created, the abort on
 * the first build failure, and what each click does. Fake calls are recorded as text entries in
 * m_log, and m_log.fail makes the call with that exact text fail, so tests both check call order
 * and inject failures by name. Work posted to the pool runs only when run_next_task is called, so
 * tests see the state before and after each queued step.
 */
#include "bridge_test_support.hpp"
#include "overlay/overlay_status.hpp"
#include "records/local_session.hpp"
#include "wired_host_fixture.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using testing::Answer;
using testing::WiredHostTest;

constexpr std::string_view invite = "https://play.example/join/abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";

// A holder that leaves by an exception poisons the lock, as a failed task would.
void poison(Guarded<std::optional<std::string>>& guarded) {
    try {
        // The held lock is destroyed during the unwinding, which leaves the guard poisoned for
        // every later lock.
        auto held = guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
}

class TrayTest : public WiredHostTest {
  protected:
    [[nodiscard]] bool logged(const std::string& entry) const {
        // Entries are compared whole, so the argument must match the recorded text exactly.
        return std::ranges::count(m_log.entries(), entry) > 0;
    }
    [[nodiscard]] std::vector<std::string> stderr_lines() const {
        std::vector<std::string> lines;
        for (const auto& entry : m_log.entries()) {
            if (entry.starts_with("stderr ")) {
                // 7 is the length of the "stderr " prefix, so each returned line is only the
                // reported message.
                lines.push_back(entry.substr(7));
            }
        }
        return lines;
    }
    [[nodiscard]] std::shared_ptr<fake::FakeTrayItem> item(const std::string& id) const {
        // Items are looked up by id, which is how a test reads one item's check mark after a
        // click.
        return m_tray->item(id);
    }
    // The status line is always the menu's first row, so its text is read from there.
    [[nodiscard]] std::string status_text() const { return m_tray->menu().front()->text(); }
    // Stores the link under the guard and then enables invite-copy, which stays greyed out until a
    // link is published. An ASSERT here ends only this helper, not the calling test.
    void publish(std::optional<std::string> link) {
        auto held = control().invite_link.lock();
        ASSERT_TRUE(held.ok());
        *held.value() = std::move(link);
        ASSERT_TRUE(control().invite_copy_item.set_enabled(true).ok());
    }
};

struct MenuRowCase {
    std::string id;
    std::string label;
    bool check;
    bool enabled;
    bool checked;
};

TEST_F(TrayTest, RightAfterTheStartTheMenuShowsTheNineItemsInTheirFirstState) {
    ASSERT_TRUE(m_hooks.setup_app(m_app).ok());

    const std::vector<MenuRowCase> expected{
        {"generated-1", "오버레이: 준비 중", false, false, false},
        {"home-open", "홈 열기", false, true, false},
        {"invite-copy", "링크 복사", false, false, false},
        {"focus-toggle", "집중 모드", true, true, false},
        {"local-play", "플레이 시작", false, true, false},
        {"overlay-show", "오버레이 표시", false, true, false},
        {"overlay-hide", "오버레이 숨김", false, true, false},
        {"reduce-effects", "효과 감소", true, true, true},
        {"app-exit", "종료", false, true, false},
    };
    // The expected rows follow the display order, which differs from the creation order checked in
    // the next test.
    const auto menu = m_tray->menu();
    ASSERT_EQ(menu.size(), expected.size());
    for (std::size_t row = 0; row < menu.size(); ++row) {
        SCOPED_TRACE(expected[row].id);
        EXPECT_EQ(menu[row]->id(), expected[row].id);
        EXPECT_EQ(menu[row]->text(), expected[row].label);
        EXPECT_EQ(menu[row]->kind() == platform::TrayItemKind::check, expected[row].check);
        EXPECT_EQ(menu[row]->enabled(), expected[row].enabled);
        EXPECT_EQ(menu[row]->checked(), expected[row].checked);
    }
    // The icon has to exist before its fields are read through the optional.
    ASSERT_TRUE(m_tray->icon().has_value());
    EXPECT_EQ(m_tray->icon()->id, "pebblewick");
    EXPECT_EQ(m_tray->icon()->image, "dev.pebblewick.app");
    EXPECT_EQ(m_tray->icon()->tooltip, "Pebblewick");
    // Control keeps the four items, and starts with focus off and reduced effects on, as the
    // check marks say.
    EXPECT_EQ(&control().status_item, menu[0].get());
    EXPECT_EQ(&control().invite_copy_item, menu[2].get());
    EXPECT_EQ(&control().focus_toggle_item, menu[3].get());
    EXPECT_EQ(&control().reduce_effects_item, menu[7].get());
    EXPECT_FALSE(control().focus_mode.load());
    EXPECT_TRUE(control().reduced_effects.load());
    // value() is read directly because the guard is fresh and unpoisoned at this point.
    EXPECT_FALSE(control().invite_link.lock().value()->has_value());
    // The first show is asked for once the tray is up.
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::shown);
}

// Items are created with local-play and reduce-effects last, and the menu then lists all nine in
// display order. The icon is created only after the menu.
TEST_F(TrayTest, TheTrayIsBuiltItemsFirstThenMenuThenIcon) {
    ASSERT_TRUE(m_hooks.setup_app(m_app).ok());

    std::vector<std::string> tray_entries;
    std::ranges::copy_if(m_log.entries(), std::back_inserter(tray_entries),
                         [](const std::string& entry) { return entry.starts_with("tray "); });
    EXPECT_EQ(tray_entries,
              (std::vector<std::string>{
                  "tray item generated-1",
                  "tray item home-open",
                  "tray item invite-copy",
                  "tray item focus-toggle",
                  "tray item overlay-show",
                  "tray item overlay-hide",
                  "tray item app-exit",
                  "tray item local-play",
                  "tray item reduce-effects",
                  "tray menu generated-1 home-open invite-copy focus-toggle local-play overlay-show "
                  "overlay-hide reduce-effects app-exit",
                  "tray icon pebblewick dev.pebblewick.app Pebblewick",
              }));
}

struct BuildFailureCase {
    std::string description;
    std::string failing;
    std::string error;
};

class TrayBuildFailureTest : public TrayTest, public ::testing::WithParamInterface<BuildFailureCase> {};

// The first failure ends the build: no icon after a failed menu, no Control and no overlay show.
TEST_P(TrayBuildFailureTest, AbortsTheStartWithTheFirstFailure) {
    // An empty failing entry marks the row that removes the default window icon instead of failing
    // a logged call.
    if (GetParam().failing.empty()) {
        m_default_window_icon = std::nullopt;
    } else {
        // The entry must match the logged text exactly, so the menu row names all nine ids in menu
        // order.
        m_log.fail(GetParam().failing);
    }

    const auto started = m_hooks.setup_app(m_app);

    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().text, GetParam().error);
    // The tray object exists even after a failure; only its icon is missing.
    ASSERT_NE(m_tray, nullptr);
    EXPECT_FALSE(m_tray->icon().has_value());
    // After a failed start, neither Control nor the overlay module has been set up, in contrast to
    // a successful start.
    EXPECT_EQ(m_runtime.state.find<overlay::Control>(), nullptr);
    EXPECT_EQ(m_modules.overlay(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, TrayBuildFailureTest,
    ::testing::ValuesIn(std::vector<BuildFailureCase>{
        {"item", "tray item local-play", "could not create local-play"},
        {"menu",
         "tray menu generated-1 home-open invite-copy focus-toggle local-play overlay-show overlay-hide "
         "reduce-effects app-exit",
         "could not build the menu"},
        {"no_default_icon", "", "Missing tray icon"},
        {"icon", "tray icon pebblewick dev.pebblewick.app Pebblewick", "could not show the tray icon"},
    }),
    [](const auto& row) { return row.param.description; });

TEST_F(TrayTest, FocusClickedTwiceTurnsFocusOnAndOffAndMovesTheCheckMarkEachTime) {
    set_up_host();
    // Runs the first queued overlay show, so the clicks below start from a shown overlay.
    run_next_task();
    listen("main", "focus-changed");
    // Clearing drops the setup's entries, so the logged checks below see only what the clicks
    // cause.
    m_log.clear();

    ASSERT_TRUE(m_tray->click("focus-toggle"));

    EXPECT_TRUE(control().focus_mode.load());
    EXPECT_TRUE(item("focus-toggle")->checked());
    EXPECT_TRUE(logged("emit main focus-changed true"));
    // Turning focus on asks for a hidden overlay at once, but the overlay surface is unmapped only
    // after the queued task runs.
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::hidden);
    run_next_task();
    EXPECT_FALSE(m_surface->mapped("overlay"));
    EXPECT_EQ(status_text(), overlay::status::hidden);

    ASSERT_TRUE(m_tray->click("focus-toggle"));

    EXPECT_FALSE(control().focus_mode.load());
    EXPECT_FALSE(item("focus-toggle")->checked());
    EXPECT_TRUE(logged("emit main focus-changed false"));
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::shown);
    run_next_task();
    EXPECT_TRUE(m_surface->mapped("overlay"));
    // A full on and off round trip must report nothing on standard error.
    EXPECT_TRUE(stderr_lines().empty());
}

TEST_F(TrayTest, AFailedFocusSwitchIsReportedOnce) {
    set_up_host();
    // Only the call that sets the check mark to true fails. focus_mode still reads true
    // afterwards.
    m_log.fail("check focus-toggle true");

    ASSERT_TRUE(m_tray->click("focus-toggle"));

    // Exactly one stderr line is expected, made of the fixed prefix and the failing item's error
    // text.
    EXPECT_EQ(stderr_lines(),
              std::vector<std::string>{"Could not change focus mode: focus-toggle item failed"});
    EXPECT_TRUE(control().focus_mode.load()) << "a failed check mark does not undo the switch";
}

TEST_F(TrayTest, ShowingTheOverlayWhileFocusIsOnLeavesItHidden) {
    set_up_host();
    ASSERT_TRUE(m_tray->click("focus-toggle"));
    // Comparing the pool's waiting count before and after shows that overlay-show queues no work
    // while focus is on.
    const auto waiting = m_pool.waiting();

    ASSERT_TRUE(m_tray->click("overlay-show"));

    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::hidden);
    EXPECT_EQ(m_pool.waiting(), waiting);
}

TEST_F(TrayTest, InviteCopyPutsExactlyTheStoredLinkOnTheClipboard) {
    set_up_host();
    // click returns false for a disabled item, which is how the greyed-out state is observed.
    ASSERT_FALSE(m_tray->click("invite-copy")) << "greyed out while no link is published";
    publish(std::string(invite));

    ASSERT_TRUE(m_tray->click("invite-copy"));

    EXPECT_EQ(m_clipboard->text(), std::optional<std::string>(invite));
    EXPECT_TRUE(logged("clipboard main " + std::string(invite)));
    EXPECT_TRUE(stderr_lines().empty());
}

TEST_F(TrayTest, AFailedInviteCopyIsReportedAndShownOnTheStatusLine) {
    set_up_host();
    publish(std::string(invite));
    // Fails the clipboard write only for this exact link text.
    m_log.fail("clipboard main " + std::string(invite));

    ASSERT_TRUE(m_tray->click("invite-copy"));

    EXPECT_EQ(stderr_lines(), std::vector<std::string>{"Could not copy invite: clipboard unavailable"});
    // The failure text replaces the status line until the next overlay run, and the clipboard is
    // left empty.
    EXPECT_EQ(status_text(), "링크 복사 실패 — 홈에서 다시 시도");
    EXPECT_FALSE(m_clipboard->text().has_value());
    // The next overlay run writes its own status over the failure.
    run_next_task();
    EXPECT_EQ(status_text(), overlay::status::showing);
}

TEST_F(TrayTest, AnInviteCopyWithAPoisonedLinkLockFails) {
    set_up_host();
    publish(std::string(invite));
    // Poisoning after publish leaves a stored link that can no longer be read. The copy therefore
    // fails with the guard's error instead of a clipboard error, and shows the same status text.
    poison(control().invite_link);

    ASSERT_TRUE(m_tray->click("invite-copy"));

    EXPECT_EQ(stderr_lines(), std::vector<std::string>{"Could not copy invite: Invite state unavailable"});
    EXPECT_EQ(status_text(), "링크 복사 실패 — 홈에서 다시 시도");
}

// Both clicks succeed but copy nothing: first no link is stored, then the link is present but the
// main window is gone. The status line keeps its preparing text, unlike after a failed copy.
TEST_F(TrayTest, WithoutALinkOrWithoutTheMainWindowInviteCopyDoesNothing) {
    set_up_host();
    publish(std::nullopt);
    ASSERT_TRUE(m_tray->click("invite-copy"));
    publish(std::string(invite));
    ASSERT_TRUE(m_app.window("main")->destroy().ok());
    ASSERT_TRUE(m_tray->click("invite-copy"));

    EXPECT_FALSE(m_clipboard->text().has_value());
    EXPECT_TRUE(stderr_lines().empty());
    EXPECT_EQ(status_text(), overlay::status::preparing);
}

TEST_F(TrayTest, HomeRestoresShowsAndFocusesAMinimizedHiddenMainWindow) {
    set_up_host();
    const auto main = m_app.fake_window("main");
    ASSERT_TRUE(main->hide().ok());
    main->minimize();
    m_log.clear();

    ASSERT_TRUE(m_tray->click("home-open"));

    // The main window is unminimized, shown and focused in that order, and nothing else is logged.
    EXPECT_EQ(m_log.entries(),
              (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
    EXPECT_TRUE(main->visible());
    EXPECT_FALSE(main->minimized());
}

TEST_F(TrayTest, HomeStopsAtTheFirstFailedStepAndReportsIt) {
    set_up_host();
    // With show failing, focus is never tried, and the failure appears as one stderr line right
    // after the unminimize entry.
    m_log.fail("window main show");
    m_log.clear();

    ASSERT_TRUE(m_tray->click("home-open"));

    EXPECT_EQ(m_log.entries(), (std::vector<std::string>{"window main unminimize",
                                                         "stderr Could not open home: main show failed"}));
}

TEST_F(TrayTest, PlayWithoutTheMainWindowFails) {
    set_up_host();
    ASSERT_TRUE(m_app.window("main")->destroy().ok());

    ASSERT_TRUE(m_tray->click("local-play"));

    // The play toggle needs the main window, so it reports the missing window and leaves play
    // inactive.
    EXPECT_EQ(stderr_lines(), std::vector<std::string>{"Tray play failed: Missing main window"});
    EXPECT_FALSE(m_runtime.state.find<local_game::LocalSession>()->play_active());
}

TEST_F(TrayTest, PlayTogglesPlayAsTheHotkeyDoes) {
    set_up_host();

    const auto session = m_runtime.state.find<local_game::LocalSession>();

    // The first click starts key capture. The second click ends play and must close every capture
    // it opened.
    ASSERT_TRUE(m_tray->click("local-play"));
    EXPECT_TRUE(session->capturing.load());
    ASSERT_TRUE(m_tray->click("local-play"));

    EXPECT_FALSE(session->play_active());
    EXPECT_TRUE(m_key_capture->wait_until_all_closed());
}

TEST_F(TrayTest, OverlayItemsAskForTheOverlayAndEffectsRunsTheToggleOnThePool) {
    set_up_host();
    run_next_task();

    ASSERT_TRUE(m_tray->click("overlay-hide"));
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::hidden);
    run_next_task();
    EXPECT_EQ(status_text(), overlay::status::hidden);

    ASSERT_TRUE(m_tray->click("overlay-show"));
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::shown);
    run_next_task();
    EXPECT_EQ(status_text(), overlay::status::showing);

    const bool before = control().reduced_effects.load();
    ASSERT_TRUE(m_tray->click("reduce-effects"));
    // The click only queues the toggle, so the value and the check mark change only once
    // run_next_task runs it.
    EXPECT_EQ(control().reduced_effects.load(), before) << "the toggle waits for the pool";
    run_next_task();
    EXPECT_EQ(control().reduced_effects.load(), !before);
    EXPECT_EQ(item("reduce-effects")->checked(), !before);
}

// The item asks for the exit as the main page's button does: with nobody in the room the exit
// begins at once, and its fallback, left waiting here, ends the program.
TEST_F(TrayTest, ExitBeginsTheExit) {
    set_up_host();
    run_next_task();
    listen("main", "app-closing");

    // The click emits app-closing with a null payload to the listened main window and moves the
    // overlay state to exiting.
    ASSERT_TRUE(m_tray->click("app-exit"));

    EXPECT_TRUE(logged("emit main app-closing null"));
    EXPECT_EQ(control().overlay_state.load(), overlay::OverlayState::exiting);
    EXPECT_FALSE(m_app.exit_code().has_value());
}

TEST_F(TrayTest, TheStatusLinesOwnIdReachesNoAction) {
    set_up_host();
    // The status item is enabled only so the click reaches the handler. Its generated id matches
    // no action, so nothing is logged and nothing is queued.
    ASSERT_TRUE(control().status_item.set_enabled(true).ok());
    const auto waiting = m_pool.waiting();
    m_log.clear();

    ASSERT_TRUE(m_tray->click("generated-1"));

    EXPECT_TRUE(m_log.entries().empty());
    EXPECT_EQ(m_pool.waiting(), waiting);
}

} // namespace
} // namespace pebblewick

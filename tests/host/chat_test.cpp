/*
 * Drives chat on fake platform objects: the chat window's placement arithmetic, chat_open's guards
 * and steps, chat_update's line checks, close_chat and chat_close, and the handling of chat window
 * events. ChatRig wires a chat::Chat to a fake application, clock, foreground list, chat state and
 * network state, and its neighbour callbacks count their reads so a test can switch focus mode on
 * or close chat partway through an open. Tests arm the slash as the keyboard hook does, open chat,
 * then compare the shared log of platform calls and the is_open and requested flags. The call
 * helper runs commands through a CommandRegistry so decoding and window guards apply as in the
 * bridge.
 */
#include "app/window_entries.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/error_codes.hpp"
#include "chat/chat.hpp"
#include "chat/chat_commands.hpp"
#include "chat/chat_placement.hpp"
#include "chat/chat_window_event.hpp"
#include "chat/close_chat.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_foreground_windows.hpp"
#include "platform/fake/fake_log.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using platform::MonitorInfo;
using platform::PhysicalPosition;
using platform::WindowEvent;
using platform::WindowEventKind;

// Chat on the fake platform, in a room, focus mode off, with "main" in front and "/" not yet
// pressed. Every neighbour's call is recorded.
struct ChatRig {
    // A visible main window gives the foreground checks a window other than chat, host mode lets
    // the room check pass, and the log is cleared so tests see only their own calls.
    ChatRig() {
        platform::WindowEntry main_entry;
        main_entry.label = "main";
        main_entry.visible = true;
        static_cast<void>(app.create_window(main_entry));
        set_network_mode("host");
        log.clear();
    }

    // Shared by every fake: each platform call is recorded as a text entry, and log.fail names an
    // entry whose call must fail.
    fake::FakeLog log;
    fake::FakeApplication app{log};
    fake::FakeClock clock;
    fake::FakeForegroundWindows foreground{log};
    chat::ChatState state;
    network::NetworkState network;
    bool focus_mode = false;
    // Focus mode comes on at this read of it (0: never), as when the user switches it on while
    // chat_open runs.
    int focus_mode_from_read = 0;
    int focus_reads = 0;
    bool exiting = false;
    // Chat is closed, as a network or focus command on the main thread closes it, at this read of
    // the exit flag (0: never). The flag is the last thing each check of chat_open reads.
    int close_at_exiting_read = 0;
    // When this count reaches close_at_exiting_read, the callback closes chat before returning the
    // flag.
    int exiting_reads = 0;
    // Declared after the fields it binds by reference, since members initialize in declaration
    // order; above them it would bind to objects not yet constructed.
    chat::Chat chat{
        .app = app,
        .events = app.events(),
        .clock = clock,
        .foreground = foreground,
        .state = state,
        .network = network,
        .entry = chat_window_entry(),
        .neighbours = {
            .focus_mode_on =
                [this] {
                    ++focus_reads;
                    return focus_mode || (focus_mode_from_read > 0 && focus_reads >= focus_mode_from_read);
                },
            .exiting =
                [this] {
                    if (++exiting_reads == close_at_exiting_read) {
                        // Closing inside the read of the exit flag puts the close just after
                        // chat_open's last check and before its show.
                        chat::close_chat(chat);
                    }
                    return exiting;
                },
            .stop_local_play = [this] { log.record("stop play"); },
            .start_key_capture = [this]() -> Result<void> {
                // A test calls log.fail("start capture") to make resuming play fail with "no
                // keyboard", which chat_close writes to stderr.
                if (log.should_fail("start capture")) {
                    return error("no keyboard");
                }
                log.record("start capture");
                return {};
            },
        },
    };

    // Rewrites the network state text chat reads, setting only the mode and leaving snapshot null.
    void set_network_mode(const std::string& mode) {
        *network.text.lock().value() = nlohmann::json{{"mode", mode}, {"snapshot", nullptr}}.dump();
    }
    // "/" during play: the keyboard hook remembers the window in front and arms the next open.
    void press_slash(std::uint64_t front = 77) {
        *state.previous_foreground.lock().value() = front;
        // Arms the next open; chat_open clears it on every call that gets past argument decoding,
        // even one it then refuses.
        state.requested.exchange(true);
    }
    CommandResult open(double x = 0.5, double y = 0.5) { return chat::chat_open(chat, x, y); }
    // Opens chat as the user sees it: "/" then the open, the chat window taking the foreground.
    void open_chat() {
        press_slash();
        ASSERT_TRUE(open().ok());
        // The chat window takes the foreground as a real shown window would, and the log is
        // cleared so tests see only what follows the open.
        app.set_foreground("chat");
        log.clear();
    }
    [[nodiscard]] std::vector<std::string> entries() const { return log.entries(); }
    [[nodiscard]] long count(const std::string& entry) const {
        const auto all = log.entries();
        return std::count(all.begin(), all.end(), entry);
    }
};

// Maps success to "null" and an error to its code's text, so every outcome compares as one string.
[[nodiscard]] std::string code_of(const CommandResult& result) {
    return result.ok() ? "null" : std::string(result.code().text());
}

// The expected points fit a 330 by 170 window at scale 1, centred on x and ending at y: the full
// HD centre gives 960 − 165 = 795 and 540 − 170 = 370, and at scale 2 both sizes double, giving
// 1920 − 330 = 1590 and 1080 − 340 = 740.
TEST(ChatPlacement, CentresAboveThePointInsideTheMonitor) {
    const MonitorInfo full_hd{.position = {0, 0}, .size = {1920, 1080}, .scale_factor = 1};
    const MonitorInfo right_of_main{.position = {1920, -200}, .size = {1920, 1080}, .scale_factor = 1};
    const MonitorInfo uhd_at_2{.position = {0, 0}, .size = {3840, 2160}, .scale_factor = 2};
    // At 0.7 the left edge would be 210 − 165 = 45, but a window wider than the monitor is pinned
    // to its left edge, 0.
    const MonitorInfo narrow{.position = {0, 0}, .size = {300, 1080}, .scale_factor = 1};
    const MonitorInfo huge_scale{.position = {10, 10}, .size = {1920, 1080}, .scale_factor = 1e300};
    // Adding a far-right x to the monitor position must clamp to the largest int rather than wrap
    // negative.
    const MonitorInfo at_the_edge{
        .position = {std::numeric_limits<int>::max() - 100, 0}, .size = {1920, 1080}, .scale_factor = 1};
    const struct {
        const char* name;
        MonitorInfo monitor;
        double x;
        double y;
        PhysicalPosition expected;
    } cases[] = {
        {"centre", full_hd, 0.5, 0.5, {795, 370}},
        {"bottom right pushed inside", full_hd, 1, 1, {1590, 910}},
        {"top left clamped at the origin", full_hd, 0, 0, {0, 0}},
        {"second monitor adds its position", right_of_main, 0.5, 0.5, {1920 + 795, -200 + 370}},
        {"scale 2 doubles the window", uhd_at_2, 0.5, 0.5, {1590, 740}},
        {"monitor narrower than the window", narrow, 0.7, 0.5, {0, 370}},
        {"an absurd scale keeps the window at the corner", huge_scale, 0.5, 0.5, {10, 10}},
        {"the sum saturates instead of wrapping", at_the_edge, 1, 0, {std::numeric_limits<int>::max(), 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chat::chat_window_position(c.monitor, c.x, c.y), c.expected) << c.name;
    }
}

TEST(ChatOpen, PlacesShowsAndFocusesTheWindowThenTellsEveryWindow) {
    ChatRig rig;
    rig.app.set_primary_monitor({.position = {0, 0}, .size = {3840, 2160}, .scale_factor = 2});
    rig.press_slash();

    EXPECT_EQ(code_of(rig.open(0.5, 0.5)), "null");

    // Play stops before anything else, and the chat-opened event goes to every window, marked *,
    // only after create, position, show and focus succeed.
    EXPECT_EQ(rig.entries(),
              (std::vector<std::string>{"stop play", "create chat", "window chat position 1590,740",
                                        "window chat show", "window chat focus", "emit * chat-opened null"}));
    EXPECT_TRUE(rig.state.is_open.load());
    // A successful open uses up the slash.
    EXPECT_FALSE(rig.state.requested.load());
}

TEST(ChatOpen, ReusesTheWindowFromOneChatToTheNext) {
    ChatRig rig;
    rig.open_chat();
    chat::close_chat(rig.chat);
    rig.press_slash();
    rig.log.clear();

    EXPECT_EQ(code_of(rig.open()), "null");
    // The second open finds the chat window already made and only shows it again.
    EXPECT_EQ(rig.count("create chat"), 0);
    EXPECT_EQ(rig.count("window chat show"), 1);
}

TEST(ChatOpen, TheSlashIsUsedUpByTheFirstCallPastTheGuard) {
    ChatRig rig;
    rig.press_slash();
    // An x just above 1 is refused yet still uses up the slash, so the next valid call is refused
    // too until "/" is pressed again.
    EXPECT_EQ(code_of(rig.open(1.0000001, 0.5)), "CHAT_UNAVAILABLE");
    EXPECT_EQ(code_of(rig.open(0.5, 0.5)), "CHAT_UNAVAILABLE");
    rig.press_slash();
    EXPECT_EQ(code_of(rig.open(1, 0)), "null");
    // Only the successful open stopped play; the two refusals left it running.
    EXPECT_EQ(rig.count("stop play"), 1);
}

TEST(ChatOpen, RefusesWithoutAnArmedSlashOrARoomOrWithFocusMode) {
    // NaN and infinity fail the range check just as values outside 0 to 1 do.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        bool armed;
        double x;
        double y;
        const char* mode;
        bool focus_mode;
        bool exiting;
    } cases[] = {
        {"no slash", false, 0.5, 0.5, "host", false, false},
        {"x not a number", true, nan, 0.5, "host", false, false},
        {"y infinite", true, 0.5, inf, "host", false, false},
        {"x below 0", true, -0.01, 0.5, "host", false, false},
        {"y above 1", true, 0.5, 1.01, "guest", false, false},
        {"offline", true, 0.5, 0.5, "offline", false, false},
        {"visiting", true, 0.5, 0.5, "visit", false, false},
        {"focus mode", true, 0.5, 0.5, "guest", true, false},
        {"exiting", true, 0.5, 0.5, "guest", false, true},
    };
    for (const auto& c : cases) {
        ChatRig rig;
        rig.set_network_mode(c.mode);
        rig.focus_mode = c.focus_mode;
        rig.exiting = c.exiting;
        if (c.armed) {
            rig.press_slash();
        }
        EXPECT_EQ(code_of(rig.open(c.x, c.y)), "CHAT_UNAVAILABLE") << c.name;
        EXPECT_FALSE(rig.state.requested.load()) << c.name;
        // Every refusal also clears requested and touches no platform call, so the log stays
        // empty.
        EXPECT_TRUE(rig.entries().empty()) << c.name;
    }
}

TEST(ChatOpen, AFailedStepClosesAgainAndAnswersOpenFailed) {
    // Fails one step of the open in turn; play was already stopped, and afterwards chat is closed
    // and the slash is used up.
    for (const char* failing : {"create chat", "window chat position 795,370", "window chat show",
                                "window chat focus", "emit * chat-opened null"}) {
        ChatRig rig;
        rig.log.fail(failing);
        rig.press_slash();

        EXPECT_EQ(code_of(rig.open()), "CHAT_OPEN_FAILED") << failing;
        EXPECT_FALSE(rig.state.is_open.load()) << failing;
        EXPECT_FALSE(rig.state.requested.load()) << failing;
        EXPECT_EQ(rig.count("stop play"), 1) << failing;
    }
}

TEST(ChatOpen, WithoutAWindowEntryAnswersOpenFailed) {
    ChatRig rig;
    // With no window entry the chat window cannot be created, so the open fails at its first step.
    rig.chat.entry.reset();
    rig.press_slash();
    EXPECT_EQ(code_of(rig.open()), "CHAT_OPEN_FAILED");
    EXPECT_FALSE(rig.state.is_open.load());
}

// A close (focus mode, leaving the room, exit) while chat_open runs: one that came before chat was
// marked open found nothing to close; one that came after the last check, while the show waits
// for the main thread, hid a window that was not shown yet. Either way the window stays hidden.
TEST(ChatOpen, ACloseDuringTheOpenKeepsTheWindowHidden) {
    // With 2, the first read of focus mode or of the exit flag sees the normal value and the
    // second trips, reaching a later check inside chat_open.
    const struct {
        const char* name;
        int focus_mode_from_read;
        int close_at_exiting_read;
    } cases[] = {
        {"focus mode on before the mark", 2, 0},
        {"closed after the last check", 0, 2},
    };
    for (const auto& c : cases) {
        ChatRig rig;
        rig.focus_mode_from_read = c.focus_mode_from_read;
        rig.close_at_exiting_read = c.close_at_exiting_read;
        rig.press_slash();

        EXPECT_EQ(code_of(rig.open()), "CHAT_UNAVAILABLE") << c.name;

        EXPECT_FALSE(rig.state.is_open.load()) << c.name;
        EXPECT_FALSE(rig.app.fake_window("chat")->visible()) << c.name;
        EXPECT_EQ(rig.count("window chat show"), 0) << c.name;
        EXPECT_EQ(rig.count("emit * chat-opened null"), 0) << c.name;
        // Both paths end in exactly one close, seen as one empty chat-draft sent to main.
        EXPECT_EQ(rig.count(R"(emit main chat-draft ["",""])"), 1) << c.name;
    }
}

// A call as the bridge runs it once the access table let it through: decoded, then guarded.
[[nodiscard]] std::string call(ChatRig& rig, const std::string& label, const std::string& name,
                               const nlohmann::json& args) {
    // A fresh registry for each call; the commands bind to rig.chat, so state carries from call to
    // call through the rig.
    CommandRegistry commands;
    EXPECT_TRUE(chat::add_chat_commands(commands, rig.chat).ok());
    auto arguments = args;
    // A decoding failure comes back as an error and becomes "refused: …"; a window guard refusal
    // comes back as a callable whose result is the code, such as MAIN_ONLY.
    auto prepared = commands.find(name)->prepare(Caller{label}, arguments);
    if (!prepared.ok()) {
        return "refused: " + prepared.error().text;
    }
    return code_of(prepared.value()());
}

TEST(ChatCommands, EachAnswersOnlyItsWindowAndLeavesTheSlashToMain) {
    ChatRig rig;
    rig.press_slash();
    EXPECT_EQ(call(rig, "overlay", "chat_open", {{"x", 0.5}, {"y", 0.5}}), "MAIN_ONLY");
    EXPECT_EQ(call(rig, "main", "chat_update", {{"current", ""}, {"previous", ""}}), "CHAT_ONLY");
    EXPECT_EQ(call(rig, "main", "chat_close", nlohmann::json::object()), "CHAT_ONLY");
    // The guard refusals left the slash armed; only main's chat_open uses it.
    EXPECT_TRUE(rig.state.requested.load());
    EXPECT_EQ(call(rig, "main", "chat_open", {{"x", 0.5}, {"y", 0.5}}), "null");
    EXPECT_EQ(call(rig, "chat", "chat_update", {{"current", "hi"}, {"previous", ""}}), "null");
    EXPECT_EQ(call(rig, "chat", "chat_close", nlohmann::json::object()), "null");
    // After chat_close an update from chat answers CHAT_CLOSED.
    EXPECT_EQ(call(rig, "chat", "chat_update", {{"current", "hi"}, {"previous", ""}}), "CHAT_CLOSED");
}

TEST(ChatCommands, AMistypedArgumentIsTheBridgesRefusalAndKeepsTheSlash) {
    ChatRig rig;
    rig.press_slash();
    EXPECT_NE(call(rig, "main", "chat_open", {{"x", "0.5"}, {"y", 0.5}}).find("refused: "),
              std::string::npos);
    // Decoding refuses before chat_open's body runs, so the slash is still armed.
    EXPECT_TRUE(rig.state.requested.load());
}

TEST(ChatUpdate, RelaysValidLinesAndRefusesTheRest) {
    // Each 한 is three UTF-8 bytes, so 50 of them are 150 bytes but 50 characters; the limit counts
    // characters, as the 51-character row shows.
    std::string hangul_50;
    for (int index = 0; index < 50; ++index) {
        hangul_50 += "한";
    }
    const struct {
        const char* name;
        std::string current;
        std::string previous;
        const char* code;
    } cases[] = {
        {"empty lines", "", "", "null"},
        {"the pair as typed", "다음", "이전", "null"},
        {"50 Hangul syllables, 150 bytes", hangul_50, "", "null"},
        {"no-break space", "a\u00A0b", "", "null"},
        {"emoji counts once", std::string(49, 'a') + "\U0001F600", "", "null"},
        {"51 characters", hangul_50 + "a", "", "INVALID_CHAT"},
        {"tab", "a\tb", "", "INVALID_CHAT"},
        {"DEL", "a\x7F", "", "INVALID_CHAT"},
        {"U+0085", "a\u0085", "", "INVALID_CHAT"},
        {"U+009F", "\u009F", "", "INVALID_CHAT"},
        {"NUL inside", std::string("a\0b", 3), "", "INVALID_CHAT"},
        {"bad previous", "ok", "line\nbreak", "INVALID_CHAT"},
        {"not UTF-8", "\xC3", "", "INVALID_CHAT"},
    };
    for (const auto& c : cases) {
        ChatRig rig;
        rig.open_chat();
        EXPECT_EQ(code_of(chat::chat_update(rig.chat, c.current, c.previous)), c.code) << c.name;
        // A valid line costs exactly one log entry, the chat-draft event to main; a refused one
        // emits nothing.
        EXPECT_EQ(rig.entries().size(), std::string(c.code) == "null" ? 1U : 0U) << c.name;
    }
}

TEST(ChatUpdate, SendsThePairToMainOnly) {
    ChatRig rig;
    rig.open_chat();
    EXPECT_EQ(code_of(chat::chat_update(rig.chat, "다음", "이전")), "null");
    EXPECT_EQ(rig.entries(), std::vector<std::string>{R"(emit main chat-draft ["다음","이전"])"});
}

TEST(ChatUpdate, AnswersClosedAfterCloseAndEventFailedWhenMainCannotBeTold) {
    ChatRig rig;
    rig.open_chat();
    rig.log.fail(R"(emit main chat-draft ["hi",""])");
    EXPECT_EQ(code_of(chat::chat_update(rig.chat, "hi", "")), "CHAT_EVENT_FAILED");
    // A failed emit answers CHAT_EVENT_FAILED but leaves chat open.
    EXPECT_TRUE(rig.state.is_open.load());

    chat::close_chat(rig.chat);
    EXPECT_EQ(code_of(chat::chat_update(rig.chat, "hi", "")), "CHAT_CLOSED");
}

TEST(CloseChat, ClosesOnceGivesTheForegroundBackAndHides) {
    ChatRig rig;
    rig.open_chat();

    chat::close_chat(rig.chat);
    chat::close_chat(rig.chat);

    // The second close finds chat closed and adds nothing; the first clears main's draft,
    // reactivates 77, the window remembered by press_slash, then hides.
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{R"(emit main chat-draft ["",""])", "activate 77",
                                                       "window chat hide"}));
    EXPECT_FALSE(rig.state.previous_foreground.lock().value()->has_value());
}

// The exit fallback, the overlay worker and the main thread may all close at once.
TEST(CloseChat, ConcurrentClosesCloseOnce) {
    // Fifty rounds of four threads give the race chances to show; ASSERT stops at the first round
    // that logs more than one close.
    for (int round = 0; round < 50; ++round) {
        ChatRig rig;
        rig.open_chat();
        std::vector<std::thread> closers;
        for (int thread = 0; thread < 4; ++thread) {
            closers.emplace_back([&rig] { chat::close_chat(rig.chat); });
        }
        for (auto& closer : closers) {
            closer.join();
        }
        ASSERT_EQ(rig.entries(), (std::vector<std::string>{R"(emit main chat-draft ["",""])", "activate 77",
                                                           "window chat hide"}));
    }
}

TEST(CloseChat, LeavesTheForegroundAloneWhenTheUserMovedOn) {
    ChatRig rig;
    rig.open_chat();
    rig.app.set_foreground("main");

    chat::close_chat(rig.chat);

    // With main in front the user has moved on, so the remembered window is not reactivated,
    // though chat still hides.
    EXPECT_EQ(rig.count("activate 77"), 0);
    EXPECT_EQ(rig.count("window chat hide"), 1);
}

TEST(CloseChat, WhileClosedOnlyDisarmsTheSlash) {
    ChatRig rig;
    rig.press_slash();
    chat::close_chat(rig.chat);
    EXPECT_FALSE(rig.state.requested.load());
    // With chat closed, a close only disarms the slash and makes no platform call.
    EXPECT_TRUE(rig.entries().empty());
    EXPECT_EQ(code_of(rig.open()), "CHAT_UNAVAILABLE");
}

TEST(ChatClose, ResumesPlayOnlyWhenTheChatWindowWasInFrontAndPlayIsAllowed) {
    const struct {
        const char* name;
        bool in_front;
        bool focus_mode;
        const char* mode;
        // Play resumes only with chat in front, focus mode off and a mode that allows play; the
        // recovering row keeps it stopped.
        bool resumes;
    } cases[] = {
        {"in front in a room", true, false, "guest", true},
        {"another window in front", false, false, "guest", false},
        {"focus mode came on", true, true, "guest", false},
        {"recovering", true, false, "recovering", false},
    };
    for (const auto& c : cases) {
        ChatRig rig;
        rig.open_chat();
        if (!c.in_front) {
            rig.app.set_foreground("main");
        }
        rig.focus_mode = c.focus_mode;
        rig.set_network_mode(c.mode);

        EXPECT_EQ(code_of(chat::chat_close(rig.chat)), "null") << c.name;
        EXPECT_FALSE(rig.state.is_open.load()) << c.name;
        EXPECT_EQ(rig.count("start capture"), c.resumes ? 1 : 0) << c.name;
    }
}

TEST(ChatClose, AFailedResumeIsWrittenAndStillAnswersNull) {
    ChatRig rig;
    rig.open_chat();
    rig.log.fail("start capture");
    EXPECT_EQ(code_of(chat::chat_close(rig.chat)), "null");
    // The resume failure is written to stderr with its message and does not change the answer.
    EXPECT_EQ(rig.count("stderr Could not resume PLAY after chat: no keyboard"), 1);
}

TEST(ChatClose, AfterTheHostClosedChatDoesNotResumePlay) {
    ChatRig rig;
    rig.open_chat();
    rig.app.set_foreground("main");
    // A focus loss while main is in front closes chat from the host side, so a later chat_close
    // finds it already closed and does not resume play even with chat back in front.
    chat::handle_chat_window_event(rig.chat, *rig.app.window("chat"), WindowEvent::focus_changed(false));
    rig.app.set_foreground("chat");

    EXPECT_EQ(code_of(chat::chat_close(rig.chat)), "null");
    EXPECT_EQ(rig.count("start capture"), 0);
}

TEST(ChatWindowEvent, ClosesOnlyWhenTheChatWindowLeavesTheFront) {
    const struct {
        const char* name;
        WindowEvent event;
        const char* front;
        bool minimized;
        // Chat closes on focus lost to another window, on focus lost while minimised, and when
        // destroyed; a close request alone leaves it open.
        bool closes;
    } cases[] = {
        {"focus lost to another window", WindowEvent::focus_changed(false), "main", false, true},
        {"focus lost but still in front", WindowEvent::focus_changed(false), "chat", false, false},
        {"focus lost and minimised", WindowEvent::focus_changed(false), "chat", true, true},
        {"focus gained", WindowEvent::focus_changed(true), "main", false, false},
        {"close request", WindowEvent(WindowEventKind::close_requested), "main", false, false},
        {"destroyed", WindowEvent(WindowEventKind::destroyed), "chat", false, true},
    };
    for (const auto& c : cases) {
        ChatRig rig;
        rig.open_chat();
        rig.app.set_foreground(c.front);
        if (c.minimized) {
            rig.app.fake_window("chat")->minimize();
        }
        auto event = c.event;
        chat::handle_chat_window_event(rig.chat, *rig.app.window("chat"), event);
        EXPECT_EQ(rig.state.is_open.load(), !c.closes) << c.name;
        // close_prevented stays false in every row here: the handler does not hold the window
        // open.
        EXPECT_FALSE(event.close_prevented()) << c.name;
    }
}

TEST(ChatWindowEvent, AnUnreadableChatWindowCountsAsLeftAndOtherWindowsAreIgnored) {
    ChatRig rig;
    rig.open_chat();
    // An event from main is ignored even though it reports a focus loss.
    chat::handle_chat_window_event(rig.chat, *rig.app.window("main"), WindowEvent::focus_changed(false));
    EXPECT_TRUE(rig.state.is_open.load());

    // Failing the foreground query for chat counts as chat having left the front, so chat closes.
    rig.log.fail("window chat is_foreground");
    chat::handle_chat_window_event(rig.chat, *rig.app.window("chat"), WindowEvent::focus_changed(false));
    EXPECT_FALSE(rig.state.is_open.load());
}

} // namespace
} // namespace pebblewick

/*
 * Runs app_main against a fake application builder whose log records each registration, lifecycle
 * step and stderr line, then checks exit codes and the order of steps. The hooks from
 * recording_hooks log the setup call and answer each command with whether the access table lets
 * the sender call local_start, so tests can see which access table reached the command hook. Cases
 * cover first and second starts, configuration failures and throws, build and setup failures, the
 * configuration thread's stack size, the hand-off of a second start to the running instance, and
 * window events.
 */
#include "app/app_main.hpp"
#include "platform/fake/fake_app_builder.hpp"
#include "platform/fake/fake_log.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace pebblewick {
namespace {

using Entries = std::vector<std::string>;

class RecordingReply final : public platform::CommandReply {
  public:
    explicit RecordingReply(std::string& answer) : m_answer(answer) {}
    // Writes into the caller's string, which must outlive the reply; a later answer overwrites the
    // previous one.
    void resolve(std::string json_value) override { m_answer = "resolve " + json_value; }
    void reject(std::string json_value) override { m_answer = "reject " + json_value; }

  private:
    std::string& m_answer;
};

class AppMainTest : public testing::Test {
  protected:
    AppHooks recording_hooks() {
        return AppHooks{
            .dispatch_command =
                [this](platform::Application&, const AccessTable& access, platform::PageMessage message,
                       std::unique_ptr<platform::CommandReply> reply) {
                    log.record("command " + message.text);
                    // The reply reports the access decision as JSON true or false; for example,
                    // label main gives true and overlay gives false.
                    reply->resolve(access.allows("local_start", message.label) ? "true" : "false");
                },
            .setup_app = [this](platform::Application&) -> Result<void> {
                log.record("setup");
                return {};
            },
            .handle_window_event = [](platform::Application&, platform::Window&, platform::WindowEvent&) {},
            .on_termination = [](platform::Application&) {},
        };
    }

    // Uses the same {} origin as the configuration tests, which builds successfully.
    static Result<AppConfig> good_config() { return build_app_config(platform::AssetTable{}, {}); }

    fake::FakeLog log;
    fake::FakeAppBuilder builder{log};
};

TEST_F(AppMainTest, FirstStartRegistersInOrderThenBuildsRunsAndCreatesOnlyMain) {
    EXPECT_EQ(app_main(builder, good_config, recording_hooks()), 0);
    // All registrations come before build and run; main is the only window created, and the setup
    // hook runs after it.
    EXPECT_EQ(log.entries(), (Entries{"register single-instance", "register deep-link",
                                      "register command-handler", "register setup", "register window-events",
                                      "register termination", "build", "run", "create main", "setup"}));
}

TEST_F(AppMainTest, SecondStartEndsWithZeroWithoutRunning) {
    // Makes the fake report an instance that is already running.
    builder.find_running_instance();
    EXPECT_EQ(app_main(builder, good_config, recording_hooks()), 0);
    // Nothing is logged after build, so neither run nor setup takes place.
    EXPECT_EQ(log.entries().back(), "build");
}

TEST_F(AppMainTest, ConfigurationFailureEndsWith101AndOneLine) {
    const ConfigFactory failing = []() -> Result<AppConfig> { return error("bad origin"); };
    EXPECT_EQ(app_main(builder, failing, recording_hooks()), 101);
    const auto entries = log.entries();
    EXPECT_EQ(entries.back(), "stderr The generated context panicked during creation: bad origin");
    // A failed configuration stops before the application is built.
    EXPECT_EQ(std::ranges::count(entries, std::string("build")), 0);
}

TEST_F(AppMainTest, ConfigurationThatThrowsEndsWith101) {
    const ConfigFactory throwing = []() -> Result<AppConfig> { throw std::runtime_error("boom"); };
    EXPECT_EQ(app_main(builder, throwing, recording_hooks()), 101);
    EXPECT_EQ(log.entries().back(), "stderr The generated context panicked during creation: boom");
}

TEST_F(AppMainTest, ApplicationBuildFailureEndsWith1) {
    log.fail("build");
    EXPECT_EQ(app_main(builder, good_config, recording_hooks()), 1);
    EXPECT_EQ(log.entries().back(), "stderr Error: build failed");
}

// pthread_getattr_np reads the running thread's stack size; the factory must run on a thread other
// than the caller's, with at least 8 × 1024 × 1024 = 8388608 bytes of stack.
TEST_F(AppMainTest, ConfigurationIsBuiltOnItsOwnThreadWithAnEightMebibyteStack) {
    const auto caller = std::this_thread::get_id();
    std::size_t stack_bytes = 0;
    std::thread::id builder_thread;
    const ConfigFactory measuring = [&]() -> Result<AppConfig> {
        builder_thread = std::this_thread::get_id();
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_bytes);
        pthread_attr_destroy(&attributes);
        return good_config();
    };
    EXPECT_EQ(app_main(builder, measuring, recording_hooks()), 0);
    EXPECT_NE(builder_thread, caller);
    EXPECT_GE(stack_bytes, 8U * 1024U * 1024U);
}

TEST_F(AppMainTest, CommandsReachTheHookWithTheConfigurationsAccessTable) {
    ASSERT_EQ(app_main(builder, good_config, recording_hooks()), 0);
    std::string answer;
    builder.send_command({.label = "overlay", .text = R"({"command":"local_start"})"},
                         std::make_unique<RecordingReply>(answer));
    // The access table grants local_start to main but not to overlay.
    EXPECT_EQ(answer, "resolve false");
    builder.send_command({.label = "main", .text = R"({"command":"local_start"})"},
                         std::make_unique<RecordingReply>(answer));
    EXPECT_EQ(answer, "resolve true");
}

TEST_F(AppMainTest, SetupFailureEndsTheStartWithOneLine) {
    auto hooks = recording_hooks();
    hooks.setup_app = [](platform::Application&) -> Result<void> { return error("tray unavailable"); };
    EXPECT_NE(app_main(builder, good_config, std::move(hooks)), 0);
    EXPECT_EQ(log.entries().back(), "stderr Failed to setup app: tray unavailable");
}

TEST_F(AppMainTest, SecondStartIsHandedToTheRunningInstance) {
    ASSERT_EQ(app_main(builder, good_config, recording_hooks()), 0);
    log.clear();
    // The second start's arguments carry a deep link, which is emitted with label * before main is
    // unminimized, shown and focused.
    builder.start_again({"pebblewick", "pebblewick://join/x"});
    EXPECT_EQ(log.entries(), (Entries{"emit * deep-link://new-url [\"pebblewick://join/x\"]",
                                      "window main unminimize", "window main show", "window main focus"}));
}

TEST_F(AppMainTest, WindowEventsReachTheRegisteredHandler) {
    auto hooks = recording_hooks();
    hooks.handle_window_event = [this](platform::Application&, platform::Window& window,
                                       platform::WindowEvent& event) {
        log.record("event " + window.label());
        event.prevent_close();
    };
    ASSERT_EQ(app_main(builder, good_config, std::move(hooks)), 0);
    platform::WindowEvent close(platform::WindowEventKind::close_requested);
    builder.send_window_event("main", close);
    EXPECT_EQ(log.entries().back(), "event main");
    // The handler gets the event by reference, so its prevent_close shows on the caller's object.
    EXPECT_TRUE(close.close_prevented());
}

} // namespace
} // namespace pebblewick

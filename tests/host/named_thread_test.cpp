/*
 * Checks that each spawner in the table runs the body it is given on a new thread that carries the
 * name the spawner's module exports. The body reads its own thread name and hands it back through
 * a promise. The test compares that name only after the spawn has reported success.
 */
#include "drag/drag_hook_thread.hpp"
#include "drag/spawn_hook_thread.hpp"
#include "keyboard/keyboard.hpp"
#include "keyboard/spawn_capture_thread.hpp"
#include "test_name.hpp"

#include <array>
#include <future>
#include <gtest/gtest.h>
#include <ostream>
#include <pthread.h>
#include <string>
#include <vector>

namespace pebblewick::testing {
namespace {

// One row per spawner. The description names the test instance and is what PrintTo shows in
// failure output.
struct NamedThreadCase {
    std::string description;
    SpawnThread spawn;
    std::string name;
};

void PrintTo(const NamedThreadCase& row, std::ostream* out) {
    *out << row.description;
}

std::vector<NamedThreadCase> named_thread_cases() {
    return {
        {"a capture thread", keyboard::spawn_capture_thread, keyboard::capture_thread_name},
        {"the drag hook's thread", drag::spawn_hook_thread, drag::drag_thread_name},
    };
}

class NamedThread : public ::testing::TestWithParam<NamedThreadCase> {};

// The name is how a slow thread is told apart in a report, and in a debugger or `top -H`.
TEST_P(NamedThread, RunsItsBodyOnAThreadOfItsOwnName) {
    std::promise<std::string> seen;
    ASSERT_TRUE(GetParam()
                    .spawn([&seen] {
                        // A 16-byte buffer fits the Linux limit for thread names: 15 characters
                        // plus the terminating zero. With a shorter buffer, pthread_getname_np
                        // fails instead of filling it.
                        std::array<char, 16> name{};
                        pthread_getname_np(pthread_self(), name.data(), name.size());
                        seen.set_value(name.data());
                    })
                    .ok());
    // get() blocks until the body has run on the spawned thread, so the comparison never races the
    // spawn.
    EXPECT_EQ(seen.get_future().get(), GetParam().name);
}

// Each description goes through as_test_name to become the instance's name.
INSTANTIATE_TEST_SUITE_P(Spawners, NamedThread, ::testing::ValuesIn(named_thread_cases()),
                         [](const auto& row) { return as_test_name(row.param.description); });

} // namespace
} // namespace pebblewick::testing

#include "support/trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pebblewick {
namespace {

struct TraceCase {
    std::string description;
    const char* setting;
    std::string mark;
    std::string detail;
    // What the process writes to standard error, as a regular expression.
    std::string written;
};

std::vector<TraceCase> trace_cases() {
    return {
        {"off_without_the_setting", nullptr, "emit", "local-key", "^$"},
        {"off_unless_the_setting_is_one", "yes", "emit", "local-key", "^$"},
        {"a_mark_with_its_detail", "1", "deliver", "local-key overlay",
         "^trace [0-9]+\\.[0-9]{3} host deliver local-key overlay\n$"},
        {"a_mark_alone", "1", "setup step done", "", "^trace [0-9]+\\.[0-9]{3} host setup step done\n$"},
    };
}

void PrintTo(const TraceCase& row, std::ostream* out) {
    *out << row.description;
}

// Marks and ends the process: the setting is read once in a process's life.
[[noreturn]] void mark_once(const TraceCase& c) {
    if (c.setting == nullptr) {
        ::unsetenv("PEBBLEWICK_TRACE");
    } else {
        ::setenv("PEBBLEWICK_TRACE", c.setting, 1);
    }
    trace_mark(c.mark, c.detail);
    std::_Exit(0);
}

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

// The benchmarks read these lines from the program's standard error.
TEST_P(TraceTest, WritesOneLinePerMarkOnlyWhenAskedTo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(mark_once(GetParam()), ::testing::ExitedWithCode(0), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Support, TraceTest, ::testing::ValuesIn(trace_cases()),
                         [](const auto& row) { return row.param.description; });

double steady_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the process with 0 when a mark's time lies between two readings of the steady clock taken
// around it (to the mark's thousandth of a millisecond).
[[noreturn]] void mark_between_two_steady_readings() {
    ::setenv("PEBBLEWICK_TRACE", "1", 1);
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        std::_Exit(2);
    }
    const double before = steady_ms();
    trace_mark("setup step done");
    const double after = steady_ms();
    char line[128] = {};
    const auto length = ::read(ends[0], line, sizeof line - 1);
    double at = 0;
    const bool parsed = length > 0 && std::sscanf(line, "trace %lf host", &at) == 1;
    std::_Exit(parsed && before - 1e-3 <= at && at <= after + 1e-3 ? 0 : 1);
}

// The benchmarks set the host's marks beside their own readings of the steady clock, and the pages
// bring theirs over to it.
TEST(Trace, MarksOnTheSteadyClock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(mark_between_two_steady_readings(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace pebblewick

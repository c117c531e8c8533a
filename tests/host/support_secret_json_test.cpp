/*
 * Checks that dump_json_wiping produces the same text as the json library's compact dump, and that
 * wipe_json leaves the value null. Between its construction and stop(), ReleasedMemoryWatch counts
 * released blocks that still hold the watched text, so a count of zero shows no buffer was let go
 * with the text in it. A further test runs the dump on a caller-owned thread stack and then scans
 * that stack. The memory tests skip when the watch is unavailable, as under a sanitizer.
 */
#include "common/released_memory_watch.hpp"
#include "support/secret_json.hpp"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <vector>

namespace pebblewick {
namespace {

using nlohmann::json;

// A text that appears nowhere else in the tests.
const std::string watched = "Kp3_Zt8-Qw1Ln6Vx4Rb9Hd2Fs7Jc5Gm0Yu-Aa_Ee1Ii2";

struct DumpCase {
    std::string description;
    json value;
};

// Lets gtest name a failing row by its description instead of printing the json value.
void PrintTo(const DumpCase& row, std::ostream* out) {
    *out << row.description;
}

std::vector<DumpCase> dump_cases() {
    return {
        {"null", nullptr},
        {"numbers", json::array({0, -1, 18446744073709551615ULL, 0.5, -2.25e-7})},
        {"escapes", "quote \" backslash \\ line\n tab\t bell\x07"},
        {"korean", "\xEB\x82\xB4 \xEA\xB3\xB5\xEA\xB0\x84"},
        {"bytes that are not UTF-8", std::string("ok \xFF\xFE end")},
        {"nested", json{{"b", json::array({1, json{{"a", nullptr}}})}, {"a", true}}},
        {"longer than the writer's buffer", std::string(5000, 'x') + "\n" + std::string(3000, 'y')},
    };
}

class DumpJsonWiping : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpJsonWiping, WritesWhatTheJsonLibraryWrites) {
    const auto& value = GetParam().value;
    // The reference dump is compact, uses space fill and no ASCII escaping, and applies the
    // replace error handler. This makes the invalid bytes row render the same on both sides
    // instead of throwing.
    EXPECT_EQ(dump_json_wiping(value), value.dump(-1, ' ', false, json::error_handler_t::replace));
}

INSTANTIATE_TEST_SUITE_P(Values, DumpJsonWiping, ::testing::ValuesIn(dump_cases()));

// Long enough that the text outgrows several buffers while it is written, with the watched text
// in each stretch.
std::string long_text_holding_watched() {
    std::string text;
    // Each of the 40 rounds adds the watched text and 100 dots, so the text outgrows its buffer
    // repeatedly with a copy in each stretch.
    for (int round = 0; round < 40; ++round) {
        text += watched + std::string(100, '.');
    }
    return text;
}

TEST(DumpJsonWipingRelease, ZeroesEveryBufferTheTextOutgrows) {
    if (!testing::ReleasedMemoryWatch::available) {
        GTEST_SKIP() << "a sanitizer owns the released memory";
    }
    const json value = long_text_holding_watched();

    testing::ReleasedMemoryWatch watch(watched);
    auto text = dump_json_wiping(value);
    // Stopping here keeps releases made by the checks and destructors below out of the count.
    watch.stop();

    EXPECT_EQ(watch.blocks_holding_text(), 0U);
    EXPECT_EQ(text, value.dump());
}

// Runs `step` on a thread whose stack is `stack`, which the test can still read once the thread
// is done: what the step's calls left in their frames shows there.
void run_on_stack(std::vector<unsigned char>& stack, const std::function<void()>& step) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The new thread runs on the vector's memory, which outlives the thread, so its frames can be
    // read after the join.
    ASSERT_EQ(pthread_attr_setstack(&attributes, stack.data(), stack.size()), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const_cast only fits the void* parameter; run reads the function back through a const
    // pointer.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&step)), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

TEST(DumpJsonWipingStack, LeavesNoCopyOfTheTextInTheFramesItUsed) {
    if (!testing::ReleasedMemoryWatch::available) {
        GTEST_SKIP() << "a sanitizer keeps stack frames of its own";
    }
    const json value = watched;
    // The 256 KiB vector starts zeroed, so any match found later can only come from frames written
    // during the call.
    std::vector<unsigned char> stack(256 * 1024);
    std::string text;

    run_on_stack(stack, [&] { text = dump_json_wiping(value); });

    EXPECT_EQ(text, value.dump());
    // memmem returns null only when the watched bytes appear nowhere in the whole stack.
    EXPECT_EQ(::memmem(stack.data(), stack.size(), watched.data(), watched.size()), nullptr);
}

TEST(WipeJson, ZeroesEveryTextAndKeyBeforeReleasingThem) {
    if (!testing::ReleasedMemoryWatch::available) {
        GTEST_SKIP() << "a sanitizer owns the released memory";
    }
    // The watched text sits in a plain string, in nested arrays and objects, as an object key and
    // as binary data. This covers each kind of place a json value keeps text.
    json value = {
        {"credential", watched},
        {"nested", json::array({json::array({watched}), json{{"deep", {{"deeper", watched}}}}})},
        {watched, 1},
        {"binary", json::binary(std::vector<std::uint8_t>(watched.begin(), watched.end()))},
    };

    testing::ReleasedMemoryWatch watch(watched);
    wipe_json(value);
    watch.stop();

    EXPECT_EQ(watch.blocks_holding_text(), 0U);
    EXPECT_TRUE(value.is_null());
}

} // namespace
} // namespace pebblewick

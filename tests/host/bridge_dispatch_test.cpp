/*
 * Runs a table of page calls through the command bridge and checks that each gets exactly one
 * answer, of the expected kind and text, and that a command body ran only where the row says so.
 * Each case builds a fresh bridge with either the program's access table or an open one, registers
 * test bodies that echo what they decoded, sends the message as a page writes it, and waits on the
 * recorded answer. The rows fix the order of refusals: access table, then name lookup, then
 * payload checks and typed decoding, then the command's own window guard, and only then the body.
 */
#include "bridge/error_codes.hpp"
#include "bridge/page_message.hpp"
#include "bridge_test_support.hpp"
#include "drag/region_arguments.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pebblewick {
namespace {

using arguments::Bool;
using arguments::Number;
using arguments::Text;
using drag::Regions;
using nlohmann::json;
using testing::Answer;

// Every pair allowed: the only way to reach a command's own window guard, which sits behind the
// access table and answers only when the two ever disagree.
AccessTable open_access_table() {
    // The command names come from the program's table, so the open table covers the same commands
    // and differs only in granting each one to all three window labels.
    const auto program = default_access_table();
    std::vector<AccessTable::Entry> entries;
    for (const auto& entry : program.entries()) {
        entries.push_back({entry.command, {"main", "overlay", "chat"}});
    }
    return AccessTable(std::move(entries));
}

// Test bodies with the real signatures of the command table; each answers what it received so
// the table can see the decoded values.
void add_test_commands(CommandRegistry& commands, std::atomic<int>& bodies_run) {
    // ASSERT_TRUE inside this void lambda returns only from the lambda, so one failed add is
    // reported on the test while the remaining adds still run.
    const auto check = [](Result<void> added) { ASSERT_TRUE(added.ok()) << added.error().text; };
    check(commands.add(
        {"focus_set", WindowLabel::main, Runs::main_thread},
        [&](const Caller&, bool focused) -> CommandResult {
            // Counted before answering, so each row can check whether decoding and the guards let
            // the call reach its body.
            ++bodies_run;
            return json(focused);
        },
        Bool{"focused"}));
    check(commands.add(
        {"overlay_place", WindowLabel::overlay, Runs::main_thread},
        [&](const Caller&, std::string player, arguments::JsonNumber x,
            arguments::JsonNumber y) -> CommandResult {
            ++bodies_run;
            // Echoing x.raw beside x.value lets integer_accepted_as_double see that the integer
            // 100 decodes to the double 100.0 while its raw form still serializes as 100.
            return json::array({player, x.value, y.value, x.raw});
        },
        Text{"playerId"}, Number{"x"}, Number{"y"}));
    check(commands.add(
        {"local_set_controls", WindowLabel::main, Runs::task_runtime},
        [&](const Caller&, std::string toggle) -> CommandResult {
            ++bodies_run;
            return json(toggle);
        },
        Text{"toggle"}));
    check(commands.add(
        {"overlay_drag_regions", WindowLabel::overlay, Runs::main_thread},
        [&](const Caller&, std::vector<drag::RegionArgument> regions) -> CommandResult {
            ++bodies_run;
            // Answers only the number of decoded regions; regions_accepted sends two tuples and
            // expects 2.
            return json(regions.size());
        },
        Regions{"regions"}));
    check(commands.add(
        {"chat_update", WindowLabel::chat, Runs::main_thread},
        [&](const Caller&, std::string current, std::string previous) -> CommandResult {
            ++bodies_run;
            return json::array({current, previous});
        },
        Text{"current"}, Text{"previous"}));
    check(commands.add({"local_start", WindowLabel::main, Runs::main_thread},
                       [&](const Caller&) -> CommandResult {
                           ++bodies_run;
                           // Returns an error code instead of a value, which the dispatcher
                           // rejects with as a bare JSON string, "PLAY_UNAVAILABLE".
                           return error_codes::play_unavailable;
                       }));
    // add_whole_arguments hands the body the whole args value without typed decoding, so arrays
    // pass as well as objects and only the payload checks stand before the body.
    check(commands.add_whole_arguments({"local_control", WindowLabel::main, Runs::main_thread},
                                       [&](const Caller&, json args) -> CommandResult {
                                           ++bodies_run;
                                           // The echo is re-serialized by nlohmann::json, whose
                                           // default object type sorts keys, so the expected text
                                           // lists extra before kind.
                                           return args;
                                       }));
}

// program uses the real table; open lets every window through, so only then can a command's window
// guard answer.
enum class Access { program, open };
// exact compares the whole answer; prefix compares only the start, for messages whose full text is
// not pinned down here.
enum class Match { exact, prefix };

// One row: the window label and command a page sends, the raw args text (empty leaves out args),
// the expected answer kind and JSON text, and whether the body must run.
struct DispatchCase {
    std::string description;
    Access access;
    std::string label;
    std::string command;
    std::string raw_args;
    Answer::Kind kind;
    std::string expected;
    Match match = Match::exact;
    bool body_runs = false;
};

// Rejections carry their message as a JSON string, so the expected text is the message dumped with
// quotes and escapes, e.g. MAIN_ONLY becomes "MAIN_ONLY".
std::string rejection(const std::string& text) {
    return json(text).dump();
}

std::vector<DispatchCase> cases() {
    using K = Answer::Kind;
    // The last two rows show that the access table and the name lookup answer before the payload
    // is parsed: 100000 nested brackets still get the ACL refusal, and malformed args to an
    // unbuilt command get not found.
    return {
        {"access_refuses_other_window", Access::program, "overlay", "local_start", "{}", K::rejected,
         rejection("Command local_start not allowed by ACL")},
        {"access_refuses_unknown_name", Access::program, "main", "local_stop", "{}", K::rejected,
         rejection("Command local_stop not allowed by ACL")},
        {"unbuilt_command_is_not_found", Access::program, "main", "focus_read", "{}", K::rejected,
         rejection("Command focus_read not found")},
        {"name_match_is_case_sensitive", Access::open, "main", "Focus_set", "{}", K::rejected,
         rejection("Command Focus_set not allowed by ACL")},
        {"missing_key", Access::program, "main", "focus_set", "{}", K::rejected,
         rejection("command focus_set missing required key focused")},
        {"text_true_is_not_a_bool", Access::program, "main", "focus_set", R"({"focused":"true"})",
         K::rejected,
         rejection("invalid args `focused` for command `focus_set`: invalid type: string \"true\", expected "
                   "a boolean")},
        {"bool_accepted", Access::program, "main", "focus_set", R"({"focused":false})", K::resolved, "false",
         Match::exact, true},
        {"integer_accepted_as_double", Access::program, "overlay", "overlay_place",
         R"({"playerId":"p1","x":100,"y":2.5})", K::resolved, R"(["p1",100.0,2.5,100])", Match::exact, true},
        {"first_failing_argument_ends_the_call", Access::program, "overlay", "overlay_place", R"({"x":"a"})",
         K::rejected, rejection("command overlay_place missing required key playerId")},
        {"number_refuses_text", Access::program, "overlay", "overlay_place",
         R"({"playerId":"p1","x":"1","y":0})", K::rejected,
         rejection("invalid args `x` for command `overlay_place`: invalid type: string \"1\", expected f64")},
        {"text_refuses_number", Access::program, "main", "local_set_controls", R"({"toggle":5})", K::rejected,
         rejection(
             "invalid args `toggle` for command `local_set_controls`: invalid type: integer `5`, expected "
             "a string")},
        {"command_runs_on_task_runtime", Access::program, "main", "local_set_controls", R"({"toggle":"F8"})",
         K::resolved, R"("F8")", Match::exact, true},
        {"region_of_four_elements", Access::program, "overlay", "overlay_drag_regions",
         R"({"regions":[["a",1,2,3]]})", K::rejected,
         rejection(
             "invalid args `regions` for command `overlay_drag_regions`: invalid length 4, expected a tuple "
             "of size 5")},
        {"region_with_text_edge", Access::program, "overlay", "overlay_drag_regions",
         R"({"regions":[["a",1,"2",3,4]]})", K::rejected, rejection("invalid args `regions`"), Match::prefix},
        {"regions_accepted", Access::program, "overlay", "overlay_drag_regions",
         R"({"regions":[["a",1,2,3.5,4],["b",0,0,1,1]]})", K::resolved, "2", Match::exact, true},
        {"guard_main_only", Access::open, "overlay", "focus_set", R"({"focused":true})", K::rejected,
         rejection("MAIN_ONLY")},
        {"guard_overlay_only", Access::open, "main", "overlay_place", R"({"playerId":"p","x":1,"y":2})",
         K::rejected, rejection("OVERLAY_ONLY")},
        {"guard_chat_only", Access::open, "main", "chat_update", R"({"current":"a","previous":""})",
         K::rejected, rejection("CHAT_ONLY")},
        {"guard_on_task_runtime", Access::open, "chat", "local_set_controls", R"({"keys":[],"toggle":"F8"})",
         K::rejected, rejection("MAIN_ONLY")},
        {"arguments_decoded_before_guard", Access::open, "overlay", "focus_set", "{}", K::rejected,
         rejection("command focus_set missing required key focused")},
        {"error_code_is_bare_json_string", Access::program, "main", "local_start", "", K::rejected,
         "\"PLAY_UNAVAILABLE\"", Match::exact, true},
        {"whole_object_reaches_command_untouched", Access::program, "main", "local_control",
         R"({"kind":"warp","seq":1.5,"extra":{"deep":[1,"x",null]}})", K::resolved,
         R"({"extra":{"deep":[1,"x",null]},"kind":"warp","seq":1.5})", Match::exact, true},
        {"whole_arguments_need_not_be_an_object", Access::program, "main", "local_control", R"([1,"stop"])",
         K::resolved, R"([1,"stop"])", Match::exact, true},
        {"guard_for_whole_object_command", Access::open, "overlay", "local_control", R"({"kind":"play"})",
         K::rejected, rejection("MAIN_ONLY")},
        {"invalid_utf8_refused", Access::program, "main", "focus_set", "{\"focused\":\"\xC3\x28\"}",
         K::rejected, rejection("invalid args `args` for command `focus_set`: payload is not valid UTF-8")},
        {"lone_surrogate_refused", Access::program, "main", "local_control", R"({"kind":"\ud800"})",
         K::rejected,
         rejection("invalid args `args` for command `local_control`: payload holds a lone surrogate")},
        {"malformed_json_refused", Access::program, "main", "local_control", R"({"kind":)", K::rejected,
         rejection("invalid args `args`"), Match::prefix},
        {"oversized_message_refused", Access::program, "main", "local_control",
         R"({"pad":")" + std::string(max_page_message_bytes, 'x') + R"("})", K::rejected,
         rejection("Command message too large")},
        {"deepest_arguments_accepted", Access::program, "main", "local_control",
         std::string(max_arguments_depth, '[') + std::string(max_arguments_depth, ']'), K::resolved,
         std::string(max_arguments_depth, '[') + std::string(max_arguments_depth, ']'), Match::exact, true},
        {"deep_nesting_refused", Access::program, "main", "local_control",
         std::string(max_arguments_depth + 1, '[') + std::string(max_arguments_depth + 1, ']'), K::rejected,
         rejection("invalid args `args` for command `local_control`: payload nests deeper"), Match::prefix},
        {"deep_nesting_refused_after_the_access_table", Access::program, "overlay", "local_control",
         std::string(100000, '[') + std::string(100000, ']'), K::rejected,
         rejection("Command local_control not allowed by ACL")},
        {"malformed_arguments_refused_after_the_name_match", Access::program, "main", "focus_read",
         R"({"kind":)", K::rejected, rejection("Command focus_read not found")},
    };
}

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, AnswersOnce) {
    const auto& c = GetParam();
    // Two worker threads give commands marked Runs::task_runtime, such as local_set_controls, a
    // pool to run on.
    TaskPool task_runtime("task runtime", 2);
    // Built fresh for each row so no commands, answers or counters carry over between cases.
    testing::TestBridge bridge(c.access == Access::open ? open_access_table() : default_access_table(),
                               task_runtime);
    std::atomic<int> bodies_run{0};
    add_test_commands(bridge.commands(), bodies_run);

    auto pending = testing::send(bridge, c.label, c.command, c.raw_args);
    // get() blocks until the reply records its first answer, which may arrive from a task-pool
    // thread.
    const auto answer = pending.answer.get();

    EXPECT_EQ(answer.kind, c.kind);
    if (c.match == Match::exact) {
        EXPECT_EQ(answer.json, c.expected);
    } else {
        // The expected text is a JSON string; its closing quote is not part of the prefix.
        const auto prefix = c.expected.substr(0, c.expected.size() - 1);
        // On failure only the first 200 characters of the answer are printed, so a long answer
        // does not flood the log.
        EXPECT_EQ(answer.json.substr(0, prefix.size()), prefix) << answer.json.substr(0, 200);
    }
    // Exactly one run for resolving rows and for the error-code row; zero for every refusal that
    // stops before the body.
    EXPECT_EQ(bodies_run.load(), c.body_runs ? 1 : 0);
    // The reply counts every resolve and reject, while the future keeps only the first, so an
    // answer given twice shows up here as 2.
    EXPECT_EQ(pending.answers->load(), 1);
}

// Each instance is named after its description, so descriptions must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bridge, DispatchTest, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.description; });

} // namespace
} // namespace pebblewick

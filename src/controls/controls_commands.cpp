/*
 * Implements the two controls commands. local_controls answers a snapshot of the current settings,
 * or the snapshot's error code. local_set_controls checks sizes, validates the bindings, then
 * hands apply_controls to the blocking pool and waits. Error codes from the snapshot, the
 * validation and the apply reach the page unchanged.
 */
#include "controls/controls_commands.hpp"

#include "controls/apply_controls.hpp"
#include "controls/controls_snapshot.hpp"
#include "controls/validate_controls.hpp"
#include "support/blocking_pool.hpp"

#include <algorithm>
#include <optional>

namespace pebblewick::controls {
namespace {

// Longer texts are no key names and no shortcuts; the bound keeps the copies small.
constexpr std::size_t longest_binding = 32;

// Bytes are measured, not characters: 32 ASCII bytes pass and 33 fail.
bool binding_too_long(const std::string& text) {
    return text.size() > longest_binding;
}

} // namespace

CommandResult local_controls(Controls& controls) {
    auto snapshot = controls_snapshot(controls.state);
    if (const auto* code = std::get_if<ErrorCode>(&snapshot)) {
        return *code;
    }
    return std::get<nlohmann::json>(std::move(snapshot));
}

CommandResult local_set_controls(Controls& controls, const std::vector<std::string>& keys,
                                 const std::string& toggle) {
    // The cheap size checks run before validation, so a wrong count of keys or an oversized text
    // is refused without further work.
    if (keys.size() != action_key_count || std::ranges::any_of(keys, binding_too_long) ||
        binding_too_long(toggle)) {
        return error_codes::invalid_controls;
    }
    auto validated = validate_controls(keys, toggle);
    if (const auto* code = std::get_if<ErrorCode>(&validated)) {
        return *code;
    }
    const auto settings = std::get<ControlSettings>(std::move(validated));
    // The lambda captures `controls` and `settings` by reference, so it relies on answer_from_pool
    // returning only after the task has run.
    auto answer = answer_from_pool<CommandResult>(
        controls.spawn_blocking, [&controls, &settings] { return apply_controls(controls, settings); });
    // No answer from the pool is reported as controls_unavailable, the same code apply_controls
    // uses for a lock failure.
    if (!answer) {
        return error_codes::controls_unavailable;
    }
    return std::move(*answer);
}

Result<void> add_controls_commands(CommandRegistry& commands, Controls& controls) {
    if (auto added = commands.add(CommandSpec{"local_controls", WindowLabel::main, Runs::main_thread},
                                  [&controls](const Caller&) { return local_controls(controls); });
        !added.ok()) {
        return added;
    }
    return commands.add(
        CommandSpec{"local_set_controls", WindowLabel::main, Runs::task_runtime},
        [&controls](const Caller&, const std::vector<std::string>& keys, const std::string& toggle) {
            return local_set_controls(controls, keys, toggle);
        },
        arguments::TextList{"keys"}, arguments::Text{"toggle"});
}

} // namespace pebblewick::controls

/*
 * Holds each command's thread choice and prepare function under its name, and finds them by name
 * when a call arrives.
 */
#include "bridge/command_registry.hpp"

namespace pebblewick {

Result<void>
CommandRegistry::insert(const CommandSpec& spec,
                        std::function<Result<Prepared>(const Caller&, const PageJson&)> prepare) {
    // try_emplace keeps the first registration; a second with the same name is reported, not
    // replaced.
    const auto [entry, inserted] = m_entries.try_emplace(spec.name, Entry{spec.runs, std::move(prepare)});
    if (!inserted) {
        return error("Command " + spec.name + " is registered twice");
    }
    return {};
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : &found->second;
}

} // namespace pebblewick

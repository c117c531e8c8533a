#include "bridge/plugin_commands.hpp"

namespace pebblewick {

CommandResult current_deep_links(platform::Application& app) {
    auto links = app.deep_links().current();
    if (links.empty()) {
        return nlohmann::json(nullptr);
    }
    return nlohmann::json(std::move(links));
}

CommandResult close_window(platform::Application& app, const Caller& caller) {
    // The caller's window sent the call, so it exists; one destroyed since has nothing left to
    // close, and the page that asked is gone with it.
    if (const auto window = app.window(caller.label)) {
        static_cast<void>(window->close());
    }
    return nlohmann::json(nullptr);
}

Result<void> add_plugin_commands(CommandRegistry& commands, platform::Application& app) {
    if (auto added = commands.add({"plugin:deep-link|get_current", std::nullopt, Runs::main_thread},
                                  [&app](const Caller&) { return current_deep_links(app); });
        !added.ok()) {
        return added;
    }
    return commands.add({"plugin:window|close", std::nullopt, Runs::main_thread},
                        [&app](const Caller& caller) { return close_window(app, caller); });
}

} // namespace pebblewick

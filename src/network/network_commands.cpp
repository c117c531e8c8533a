/*
 * Registers the three network commands and holds the bodies of the two read-only ones.
 * network_publish is limited to the main window and receives its arguments whole. network_read is
 * limited to the overlay and returns the stored text as a JSON string. network_bounds, for the
 * main window, returns the primary monitor's size in logical units. All three run on the main
 * thread, and their lambdas capture relay by reference.
 */
#include "network/network_commands.hpp"

#include "bridge/error_codes.hpp"
#include "network/network_publish.hpp"

#include <string>
#include <utility>

namespace pebblewick::network {

using nlohmann::json;

CommandResult network_read(NetworkState& state) {
    const auto stored = state.text.lock();
    if (!stored.ok()) {
        return error_codes::network_state_failed;
    }
    return json(std::string(*stored.value()));
}

CommandResult network_bounds(platform::Application& app) {
    const auto monitor = app.primary_monitor();
    if (!monitor.ok()) {
        return error_codes::monitor_failed;
    }
    const auto& info = monitor.value();
    // Physical pixels are divided by the scale factor: a 2560×1440 monitor at scale 2.0 gives
    // [1280, 720].
    return json::array({static_cast<double>(info.size.width) / info.scale_factor,
                        static_cast<double>(info.size.height) / info.scale_factor});
}

Result<void> add_network_commands(CommandRegistry& commands, NetworkRelay& relay) {
    if (auto added = commands.add_whole_arguments(
            CommandSpec{"network_publish", WindowLabel::main, Runs::main_thread},
            [&relay](const Caller&, json record) { return network_publish(relay, std::move(record)); });
        !added.ok()) {
        return added;
    }
    if (auto added = commands.add(CommandSpec{"network_read", WindowLabel::overlay, Runs::main_thread},
                                  [&relay](const Caller&) { return network_read(relay.state); });
        !added.ok()) {
        return added;
    }
    return commands.add(CommandSpec{"network_bounds", WindowLabel::main, Runs::main_thread},
                        [&relay](const Caller&) { return network_bounds(relay.app); });
}

} // namespace pebblewick::network

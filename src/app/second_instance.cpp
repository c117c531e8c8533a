/*
 * Handles a repeated launch inside the running process. A deep link found in the new arguments
 * replaces the current link and is broadcast, then the main window is brought forward; every
 * failure is only written to diagnostics.
 */
#include "app/second_instance.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick {
namespace {

Result<void> bring_forward(platform::Window& window) {
    if (auto result = window.unminimize(); !result.ok()) {
        return result;
    }
    if (auto result = window.show(); !result.ok()) {
        return result;
    }
    return window.set_focus();
}

} // namespace

void on_second_instance(platform::Application& app, const std::vector<std::string>& args,
                        const std::string& /*cwd*/) {
    auto& links = app.deep_links();
    if (auto link = platform::deep_link_in_args(args, links.schemes())) {
        // The payload is a one-element JSON array holding the link, and a target of std::nullopt
        // sends it to every window.
        const std::string payload = nlohmann::json::array({*link}).dump();
        links.replace(*link, [&] {
            // The link stays current, so a page that missed the announcement still reads it.
            if (auto sent = app.events().emit(std::nullopt, "deep-link://new-url", payload); !sent.ok()) {
                app.diagnostics().write_line("Could not announce deep link: " + sent.error().text);
            }
        });
    }
    const auto main_window = app.window("main");
    // With no main window there is nothing to bring back, but the link has still been recorded.
    if (!main_window) {
        return;
    }
    if (auto shown = bring_forward(*main_window); !shown.ok()) {
        app.diagnostics().write_line("Could not show Pebblewick: " + shown.error().text);
    }
}

} // namespace pebblewick

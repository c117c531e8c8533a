#pragma once

#include "bridge/command_registry.hpp"
#include "overlay/overlay.hpp"
#include "support/result.hpp"

namespace pebblewick::overlay {

// Adds `overlay_reduced_effects`, `preview_reduced_effects` and `overlay_renderer_failed`.
[[nodiscard]] Result<void> add_overlay_commands(CommandRegistry& commands, Overlay& overlay);

} // namespace pebblewick::overlay

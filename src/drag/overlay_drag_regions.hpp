#pragma once

#include "bridge/command_result.hpp"
#include "drag/region_arguments.hpp"
#include "platform/application.hpp"
#include "records/managed_state.hpp"

#include <string_view>
#include <vector>

namespace pebblewick::drag {

// Stores the overlay page's drag regions in screen pixels, after the bridge's window guard;
// `caller` is the label of the window that sent them. Main thread.
[[nodiscard]] CommandResult overlay_drag_regions(const ManagedState& state, platform::Application& app,
                                                 std::string_view caller,
                                                 const std::vector<RegionArgument>& regions);

} // namespace pebblewick::drag

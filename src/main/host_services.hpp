#pragma once

#include "drag/window_geometry.hpp"
#include "local_game/window_queries.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/desktop_watch.hpp"
#include "platform/immediate_exit.hpp"
#include "platform/overlay_surface.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace pebblewick {

// The desktop services the host modules work through. They are built once the application
// exists, because some of them are bound to its main thread.
struct HostServices {
    std::unique_ptr<platform::Clock> clock;
    std::unique_ptr<platform::OverlaySurface> overlay_surface;
    std::unique_ptr<platform::DesktopWatch> desktop_watch;
    std::unique_ptr<platform::ImmediateExit> immediate_exit;
    std::unique_ptr<drag::WindowGeometry> window_geometry;
    std::unique_ptr<local_game::WindowQueries> window_queries;
    // The roaming application-data folder of the program.
    std::function<Result<std::filesystem::path>()> preference_folder;
};

using MakeHostServices = std::function<HostServices(platform::Application& app)>;

} // namespace pebblewick

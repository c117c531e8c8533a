#pragma once

#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/desktop_watch.hpp"
#include "platform/immediate_exit.hpp"
#include "platform/overlay_surface.hpp"
#include "platform/window_entry.hpp"
#include "records/control.hpp"
#include "support/blocking_pool.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace pebblewick::overlay {

inline constexpr std::string_view overlay_label = "overlay";

// The platform services the overlay works through.
struct OverlayPlatform {
    platform::Application& app;
    // The bridge to the pages' listeners.
    platform::EventSink& events;
    platform::Clock& clock;
    SpawnBlocking spawn_blocking;
    platform::OverlaySurface& surface;
    platform::DesktopWatch& watch;
    platform::ImmediateExit& immediate_exit;
};

// What the overlay asks of the modules around it when it hides or shows.
struct OverlayNeighbours {
    std::function<void()> clear_drag_regions;
    std::function<void()> close_chat;
    std::function<void()> stop_local_play;
    std::function<void()> refresh_local_mode;
};

struct OverlaySettings {
    // The configuration's entry labelled "overlay", when it has one.
    std::optional<platform::WindowEntry> entry;
    // The roaming application-data folder of the program.
    std::function<Result<std::filesystem::path>()> preference_folder;
};

// Everything a worker run, a window hook or an overlay command needs. Created once by the tray
// and kept until the process ends: pool tasks and window watches refer to it.
struct Overlay {
    Overlay(OverlayPlatform platform_services, OverlayNeighbours neighbour_calls,
            OverlaySettings overlay_settings, const ControlItems& tray_items)
        : platform(std::move(platform_services)), neighbours(std::move(neighbour_calls)),
          settings(std::move(overlay_settings)), control(tray_items) {}

    OverlayPlatform platform;
    OverlayNeighbours neighbours;
    OverlaySettings settings;
    Control control;
};

} // namespace pebblewick::overlay

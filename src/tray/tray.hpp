#pragma once

#include "platform/application.hpp"
#include "platform/clipboard.hpp"
#include "platform/tray.hpp"
#include "records/control.hpp"
#include "records/managed_state.hpp"
#include "support/result.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace pebblewick::tray {

// The platform services the tray works through.
struct TrayPlatform {
    platform::Application& app;
    platform::TrayHost& host;
    platform::Clipboard& clipboard;
};

// The operations of other modules that the tray's items start; the application fills them in.
struct TrayNeighbours {
    // Creates the overlay's Control over these items and registers it as a shared record.
    std::function<void(const overlay::ControlItems& items)> register_control;
    std::function<void(bool hide)> request_overlay_visibility;
    std::function<Result<void>()> request_exit;
    std::function<Result<void>()> toggle_play;
    std::function<Result<void>(bool on)> set_focus_mode;
    std::function<void()> spawn_reduced_effects_toggle;
};

// The tray icon and its menu. Built once by the setup step and kept until the process ends: the
// shared record Control refers to its items.
struct Tray {
    TrayPlatform platform;
    ManagedState& state;
    TrayNeighbours neighbours;
    // The menu's items in menu order, once built.
    std::vector<std::shared_ptr<platform::TrayItem>> items;
};

} // namespace pebblewick::tray

#pragma once

#include "platform/app_icon.hpp"
#include "support/result.hpp"

#include <filesystem>
#include <string_view>

namespace pebblewick::gtk {

// Makes `icon` the default icon of every window; fails, and changes nothing, when there is no
// image or one of them cannot be read.
[[nodiscard]] Result<void> set_default_window_icon(const platform::AppIcon& icon);

// Whether the windows have a default icon.
[[nodiscard]] bool has_default_window_icon();

// Writes the windows' default icon, one PNG file per size, into `folder` as an icon theme
// folder (hicolor/<w>x<h>/apps/<name>.png), for desktop services that take an icon by name and
// a folder to find it in.
[[nodiscard]] Result<void> write_default_icon_theme(const std::filesystem::path& folder,
                                                    std::string_view name);

} // namespace pebblewick::gtk

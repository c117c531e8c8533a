/*
 * Resolves the program's per-user folders from GLib's user directories, each joined with the
 * application identifier.
 */
#include "platform/gtk/app_folders.hpp"

#include <glib.h>

namespace pebblewick::gtk {

Result<std::filesystem::path> roaming_app_folder(std::string_view identifier) {
    const char* base = g_get_user_config_dir();
    // A null or empty base would produce a relative path, so it is reported as an error instead.
    if (base == nullptr || *base == '\0') {
        return error("the user's configuration folder is unknown");
    }
    return std::filesystem::path(base) / identifier;
}

Result<std::filesystem::path> local_app_folder(std::string_view identifier) {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') {
        return error("the user's data folder is unknown");
    }
    return std::filesystem::path(base) / identifier;
}

std::filesystem::path runtime_app_folder(std::string_view identifier) {
    return std::filesystem::path(g_get_user_runtime_dir()) / identifier;
}

} // namespace pebblewick::gtk

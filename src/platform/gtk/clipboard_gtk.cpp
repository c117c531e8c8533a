#include "platform/gtk/clipboard_gtk.hpp"

#include <array>
#include <gtk/gtk.h>

namespace pebblewick::gtk {
namespace {

void hand_out(GtkClipboard*, GtkSelectionData* selection, guint, gpointer text) {
    const auto& copied = *static_cast<const std::string*>(text);
    gtk_selection_data_set_text(selection, copied.c_str(), static_cast<gint>(copied.size()));
}

void forget(GtkClipboard*, gpointer text) {
    delete static_cast<std::string*>(text);
}

} // namespace

// GTK owns the selection through a window of its own; `owner` only says whose copy this is.
Result<void> GtkTextClipboard::copy_text(platform::Window&, const std::string& text) {
    GdkDisplay* display = gdk_display_get_default();
    GtkClipboard* clipboard =
        display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    if (clipboard == nullptr) {
        return error("The display has no clipboard");
    }
    static std::array<GtkTargetEntry, 4> targets{{
        {const_cast<gchar*>("UTF8_STRING"), 0, 0},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 0},
        {const_cast<gchar*>("STRING"), 0, 0},
        {const_cast<gchar*>("TEXT"), 0, 0},
    }};
    auto* copy = new std::string(text);
    if (gtk_clipboard_set_with_data(clipboard, targets.data(), targets.size(), &hand_out, &forget, copy) ==
        FALSE) {
        delete copy;
        return error("Could not take the clipboard");
    }
    // Kept by a clipboard manager, where one runs, after the program has ended.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
}

} // namespace pebblewick::gtk

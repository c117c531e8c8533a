/*
 * Sets and exports the default window icon through GTK. PNG images are decoded into pixbufs held
 * by GObjectPtr, and set_default_window_icon installs them only once every image has decoded.
 * default_icons reads the installed list back with its own references. has_default_window_icon
 * checks that list, and write_default_icon_theme encodes it back to PNG, one icon-theme folder per
 * image size.
 */
#include "platform/gtk/app_icon_gtk.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "support/atomic_file.hpp"

#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace pebblewick::gtk {
namespace {

using Pixbuf = GObjectPtr<GdkPixbuf>;

Error glib_error(std::string_view action, GError* raw_failure) {
    const GErrorPtr failure(raw_failure);
    // A null error becomes "unknown error"; the GErrorPtr takes over the raw error.
    return error(std::string(action) + ": " + (failure ? failure->message : "unknown error"));
}

Result<Pixbuf> decode_png(std::span<const std::uint8_t> png) {
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    GError* raw_failure = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw_failure) != FALSE;
    // A loader is always closed, or it complains when it goes; a failed write has the error already.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_failure : nullptr) != FALSE;
    if (!written || !closed) {
        return glib_error("Could not read an icon image", raw_failure);
    }
    // The loader owns its pixbuf and is released at the end of this scope, so the image takes its
    // own reference.
    return add_ref(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// The default icon list, its images referenced for as long as the caller holds it.
std::vector<Pixbuf> default_icons() {
    std::vector<Pixbuf> icons;
    GList* list = gtk_window_get_default_icon_list();
    for (GList* item = list; item != nullptr; item = item->next) {
        // The returned list does not give the caller references to its images, so each image gets
        // its own reference before the list is freed.
        icons.push_back(add_ref(GDK_PIXBUF(item->data)));
    }
    g_list_free(list);
    return icons;
}

Result<std::string> encode_png(GdkPixbuf* pixbuf) {
    gchar* raw_bytes = nullptr;
    gsize size = 0;
    GError* raw_failure = nullptr;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &raw_bytes, &size, "png", &raw_failure, nullptr) == FALSE) {
        return glib_error("Could not encode an icon image", raw_failure);
    }
    const GCharPtr bytes(raw_bytes);
    // The size is passed explicitly because PNG bytes may contain zero bytes.
    return std::string(bytes.get(), size);
}

} // namespace

Result<void> set_default_window_icon(const platform::AppIcon& icon) {
    if (icon.empty()) {
        return error("The application has no icon images");
    }
    std::vector<Pixbuf> images;
    // All images are decoded before any is installed, so one bad image leaves the current default
    // icon unchanged.
    for (const auto png : icon) {
        auto image = decode_png(png);
        if (!image.ok()) {
            return image.error();
        }
        images.push_back(std::move(image).value());
    }
    GList* list = nullptr;
    for (const auto& image : images) {
        // The list only borrows the images, and images keeps them alive until after the GTK call.
        list = g_list_append(list, image.get());
    }
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
    return {};
}

bool has_default_window_icon() {
    return !default_icons().empty();
}

Result<void> write_default_icon_theme(const std::filesystem::path& folder, std::string_view name) {
    const auto icons = default_icons();
    if (icons.empty()) {
        return error("The windows have no default icon");
    }
    for (const auto& icon : icons) {
        const auto size = std::to_string(gdk_pixbuf_get_width(icon.get())) + "x" +
                          std::to_string(gdk_pixbuf_get_height(icon.get()));
        // For example, a 48 by 48 image goes to folder/hicolor/48x48/apps/<name>.png.
        const auto apps = folder / "hicolor" / size / "apps";
        // Encoding happens before the folders are created, so an image that fails to encode
        // creates no folder. Sizes written earlier stay on disk.
        auto png = encode_png(icon.get());
        if (!png.ok()) {
            return png.error();
        }
        if (auto created = create_folders_durably(apps); !created.ok()) {
            return created;
        }
        if (auto written = replace_file_atomically(apps / (std::string(name) + ".png"), png.value());
            !written.ok()) {
            return written;
        }
    }
    return {};
}

} // namespace pebblewick::gtk

// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include "app/embedded_assets.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/app_icon_gtk.hpp"

#include <climits>
#include <cstdint>
#include <gdk/gdkx.h>
#include <vector>

namespace pebblewick::gtk {
namespace {

using testing_support::pump_until;
using testing_support::TestHost;

// One image read from a window's icon property.
struct IconImage {
    unsigned long width = 0;
    unsigned long height = 0;
    // The share of its pixels in the icon's own light pink and cream.
    double warm_share = 0;
};

// The images the window manager reads as the window's icon (_NET_WM_ICON: width, height, then
// that many ARGB pixels, image after image).
std::vector<IconImage> window_icon(GtkWindow* window) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const ::Window xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<IconImage> images;
    // Reads the whole property, offset 0 up to LONG_MAX, as 32-bit cardinals. Xlib hands format-32
    // items back as unsigned long values, which is why the data is read as unsigned long below.
    if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) != Success ||
        data == nullptr) {
        // An empty result lets pump_until keep waiting for the property to appear.
        return images;
    }
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; at + 2 <= count;) {
        IconImage image{.width = values[at], .height = values[at + 1]};
        const unsigned long pixels = image.width * image.height;
        at += 2;
        // A zero-sized or truncated image ends the walk, and the images already read are kept.
        if (pixels == 0 || at + pixels > count) {
            break;
        }
        unsigned long warm = 0;
        for (unsigned long pixel = 0; pixel < pixels; ++pixel) {
            const auto argb = values[at + pixel];
            const auto channel = [argb](int shift) { return static_cast<int>((argb >> shift) & 0xFF); };
            // A pixel counts as warm when it is fully opaque, its red is at least 200 and its red
            // is at least 12 above both green and blue. For 0xFFF0D0C0, red 240 is 32 above green
            // 208 and 48 above blue 192, so it counts.
            if (channel(24) == 0xFF && channel(16) >= 200 && channel(16) - channel(8) >= 12 &&
                channel(16) - channel(0) >= 12) {
                ++warm;
            }
        }
        image.warm_share = static_cast<double>(warm) / static_cast<double>(pixels);
        images.push_back(image);
        at += pixels;
    }
    // XFree releases the buffer that Xlib allocated for the property.
    XFree(data);
    return images;
}

// The icon the program carries becomes the icon of each of its windows, in every size.
TEST(AppIcon, EveryWindowShowsTheProgramsOwnIconInEachSize) {
    ASSERT_TRUE(set_default_window_icon(embedded_app_icon()).ok());
    TestHost host{{{"/index.html", "<!doctype html><title>main</title>"}}};
    auto window = host.open("main", "/index.html");

    std::vector<IconImage> images;
    // The icon property reaches the window some time after it opens, so the main loop is pumped
    // until at least one image can be read.
    ASSERT_TRUE(pump_until([&] { return !(images = window_icon(window->gtk_window())).empty(); }));
    std::vector<unsigned long> sizes;
    for (const auto& image : images) {
        sizes.push_back(image.width);
        EXPECT_EQ(image.height, image.width);
        EXPECT_GE(image.warm_share, 0.2) << image.width << " px";
    }
    // The whole list is compared, so a size that is missing, extra or out of order fails.
    EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 32, 48, 64, 128, 256}));
}

TEST(AppIcon, NoImagesOrAnUnreadableOneLeaveTheIconAsItWas) {
    ASSERT_TRUE(set_default_window_icon(embedded_app_icon()).ok());
    // These bytes are not a PNG. Appended after the valid images, they make the whole list
    // unreadable.
    const std::uint8_t not_a_png[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    auto icon = embedded_app_icon();
    icon.emplace_back(not_a_png);

    // Both an empty list and a list holding one bad image must be refused.
    EXPECT_FALSE(set_default_window_icon({}).ok());
    EXPECT_FALSE(set_default_window_icon(icon).ok());

    // The earlier list is still in place: its length equals the embedded count. The caller frees
    // the returned list.
    GList* kept = gtk_window_get_default_icon_list();
    EXPECT_EQ(g_list_length(kept), embedded_app_icon().size());
    g_list_free(kept);
}

} // namespace
} // namespace pebblewick::gtk

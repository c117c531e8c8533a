// clang-format off
// GoogleTest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>
// clang-format on

#include "app/embedded_assets.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/app_icon_gtk.hpp"
#include "platform/gtk/gtk_main_thread.hpp"
#include "platform/gtk/tray_ayatana.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <bit>
#include <csignal>
#include <gdk/gdkx.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace pebblewick {
namespace {

using gtk::testing_support::pump_until;

// The upper bound for every pump_until wait in these tests, from tray ownership to docking and
// menu mapping.
constexpr std::chrono::seconds dock_deadline{15};

// Root-window coordinates in pixels, the form XTest pointer events take.
struct Point {
    int x = 0;
    int y = 0;
};

// The tray under a real X server with an XEmbed system tray (trayer) and no StatusNotifier host
// on the session bus: libayatana-appindicator falls back to an XEmbed icon, which docks there.
class TrayX11Test : public ::testing::Test {
  protected:
    // The order matters: wait until no client owns the tray selection, start trayer, wait until
    // trayer owns it, then set the default window icon that show_tray's host reads.
    void SetUp() override {
        // The previous test's trayer is gone, but the X server may not have seen it close yet and
        // still names it the tray's owner: a trayer started then finds "another systray already
        // running" and never takes the tray.
        const Atom selection = XInternAtom(display(), "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(
            pump_until([&] { return XGetSelectionOwner(display(), selection) == None; }, dock_deadline))
            << "another system tray is still running";
        GError* raw_failure = nullptr;
        // g_spawn_async wants a mutable, nullptr-terminated argv; trayer goes on the top edge,
        // aligned right, 32 pixels high.
        std::vector<char*> argv{const_cast<char*>("trayer"), const_cast<char*>("--edge"),
                                const_cast<char*>("top"),    const_cast<char*>("--align"),
                                const_cast<char*>("right"),  const_cast<char*>("--height"),
                                const_cast<char*>("32"),     nullptr};
        // G_SPAWN_DO_NOT_REAP_CHILD leaves the exit to TearDown's waitpid; on failure m_trayer
        // stays 0, so TearDown kills nothing.
        if (g_spawn_async(nullptr, argv.data(), nullptr,
                          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                          nullptr, nullptr, &m_trayer, &raw_failure) == FALSE) {
            // The message is copied before g_error_free frees it; FAIL then returns from SetUp.
            const std::string message = raw_failure->message;
            g_error_free(raw_failure);
            FAIL() << "trayer could not start: " << message;
        }
        ASSERT_TRUE(
            pump_until([&] { return XGetSelectionOwner(display(), selection) != None; }, dock_deadline))
            << "trayer never took the system tray";
        // Without this the host would find no default window icon to show;
        // WithoutADefaultWindowIconThereIsNoTrayIcon clears it again.
        ASSERT_TRUE(gtk::set_default_window_icon(embedded_app_icon()).ok());
    }
    void TearDown() override {
        // The tray host goes first, while trayer still runs; trayer is then stopped and reaped so
        // the next SetUp can wait for the selection to clear.
        m_host.reset();
        if (m_trayer > 0) {
            kill(m_trayer, SIGTERM);
            waitpid(m_trayer, nullptr, 0);
        }
    }

    // GDK's own X connection, so every Xlib and XTest call here shares the connection GTK reads
    // events from.
    static Display* display() { return gdk_x11_get_default_xdisplay(); }

    // The viewable window of an embedded XEmbed client, the docked icon.
    static std::optional<::Window> docked_icon(::Window window, bool below_root = false) {
        // Searches depth first from window, checking each window for docking only when below_root
        // is set, so the root window itself is never returned.
        const Atom info = XInternAtom(display(), "_XEMBED_INFO", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // Only the presence of _XEMBED_INFO counts, so at most two longs are read and the data is
        // freed at once.
        if (below_root &&
            XGetWindowProperty(display(), window, info, 0, 2, False, AnyPropertyType, &type, &format, &count,
                               &left, &data) == Success &&
            data != nullptr) {
            XFree(data);
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display(), window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                return window;
            }
        }
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count_children = 0;
        // A failed XQueryTree ends this branch with nullopt; the loop stops at the first child
        // subtree that holds a docked icon.
        if (XQueryTree(display(), window, &root, &parent, &children, &count_children) == 0) {
            return std::nullopt;
        }
        std::optional<::Window> found;
        for (unsigned child = 0; child < count_children && !found; ++child) {
            found = docked_icon(children[child], true);
        }
        // XQueryTree may leave children null when the window has none.
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    // The share of the window's pixels in the icon's own light pink and cream, which the tray's
    // grey background and the desktop's grey missing-image icon have none of.
    static double share_of_icon_colours(::Window window) {
        // A failed query or an empty window gives 0, which keeps the caller's pump_until polling.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display(), window, &attributes) == 0 || attributes.width <= 0 ||
            attributes.height <= 0) {
            return 0;
        }
        // Captures what the window shows now; a null image also gives 0 rather than failing the
        // test.
        XImage* image = XGetImage(display(), window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0;
        }
        // Masks the channel and shifts it down by the mask's trailing zeros: with red_mask
        // 0xff0000 the shift is 16, so pixel 0xf0d0c8 gives red 240, green 208, blue 200.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            return static_cast<int>((pixel & mask) >> std::countr_zero(mask));
        };
        int warm = 0;
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                const auto pixel = XGetPixel(image, x, y);
                const int red = channel(pixel, image->red_mask);
                const int green = channel(pixel, image->green_mask);
                const int blue = channel(pixel, image->blue_mask);
                // A warm pixel is bright red with red well above both other channels: 240, 208,
                // 200 passes (32 and 40 over), while grey 192, 192, 192 fails both tests.
                if (red >= 200 && red - green >= 12 && red - blue >= 12) {
                    ++warm;
                }
            }
        }
        XDestroyImage(image);
        // For example 100 warm pixels in a 20 by 20 window give 0.25, above the 0.2 the test asks
        // for.
        return static_cast<double>(warm) / (attributes.width * attributes.height);
    }

    // The window's centre in root coordinates; the attributes start zeroed, so a failed query
    // yields the window's origin.
    static Point centre_of(::Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display(), window, &attributes);
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
        return {x, y};
    }

    // The allocation is relative to the widget's GdkWindow, so it is converted to root coordinates
    // for XTest.
    static Point centre_of(GtkWidget* widget) {
        GtkAllocation allocation{};
        gtk_widget_get_allocation(widget, &allocation);
        int x = 0;
        int y = 0;
        gdk_window_get_root_coords(gtk_widget_get_window(widget), allocation.x + allocation.width / 2,
                                   allocation.y + allocation.height / 2, &x, &y);
        return {x, y};
    }

    static void click(Point at, unsigned button) {
        // Screen -1 means the current screen; the pointer moves first so the press lands on the
        // point, and XFlush sends the buffered fake events now.
        XTestFakeMotionEvent(display(), -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
        XFlush(display());
    }

    [[nodiscard]] bool menu_mapped() const {
        return gtk_widget_get_mapped(GTK_WIDGET(m_host->menu())) != FALSE;
    }

    // Builds a menu of a disabled status line, a text item and a check item, and shows the icon.
    void show_tray() {
        // Each call builds a fresh host; m_items keeps the created items in menu order, so indexes
        // 0, 1 and 2 match widget_of's rows.
        m_host = std::make_unique<gtk::AyatanaTrayHost>(m_main_thread, "dev.pebblewick.app",
                                                        gtk::testing_support::tray_icon_folder());
        // The status line has an empty id and is disabled; the labels are non-ASCII text.
        for (const auto& spec : std::vector<platform::TrayItemSpec>{
                 {.id = "",
 .kind = platform::TrayItemKind::text,
 .label = "오버레이: 준비 중",
 .enabled = false},
                 {.id = "home-open", .kind = platform::TrayItemKind::text, .label = "홈 열기"},
                 {.id = "focus-toggle", .kind = platform::TrayItemKind::check, .label = "집중 모드"},
             }) {
            auto item = m_host->create_item(spec);
            ASSERT_TRUE(item.ok());
            m_items.push_back(std::move(item).value());
        }
        ASSERT_TRUE(m_host->build_menu(m_items).ok());
        const auto icon = m_host->default_window_icon();
        // The icon name is the application id given to the host, available because SetUp set a
        // default window icon.
        ASSERT_EQ(icon, std::optional<std::string>("dev.pebblewick.app"));
        ASSERT_TRUE(m_host
                        ->show_icon({.id = "pebblewick", .image = *icon, .tooltip = "Pebblewick"},
                                    [this](const std::string& id) { m_clicked.push_back(id); })
                        .ok());
    }

    // Reads the row from the menu's current children; freeing the list leaves the widgets to the
    // menu, and a row past the end gives nullptr.
    [[nodiscard]] GtkWidget* widget_of(std::size_t row) const {
        GList* children = gtk_container_get_children(GTK_CONTAINER(m_host->menu()));
        auto* widget = GTK_WIDGET(g_list_nth_data(children, static_cast<guint>(row)));
        g_list_free(children);
        return widget;
    }

    // 0 means trayer never started; TearDown signals only a positive pid.
    GPid m_trayer = 0;
    gtk::GtkMainThread m_main_thread;
    std::unique_ptr<gtk::AyatanaTrayHost> m_host;
    std::vector<std::shared_ptr<platform::TrayItem>> m_items;
    std::vector<std::string> m_clicked;
};

TEST_F(TrayX11Test, TheIconDocksAndALeftOrRightClickOpensTheMenu) {
    show_tray();
    std::optional<::Window> icon;
    // The icon docks asynchronously, so the tree is searched again from the root on each poll.
    ASSERT_TRUE(pump_until([&] { return (icon = docked_icon(DefaultRootWindow(display()))).has_value(); },
                           dock_deadline))
        << "the icon never docked in the system tray";

    // Both the left (1) and the right (3) button must open the menu; it is popped down and awaited
    // unmapped before the next click.
    for (const unsigned button : {1U, 3U}) {
        SCOPED_TRACE(button);
        click(centre_of(*icon), button);
        ASSERT_TRUE(pump_until([&] { return menu_mapped(); }, dock_deadline)) << "the menu did not open";
        gtk_menu_popdown(m_host->menu());
        ASSERT_TRUE(pump_until([&] { return !menu_mapped(); }, dock_deadline));
    }
    // Opening the menu is not a choice of an item, so the handler must not have run.
    EXPECT_TRUE(m_clicked.empty());
}

// The docked icon is the program's own image, whether or not the desktop's theme has it.
TEST_F(TrayX11Test, TheDockedIconShowsTheProgramsOwnImage) {
    show_tray();
    std::optional<::Window> icon;
    ASSERT_TRUE(pump_until([&] { return (icon = docked_icon(DefaultRootWindow(display()))).has_value(); },
                           dock_deadline));
    double share = 0;
    // Polled because the docked window may be painted after it becomes viewable.
    EXPECT_TRUE(pump_until([&] { return (share = share_of_icon_colours(*icon)) >= 0.2; }, dock_deadline))
        << "only " << share * 100 << " % of the icon's pixels are the program's pink and cream";
}

// Without a default window icon the tray has none to show; a placeholder is never made up.
TEST_F(TrayX11Test, WithoutADefaultWindowIconThereIsNoTrayIcon) {
    // Clears the default icon list, so the host built next has no icon name to offer.
    gtk_window_set_default_icon_list(nullptr);
    const gtk::AyatanaTrayHost host(m_main_thread, "dev.pebblewick.app",
                                    gtk::testing_support::tray_icon_folder());
    EXPECT_EQ(host.default_window_icon(), std::nullopt);
}

// A click on the check item reaches the handler with the item's id; the mark stays where the
// program put it until the program moves it, and moving it fires nothing.
TEST_F(TrayX11Test, AClickReachesTheHandlerAndOnlyTheProgramMovesTheCheckMark) {
    show_tray();
    std::optional<::Window> icon;
    ASSERT_TRUE(pump_until([&] { return (icon = docked_icon(DefaultRootWindow(display()))).has_value(); },
                           dock_deadline));
    click(centre_of(*icon), 1);
    ASSERT_TRUE(pump_until([&] { return menu_mapped(); }, dock_deadline));
    // Row 2 is the "focus-toggle" check item.
    auto* check = GTK_CHECK_MENU_ITEM(widget_of(2));
    // The pointer has to travel onto the item for the menu to take the release as a choice.
    const auto at = centre_of(widget_of(2));
    // The pointer first goes one pixel above the centre and rests 100 ms, so the click's move to
    // the centre is a move within the item.
    XTestFakeMotionEvent(display(), -1, at.x, at.y - 1, CurrentTime);
    pump_until([] { return false; }, std::chrono::milliseconds(100));
    click(at, 1);

    ASSERT_TRUE(pump_until([&] { return !m_clicked.empty(); }, dock_deadline));
    EXPECT_EQ(m_clicked, std::vector<std::string>{"focus-toggle"});
    // The click reaches the handler but leaves the mark where it was.
    EXPECT_FALSE(gtk_check_menu_item_get_active(check));

    // set_checked moves the mark both ways without firing the handler, so the click count stays 1.
    ASSERT_TRUE(m_items[2]->set_checked(true).ok());
    EXPECT_TRUE(gtk_check_menu_item_get_active(check));
    ASSERT_TRUE(m_items[2]->set_checked(false).ok());
    EXPECT_FALSE(gtk_check_menu_item_get_active(check));
    EXPECT_EQ(m_clicked.size(), 1U);
}

TEST_F(TrayX11Test, ChangesFromAnotherThreadReachTheMenuOnTheMainThread) {
    show_tray();
    // All three changes are made off the main thread and the thread is joined before the loop is
    // pumped.
    std::thread other([this] {
        EXPECT_TRUE(m_items[0]->set_text("오버레이: 표시 중").ok());
        EXPECT_TRUE(m_items[1]->set_enabled(false).ok());
        EXPECT_TRUE(m_items[2]->set_checked(true).ok());
    });
    other.join();

    // The widgets change only as the main loop runs, so the check state is polled before the other
    // rows are read.
    ASSERT_TRUE(
        pump_until([&] { return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget_of(2))) != FALSE; },
                   dock_deadline));
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(widget_of(0))), "오버레이: 표시 중");
    EXPECT_FALSE(gtk_widget_get_sensitive(widget_of(1)));
    EXPECT_TRUE(m_clicked.empty());
    // set_checked is refused for a text item.
    EXPECT_FALSE(m_items[1]->set_checked(true).ok()) << "a text item has no check mark";
}

} // namespace
} // namespace pebblewick

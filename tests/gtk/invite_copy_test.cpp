/*
 * Checks the tray's invite copy item end to end. The fixture builds the tray as the program does,
 * with tray::build_tray over a TestHost main window, an Ayatana tray host, a GTK clipboard and a
 * ManagedState; the Control that registration hands over is managed by that state, which m_invite
 * shares. The test publishes a link, activates the copy item and reads the clipboard through
 * xclip, as another program would. It then withdraws the link and checks that the item greys out
 * while the clipboard keeps its text.
 */
#include "app/embedded_assets.hpp"
#include "gtk_test_support.hpp"
#include "invite/invite_publish.hpp"
#include "platform/gtk/app_icon_gtk.hpp"
#include "platform/gtk/clipboard_gtk.hpp"
#include "platform/gtk/gtk_main_thread.hpp"
#include "platform/gtk/tray_ayatana.hpp"
#include "records/control.hpp"
#include "tray/build_tray.hpp"
#include "tray/tray_menu.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace pebblewick {
namespace {

using gtk::testing_support::pump_until;
using gtk::testing_support::TestHost;

const std::string link = "https://play.example/join/q7Zk_3-Lm9Wx2Rv5Tn8Yp4Hs6Jd1Fg0Ba-Ce_Ui7Oo9";

// What another program pastes: xclip asks the clipboard's owner, which answers from this
// process's main loop, so the loop runs while xclip does.
std::optional<std::string> pasted_text() {
    // `xclip -selection clipboard -o` prints the clipboard's content on standard output, which is
    // piped back here.
    GError* failure = nullptr;
    GSubprocess* xclip = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &failure, "xclip", "-selection",
                                          "clipboard", "-o", nullptr);
    if (xclip == nullptr) {
        // A failed start is recorded as a test failure and yields nullopt.
        ADD_FAILURE() << "xclip did not start: " << failure->message;
        g_error_free(failure);
        return std::nullopt;
    }
    // `text` stays empty unless xclip exits with status 0 and returns output; `done` is set in
    // every case, so the wait below ends.
    struct Outcome {
        bool done = false;
        std::optional<std::string> text;
    } outcome;
    // Bytes, not a C string: a terminating zero that came along must show.
    g_subprocess_communicate_async(
        xclip, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto& seen = *static_cast<Outcome*>(data);
            GBytes* out = nullptr;
            if (g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) !=
                    FALSE &&
                g_subprocess_get_if_exited(G_SUBPROCESS(source)) != FALSE &&
                g_subprocess_get_exit_status(G_SUBPROCESS(source)) == 0 && out != nullptr) {
                gsize size = 0;
                const auto* bytes = static_cast<const char*>(g_bytes_get_data(out, &size));
                // Empty output may come back as a null data pointer, which becomes an empty
                // string.
                seen.text = std::string(bytes == nullptr ? "" : bytes, size);
            }
            if (out != nullptr) {
                g_bytes_unref(out);
            }
            seen.done = true;
        },
        &outcome);
    // Ten seconds is enough for a local clipboard round trip; the page deadline is meant for web
    // process start-up.
    EXPECT_TRUE(pump_until([&] { return outcome.done; }, std::chrono::seconds(10)));
    g_object_unref(xclip);
    return outcome.text;
}

// The tray as the program builds it, over a real main window, menu and clipboard, with the
// invite command publishing into its Control.
class InviteCopyTest : public ::testing::Test {
  protected:
    // The default icon is set before the main window opens. Both neighbour hooks are filled in
    // before m_tray goes to build_tray.
    InviteCopyTest() {
        EXPECT_TRUE(gtk::set_default_window_icon(embedded_app_icon()).ok());
        m_host.open("main", "/index.html");
        m_tray.neighbours.register_control = [this](const overlay::ControlItems& items) {
            m_control = std::make_shared<overlay::Control>(items);
            EXPECT_TRUE(m_state.manage(m_control));
        };
        m_tray.neighbours.request_overlay_visibility = [](bool) {};
        EXPECT_TRUE(tray::build_tray(m_tray).ok());
    }

    // Finds the copy item by its row index in the tray menu. g_list_free frees only the list; the
    // widgets stay owned by the menu.
    [[nodiscard]] GtkWidget* copy_item() const {
        GList* children = gtk_container_get_children(GTK_CONTAINER(m_tray_host.menu()));
        auto* widget = GTK_WIDGET(g_list_nth_data(children, static_cast<guint>(tray::invite_copy_row)));
        g_list_free(children);
        return widget;
    }
    [[nodiscard]] bool copy_enabled() const { return gtk_widget_get_sensitive(copy_item()) != FALSE; }

    // Members are built in declaration order. m_tray comes after the host, tray host, clipboard
    // and state it refers to, so each exists when m_tray is built and outlives it at destruction.
    TestHost m_host{{{"/index.html", "<!doctype html><title>main</title>"}}};
    gtk::GtkMainThread m_main_thread;
    gtk::AyatanaTrayHost m_tray_host{m_main_thread, "dev.pebblewick.app",
                                     gtk::testing_support::tray_icon_folder()};
    gtk::GtkTextClipboard m_clipboard;
    ManagedState m_state;
    std::shared_ptr<overlay::Control> m_control;
    tray::Tray m_tray{.platform = {.app = m_host.app(), .host = m_tray_host, .clipboard = m_clipboard},
                      .state = m_state,
                      .neighbours = {},
                      .items = {}};
    invite::Invite m_invite{.state = m_state};
};

TEST_F(InviteCopyTest, APublishedLinkIsCopiedExactlyAndAWithdrawnOneGreysTheItemOut) {
    // With nothing published yet, the item starts greyed out.
    ASSERT_FALSE(copy_enabled());

    ASSERT_TRUE(invite::invite_publish(m_invite, link).ok());
    ASSERT_TRUE(copy_enabled());
    // This emits the item's activate signal, as a click in the menu would.
    gtk_menu_item_activate(GTK_MENU_ITEM(copy_item()));

    // Exactly the link: no terminating zero or line end comes along.
    EXPECT_EQ(pasted_text(), link);

    ASSERT_TRUE(invite::invite_publish(m_invite, std::nullopt).ok());
    EXPECT_FALSE(copy_enabled());
    // The clipboard keeps what was copied; withdrawing only stops further copies.
    EXPECT_EQ(pasted_text(), link);
}

} // namespace
} // namespace pebblewick

/*
 * Turns a chord into a keycode and modifier mask, grabs it on the root window once per lock
 * combination, and routes matching root key events to the callback. watch must run first: it
 * stores the window, display and root that grab uses, and installs the event filter and destroy
 * handler. grab releases any earlier grab, so at most one chord is held at a time. stop_watching,
 * run on window destroy or in the destructor, releases the grab and removes the filter.
 */
#include "platform/gtk/global_hotkey_x11.hpp"

#include "platform/gtk/native_window.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <exception>
#include <gdk/gdkx.h>
#include <iostream>
#include <string>

namespace pebblewick::gtk {
namespace {

// Presses are matched on these bits alone, and a lock key mapped onto one of them would change the
// chord itself, so lock_variants gives such a lock no variants.
constexpr unsigned int hotkey_modifiers = ControlMask | Mod1Mask | ShiftMask;

// Maps the chord's key number to a keysym: letters to lowercase keysyms, digits to digits, and
// 0x70 to 0x7B to F1 to F12. For example, 'C' (0x43) gives XK_a + 2, which is XK_c. Anything else
// is nullopt, which grab reports as a missing key.
std::optional<KeySym> keysym_of(std::uint32_t virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') {
        return XK_a + (virtual_key - 'A');
    }
    if (virtual_key >= '0' && virtual_key <= '9') {
        return XK_0 + (virtual_key - '0');
    }
    if (virtual_key >= 0x70 && virtual_key <= 0x7B) {
        return XK_F1 + (virtual_key - 0x70);
    }
    return std::nullopt;
}

// Bit 1 becomes Alt (Mod1), bit 2 Control and bit 4 Shift; other bits are dropped, so 6 gives
// ControlMask | ShiftMask.
unsigned int x_modifiers(std::uint32_t modifiers) {
    unsigned int mask = 0;
    if ((modifiers & 1U) != 0) {
        mask |= Mod1Mask;
    }
    if ((modifiers & 2U) != 0) {
        mask |= ControlMask;
    }
    if ((modifiers & 4U) != 0) {
        mask |= ShiftMask;
    }
    return mask;
}

// The modifier bit the keymap gives a lock key (Num Lock sits on Mod2 on most layouts, Scroll
// Lock often nowhere); 0 when it has none.
unsigned int modifier_of(Display* display, KeySym lock) {
    const KeyCode keycode = XKeysymToKeycode(display, lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    // A missing map and a keysym with no key both yield 0, which means that lock adds no variants.
    if (map == nullptr || keycode == 0) {
        if (map != nullptr) {
            XFreeModifiermap(map);
        }
        return 0;
    }
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < map->max_keypermod; ++slot) {
            if (map->modifiermap[modifier * map->max_keypermod + slot] == keycode) {
                mask = 1U << static_cast<unsigned int>(modifier);
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock modifiers that are on the keymap, none included.
std::vector<unsigned int> lock_variants(Display* display) {
    // Doubles the list for each usable lock. With Caps Lock on LockMask and Num Lock on Mod2, it
    // goes from {0} to {0, Lock} and then to {0, Lock, Mod2, Lock|Mod2}: four grabs.
    std::vector<unsigned int> variants{0};
    for (const unsigned int lock : {static_cast<unsigned int>(LockMask), modifier_of(display, XK_Num_Lock),
                                    modifier_of(display, XK_Scroll_Lock)}) {
        if (lock == 0 || (lock & hotkey_modifiers) != 0) {
            continue;
        }
        // The size is taken before the loop, so variants pushed in this pass are not combined with
        // the same lock again.
        const auto count = variants.size();
        for (std::size_t index = 0; index < count; ++index) {
            if ((variants[index] & lock) == 0) {
                variants.push_back(variants[index] | lock);
            }
        }
    }
    return variants;
}

} // namespace

X11GlobalHotkey::~X11GlobalHotkey() {
    stop_watching();
}

Display* X11GlobalHotkey::display() const {
    return gdk_x11_display_get_xdisplay(m_display);
}

Result<void> X11GlobalHotkey::watch(platform::Window& window, std::function<void()> on_press) {
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    // One watched window at a time; the state set below stays until stop_watching clears m_window.
    if (m_window != nullptr) {
        return error("a window is already watched for the hotkey");
    }
    GtkWindow* gtk_window = found.value().window;
    GdkScreen* screen = gtk_window_get_screen(gtk_window);
    GdkDisplay* display = gdk_screen_get_display(screen);
    if (!GDK_IS_X11_DISPLAY(display)) {
        return error("the hotkey is grabbed on X11 only");
    }
    m_window = gtk_window;
    m_display = display;
    m_root = gdk_x11_window_get_xid(gdk_screen_get_root_window(screen));
    m_on_press = std::move(on_press);
    // A filter for every window: the grab's events arrive on the root window.
    gdk_window_add_filter(nullptr, &X11GlobalHotkey::on_event, this);
    m_destroy_handler =
        g_signal_connect(gtk_window, "destroy", G_CALLBACK(&X11GlobalHotkey::on_window_destroyed), this);
    return {};
}

Result<void> X11GlobalHotkey::grab(platform::Window& window, platform::HotkeyChord chord) {
    // Drops any earlier grab first, so a failed call leaves no hotkey grabbed at all.
    release();
    const auto found = native_window(window);
    if (!found.ok()) {
        return found.error();
    }
    if (m_window == nullptr || found.value().window != m_window) {
        return error(window.label() + " is not watched for the hotkey");
    }
    const auto keysym = keysym_of(chord.virtual_key);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display(), *keysym) : 0;
    if (keycode == 0) {
        return error("the keyboard has no key " + std::to_string(chord.virtual_key));
    }
    Grab grab{.keycode = keycode,
              .modifiers = x_modifiers(chord.modifiers),
              .lock_variants = lock_variants(display())};
    gdk_x11_display_error_trap_push(m_display);
    for (const unsigned int locks : grab.lock_variants) {
        XGrabKey(display(), keycode, grab.modifiers | locks, m_root, False, GrabModeAsync, GrabModeAsync);
    }
    // XSync makes the server answer every XGrabKey before the trap is popped, so a BadAccess is
    // counted here instead of arriving later.
    XSync(display(), False);
    const int refused = gdk_x11_display_error_trap_pop(m_display);
    m_grab = std::move(grab);
    m_held = false;
    if (refused != 0) {
        // Some variants may have been granted: a hotkey that works only with Caps Lock on would
        // contradict the refusal.
        release();
        return error(refused == BadAccess ? "the key combination is grabbed by another client"
                                          : "the key grab failed with X error " + std::to_string(refused));
    }
    return {};
}

void X11GlobalHotkey::release() {
    if (!m_grab) {
        return;
    }
    gdk_x11_display_error_trap_push(m_display);
    for (const unsigned int locks : m_grab->lock_variants) {
        XUngrabKey(display(), m_grab->keycode, m_grab->modifiers | locks, m_root);
    }
    XSync(display(), False);
    gdk_x11_display_error_trap_pop_ignored(m_display);
    m_grab.reset();
    m_held = false;
}

GdkFilterReturn X11GlobalHotkey::on_event(GdkXEvent* native, GdkEvent*, gpointer self) {
    return static_cast<X11GlobalHotkey*>(self)->handle(*static_cast<XEvent*>(native));
}

GdkFilterReturn X11GlobalHotkey::handle(const XEvent& event) {
    // Only key events on the root window for the grabbed keycode are claimed; every other event
    // passes on to GDK.
    if (!m_grab || (event.type != KeyPress && event.type != KeyRelease) || event.xkey.window != m_root ||
        event.xkey.keycode != m_grab->keycode) {
        return GDK_FILTER_CONTINUE;
    }
    if (event.type == KeyRelease) {
        m_held = false;
        m_last_release = event.xkey.time;
        return GDK_FILTER_REMOVE;
    }
    // With Num Lock on, the state also carries Mod2, but masking to these three bits still equals
    // the grab's modifiers.
    if ((event.xkey.state & hotkey_modifiers) != m_grab->modifiers) {
        return GDK_FILTER_CONTINUE;
    }
    // Consider an auto-repeat sent as a release and a press both stamped 1000. The release clears
    // m_held but sets m_last_release to 1000, so the press still counts as a repeat.
    const bool repeat = m_held || event.xkey.time == m_last_release;
    m_held = true;
    if (!repeat) {
        try {
            m_on_press();
        } catch (const std::exception& failure) {
            std::cerr << "Hotkey handler failed: " << failure.what() << std::endl;
        }
    }
    return GDK_FILTER_REMOVE;
}

void X11GlobalHotkey::on_window_destroyed(GtkWidget*, gpointer self) {
    static_cast<X11GlobalHotkey*>(self)->stop_watching();
}

// Does nothing when no window is watched, so the destroy handler and the destructor can both call
// it.
void X11GlobalHotkey::stop_watching() {
    if (m_window == nullptr) {
        return;
    }
    release();
    gdk_window_remove_filter(nullptr, &X11GlobalHotkey::on_event, this);
    g_signal_handler_disconnect(m_window, m_destroy_handler);
    m_window = nullptr;
    m_destroy_handler = 0;
    m_on_press = nullptr;
}

} // namespace pebblewick::gtk

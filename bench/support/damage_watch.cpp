/*
 * Watches one window's damage from a thread of its own. start opens a second X connection, checks
 * the damage extension, attaches a damage object to the window and only then launches run. run
 * stamps each damage event into m_times under the mutex, and first_after and times read that list
 * under the same mutex. The destructor stops and joins the thread before the members are torn
 * down, so run destroys the damage object while the connection is still open.
 */
#include "support/damage_watch.hpp"

#include <algorithm>
#include <poll.h>

namespace pebblewick::bench {

DamageWatch::~DamageWatch() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool DamageWatch::start() {
    m_display.reset(XOpenDisplay(nullptr));
    int error_base = 0;
    if (!m_display || !XDamageQueryExtension(m_display.get(), &m_event_base, &error_base)) {
        return false;
    }
    m_damage = XDamageCreate(m_display.get(), m_window, XDamageReportNonEmpty);
    // Waits until the server has handled the create request before the thread takes the connection
    // over.
    XSync(m_display.get(), False);
    m_thread = std::thread([this] { run(); });
    return true;
}

std::optional<DamageWatch::Clock::time_point> DamageWatch::first_after(Clock::time_point time) {
    std::lock_guard lock(m_mutex);
    // The thread appends steady-clock readings, so m_times is sorted and upper_bound gives the
    // first time strictly later than `time`.
    const auto found = std::upper_bound(m_times.begin(), m_times.end(), time);
    return found == m_times.end() ? std::nullopt : std::optional(*found);
}

std::vector<DamageWatch::Clock::time_point> DamageWatch::times() {
    std::lock_guard lock(m_mutex);
    return m_times;
}

void DamageWatch::run() {
    Display* display = m_display.get();
    while (!m_stop) {
        pollfd watched{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        ::poll(&watched, 1, 20);
        // XPending also drains events Xlib has already queued, which poll alone would not show.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == m_event_base + XDamageNotify) {
                {
                    std::lock_guard lock(m_mutex);
                    m_times.push_back(Clock::now());
                }
                // Damage is reported again only once the window's damage was taken away.
                XDamageSubtract(display, m_damage, None, None);
                XFlush(display);
            }
        }
    }
    XDamageDestroy(display, m_damage);
    XSync(display, False);
}

} // namespace pebblewick::bench

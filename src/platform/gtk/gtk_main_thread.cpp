/*
 * Implements the main-thread queue. post appends under the mutex and adds one idle source at
 * default priority when none is pending. drain runs on the loop, moves the queued work into
 * m_draining and runs each task outside the lock, so tasks may post more work, which waits for a
 * later batch.
 */
#include "platform/gtk/gtk_main_thread.hpp"

#include <algorithm>
#include <exception>
#include <glib.h>
#include <iostream>
#include <iterator>

namespace pebblewick::gtk {

GtkMainThread::~GtkMainThread() {
    std::lock_guard lock(m_mutex);
    if (m_source != 0) {
        // A pending source would otherwise call drain with a pointer to a destroyed object.
        g_source_remove(m_source);
    }
}

void GtkMainThread::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
    // A zero id means no drain is scheduled; drain resets it, so each batch arms at most one
    // source.
    if (m_source == 0) {
        m_source = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkMainThread::drain, this, nullptr);
    }
}

bool GtkMainThread::is_current() const {
    return std::this_thread::get_id() == m_owner;
}

void GtkMainThread::run_or_post(std::function<void()> work) {
    // Inside a drained task the rest of its batch waits in m_draining; running at once would
    // overtake it, as would anything already in m_queue.
    if (is_current() && m_draining.empty()) {
        std::unique_lock lock(m_mutex);
        if (m_queue.empty()) {
            lock.unlock();
            work();
            return;
        }
    }
    post(std::move(work));
}

int GtkMainThread::drain(void* self) {
    auto& thread = *static_cast<GtkMainThread*>(self);
    {
        // Appended rather than swapped in: a loop nested in a task drains the rest of its batch
        // first, in order.
        std::lock_guard lock(thread.m_mutex);
        std::move(thread.m_queue.begin(), thread.m_queue.end(), std::back_inserter(thread.m_draining));
        thread.m_queue.clear();
        // Reset under the lock, so any post after this point arms a new source for its work.
        thread.m_source = 0;
    }
    while (!thread.m_draining.empty()) {
        auto work = std::move(thread.m_draining.front());
        thread.m_draining.pop_front();
        try {
            // A failing task is logged and the rest of the batch still runs.
            work();
        } catch (const std::exception& failure) {
            std::cerr << "Main-thread task failed: " << failure.what() << std::endl;
        } catch (...) {
            std::cerr << "Main-thread task failed" << std::endl;
        }
    }
    // Each source runs once; the next post arms another.
    return G_SOURCE_REMOVE;
}

} // namespace pebblewick::gtk

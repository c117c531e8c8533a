#include "platform/gtk/gtk_main_thread.hpp"

#include <exception>
#include <glib.h>
#include <iostream>

namespace pebblewick::gtk {

GtkMainThread::~GtkMainThread() {
    std::lock_guard lock(m_mutex);
    if (m_source != 0) {
        g_source_remove(m_source);
    }
}

void GtkMainThread::post(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
    if (m_source == 0) {
        m_source = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkMainThread::drain, this, nullptr);
    }
}

bool GtkMainThread::is_current() const {
    return std::this_thread::get_id() == m_owner;
}

int GtkMainThread::drain(void* self) {
    auto& thread = *static_cast<GtkMainThread*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(thread.m_mutex);
        batch.swap(thread.m_queue);
        thread.m_source = 0;
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& failure) {
            std::cerr << "Main-thread task failed: " << failure.what() << std::endl;
        } catch (...) {
            std::cerr << "Main-thread task failed" << std::endl;
        }
    }
    return G_SOURCE_REMOVE;
}

} // namespace pebblewick::gtk

#pragma once

#include "bridge_test_support.hpp"
#include "drag/drag_commands.hpp"
#include "drag/drag_regions.hpp"
#include "main/access_table.hpp"
#include "platform/fake/fake_event_sink.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_window_geometry.hpp"
#include "support/task_pool.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace pebblewick::testing {

// The drag commands on the real bridge, with the other modules' records as plain flags.
struct DragFixture {
    DragFixture() : geometry(log), events(log), bridge(default_access_table(), task_runtime) {
        static_cast<void>(state.manage(regions));
        regions->available.store(true);
        const auto added = drag::add_drag_commands(bridge.commands(), ports);
        EXPECT_TRUE(added.ok());
    }

    [[nodiscard]] Answer call(std::string label, std::string name, std::string raw_args) {
        return testing::call(bridge, std::move(label), std::move(name), std::move(raw_args));
    }

    [[nodiscard]] std::vector<drag::DragRegion> stored() {
        auto list = regions->regions.lock();
        EXPECT_TRUE(list.ok());
        return list.ok() ? *list.value() : std::vector<drag::DragRegion>{};
    }

    void store(std::vector<drag::DragRegion> list) {
        auto held = regions->regions.lock();
        ASSERT_TRUE(held.ok());
        *held.value() = std::move(list);
    }

    fake::FakeLog log;
    fake::FakeWindowGeometry geometry;
    fake::FakeEventSink events;
    ManagedState state;
    std::shared_ptr<drag::DragRegions> regions = std::make_shared<drag::DragRegions>();
    std::atomic<bool> overlay_shown{true};
    std::atomic<bool> local_play_active{false};
    std::atomic<bool> focus_mode{false};
    Guarded<std::string> network{R"({"mode":"local","snapshot":null})"};
    drag::DragPorts ports{
        .state = state,
        .geometry = geometry,
        .events = events,
        .overlay_shown = [this] { return overlay_shown.load(); },
        .local_play_active = [this] { return local_play_active.load(); },
        .focus_mode = [this] { return focus_mode.load(); },
        .network_state_text = [this]() -> Result<std::string> {
            auto text = network.lock();
            if (!text.ok()) {
                return text.error();
            }
            return *text.value();
        },
    };
    TaskPool task_runtime{"task runtime", 1};
    TestBridge bridge;
};

// A holder that leaves by an exception poisons the lock, as a failed task would.
template <typename T> void poison(Guarded<T>& guarded) {
    try {
        auto held = guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
}

inline std::string code(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace pebblewick::testing

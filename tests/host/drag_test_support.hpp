#pragma once

#include "bridge_test_support.hpp"
#include "drag/drag_commands.hpp"
#include "drag/drag_regions.hpp"
#include "main/access_table.hpp"
#include "platform/fake/fake_event_sink.hpp"
#include "platform/fake/fake_log.hpp"
#include "support/task_pool.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace pebblewick::testing {

// Records "geometry <label> <read>" and fails a read whose entry is set to fail.
class FakeGeometry final : public drag::WindowGeometry {
  public:
    explicit FakeGeometry(fake::FakeLog& log) : m_log(log) {}

    double scale = 1.0;
    platform::PhysicalPosition outer{0, 0};
    platform::PhysicalSize inner{1920, 1080};

    Result<double> scale_factor(std::string_view label) override {
        if (auto failed = read(label, "scale_factor"); !failed.ok()) {
            return failed.error();
        }
        return scale;
    }
    Result<platform::PhysicalPosition> outer_position(std::string_view label) override {
        if (auto failed = read(label, "outer_position"); !failed.ok()) {
            return failed.error();
        }
        return outer;
    }
    Result<platform::PhysicalSize> inner_size(std::string_view label) override {
        if (auto failed = read(label, "inner_size"); !failed.ok()) {
            return failed.error();
        }
        return inner;
    }

  private:
    Result<void> read(std::string_view label, std::string_view what) {
        std::string entry = "geometry " + std::string(label) + " " + std::string(what);
        if (m_log.should_fail(entry)) {
            return error(entry + " failed");
        }
        m_log.record(std::move(entry));
        return {};
    }

    fake::FakeLog& m_log;
};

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
    FakeGeometry geometry;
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

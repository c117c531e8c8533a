/*
 * Shared setup for the drag command tests. DragFixture builds the fake application with an
 * "overlay" window and puts the region, session, network and control records into the managed
 * state. It then adds the drag commands to a real bridge, which the tests reach through call().
 * Tests read and replace the stored regions directly with stored() and store(), and poison()
 * breaks a record's lock to reach the failure paths.
 */
#pragma once

#include "bridge/access_table.hpp"
#include "bridge_test_support.hpp"
#include "drag/drag_commands.hpp"
#include "platform/fake/fake_application.hpp"
#include "platform/fake/fake_log.hpp"
#include "platform/fake/fake_overlay_menu.hpp"
#include "records/control.hpp"
#include "records/drag_regions.hpp"
#include "records/local_session.hpp"
#include "records/network_state.hpp"
#include "support/task_pool.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace pebblewick::testing {

// The drag commands on the real bridge, over the shared records they read and the fake
// platform's overlay window.
struct DragFixture {
    // The bridge is built on task_runtime, which is declared before it, so the pool exists first
    // and is destroyed after the bridge.
    DragFixture() : bridge(default_access_table(), task_runtime) {
        platform::WindowEntry entry;
        entry.label = "overlay";
        overlay = std::static_pointer_cast<fake::FakeWindow>(app.create_window(entry).value());
        // Clears what creating the window logged, so tests see only the entries from their own
        // calls.
        log.clear();
        static_cast<void>(state.manage(regions));
        static_cast<void>(state.manage(session));
        static_cast<void>(state.manage(network_record));
        // An aliasing pointer: it shares ownership of the whole ControlOwner while pointing at its
        // control, so the tray items the control refers to live as long as the managed record.
        static_cast<void>(
            state.manage(std::shared_ptr<overlay::Control>(control_owner, &control_owner->control)));
        regions->available.store(true);
        control.overlay_state.store(overlay::OverlayState::shown);
        // The commands are added only after the records are managed, the regions are marked
        // available and the overlay is shown.
        const auto added = drag::add_drag_commands(bridge.commands(), state, app, app.events());
        EXPECT_TRUE(added.ok());
    }

    [[nodiscard]] Answer call(std::string label, std::string name, std::string raw_args) {
        return testing::call(bridge, std::move(label), std::move(name), std::move(raw_args));
    }

    [[nodiscard]] std::vector<drag::DragRegion> stored() {
        auto list = regions->regions.lock();
        EXPECT_TRUE(list.ok());
        // A failed lock, as after poison(), records a non-fatal failure and yields an empty list,
        // so the test goes on.
        return list.ok() ? *list.value() : std::vector<drag::DragRegion>{};
    }

    void store(std::vector<drag::DragRegion> list) {
        auto held = regions->regions.lock();
        ASSERT_TRUE(held.ok());
        *held.value() = std::move(list);
    }

    // Control with the tray items it refers to.
    struct ControlOwner {
        // Members start in declaration order: this log comes before the items that take it by
        // reference, and the items come before control, which refers to them.
        fake::FakeLog items_log;
        fake::FakeCheckItem reduce_effects{items_log, "reduce-effects"};
        fake::FakeStatusItem status{items_log};
        fake::FakeCheckItem focus_toggle{items_log, "focus-toggle"};
        fake::FakeStatusItem invite_copy{items_log};
        overlay::Control control{{.focus_toggle = focus_toggle,
                                  .invite_copy = invite_copy,
                                  .reduce_effects = reduce_effects,
                                  .status = status}};
    };

    fake::FakeLog log;
    fake::FakeApplication app{log};
    std::shared_ptr<fake::FakeWindow> overlay;
    ManagedState state;
    std::shared_ptr<drag::DragRegions> regions = std::make_shared<drag::DragRegions>();
    std::shared_ptr<local_game::LocalSession> session = std::make_shared<local_game::LocalSession>();
    std::shared_ptr<network::NetworkState> network_record = std::make_shared<network::NetworkState>();
    std::shared_ptr<ControlOwner> control_owner = std::make_shared<ControlOwner>();
    overlay::Control& control = control_owner->control;
    Guarded<std::string>& network = network_record->text;
    TaskPool task_runtime{"task runtime", 1};
    TestBridge bridge;
};

// A holder that leaves by an exception poisons the lock, as a failed task would.
template <typename T> void poison(Guarded<T>& guarded) {
    // The guard is still held when the throw unwinds it. The catch swallows the exception, so only
    // the poisoned lock remains.
    try {
        auto held = guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
}

// Wraps text in double quotes with no escaping. For example, code("MAIN_ONLY") gives
// "\"MAIN_ONLY\"", the JSON form of a rejection answer, which holds only for text without quotes
// or backslashes.
inline std::string code(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace pebblewick::testing

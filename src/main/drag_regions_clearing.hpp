#pragma once

#include "drag/drag_regions.hpp"
#include "main/managed_state.hpp"
#include "network/drag_regions_view.hpp"

namespace pebblewick {

// The network relay's view of the drag regions: the registered DragRegions record.
class DragRegionsClearing final : public network::DragRegionsView {
  public:
    explicit DragRegionsClearing(const ManagedState& state) : m_state(state) {}

    void clear_drag_regions() override { drag::clear_drag_regions(m_state); }

  private:
    const ManagedState& m_state;
};

} // namespace pebblewick

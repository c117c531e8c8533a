#pragma once

namespace pebblewick::network {

// What the network relay needs of the overlay's drag regions.
class DragRegionsView {
  public:
    virtual ~DragRegionsView() = default;
    virtual void clear_drag_regions() = 0;
};

// Stand-in until the drag regions are built: they start as an empty list, so there is nothing
// to clear.
class EmptyDragRegionsStandIn final : public DragRegionsView {
  public:
    void clear_drag_regions() override {}
};

} // namespace pebblewick::network

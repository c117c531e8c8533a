#pragma once

#include "platform/clock.hpp"
#include "platform/drag_hook.hpp"
#include "records/drag_region.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pebblewick::drag {

// A region's id held without the heap, so that starting a drag never allocates.
class RegionId {
  public:
    // Bytes past the longest id a region may have are dropped; such an id matches no region.
    [[nodiscard]] static RegionId of(std::string_view id);
    [[nodiscard]] std::string_view view() const { return {m_bytes.data(), m_size}; }

    friend bool operator==(const RegionId& left, const RegionId& right) {
        return left.view() == right.view();
    }

  private:
    std::array<char, max_region_id_bytes> m_bytes{};
    std::size_t m_size = 0;
};

// The drag under way: the region the press hit, as it was then, and where the press was.
struct ActiveDrag {
    RegionId id;
    double scale = 1;
    std::int32_t press_x = 0;
    std::int32_t press_y = 0;

    friend bool operator==(const ActiveDrag&, const ActiveDrag&) = default;
};

// The drag thread's own record; no other thread sees it.
struct DragHookState {
    std::optional<ActiveDrag> drag;
    // When the last "move" or "end" was reported; the hook's start at first.
    platform::Clock::TimePoint last_move{};
    // The drag under way was cancelled: it stays silent until its release.
    bool cancelled = false;

    friend bool operator==(const DragHookState&, const DragHookState&) = default;
};

enum class DragPhase : std::uint8_t { start, move, end };

// What the overlay page is told, in its CSS pixels.
struct DragEvent {
    RegionId id;
    double dx = 0;
    double dy = 0;
    DragPhase phase = DragPhase::start;

    friend bool operator==(const DragEvent&, const DragEvent&) = default;
};

struct DragInputs {
    platform::PointerRecord pointer;
    // The stored regions, or null when another thread holds their lock or it is poisoned.
    const std::vector<DragRegion>* regions = nullptr;
    // Nothing stands against dragging: no play, no capture, no focus mode, no open chat editor,
    // and the overlay is wanted on screen.
    bool allowed = false;
    platform::Clock::TimePoint now{};
};

struct DragDecision {
    // The press or release reaches no other program.
    bool swallow = false;
    std::optional<DragEvent> event;
    DragHookState next;
};

// Moves closer together than this are reported once.
inline constexpr platform::Clock::Duration move_report_interval = std::chrono::milliseconds(16);

// What one pointer event means to the hook. Pure and free of allocation: the caller applies the
// result.
[[nodiscard]] DragDecision decide_drag(const DragHookState& hook, const DragInputs& inputs);

} // namespace pebblewick::drag

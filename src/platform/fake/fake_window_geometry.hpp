/*
 * Answers geometry reads by label for drag code under test, returning whatever scale, outer
 * position and inner size a test has set. Each read records "geometry <label> <read>" through
 * read, or fails instead when the log is set to fail that entry. Unlike FakeWindow's reads, the
 * label need not belong to any window.
 */
#pragma once

#include "drag/window_geometry.hpp"
#include "platform/fake/fake_log.hpp"

#include <string>
#include <string_view>

namespace pebblewick::fake {

// Records "geometry <label> <read>" and fails a read whose entry is set to fail.
class FakeWindowGeometry final : public drag::WindowGeometry {
  public:
    explicit FakeWindowGeometry(FakeLog& log) : m_log(log) {}

    // Public so that a test sets the answers; by default the scale is 1, the position is the
    // origin and the size is 1920 by 1080.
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
        // A failed read records nothing.
        if (m_log.should_fail(entry)) {
            return error(entry + " failed");
        }
        m_log.record(std::move(entry));
        return {};
    }

    FakeLog& m_log;
};

} // namespace pebblewick::fake

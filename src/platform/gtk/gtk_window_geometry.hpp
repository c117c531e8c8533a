#pragma once

#include "drag/window_geometry.hpp"
#include "platform/application.hpp"

namespace pebblewick::gtk {

// A window's geometry as GDK reports it, turned into physical pixels. Main thread only: every
// read fails elsewhere, and for a window that is not realized.
class GtkWindowGeometry final : public drag::WindowGeometry {
  public:
    explicit GtkWindowGeometry(platform::Application& app) : m_app(app) {}

    [[nodiscard]] Result<double> scale_factor(std::string_view label) override;
    [[nodiscard]] Result<platform::PhysicalPosition> outer_position(std::string_view label) override;
    [[nodiscard]] Result<platform::PhysicalSize> inner_size(std::string_view label) override;

  private:
    platform::Application& m_app;
};

} // namespace pebblewick::gtk

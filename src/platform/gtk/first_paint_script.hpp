#pragma once

namespace pebblewick::gtk {

// Posts once to the handler below when the page's first content (text, an image, a canvas) is on
// its way to the screen: two animation frames after its first contentful paint, since the
// compositor, which first builds its shaders, paces those frames. Injected at document start.
extern const char* const first_paint_script;
inline constexpr const char* first_paint_handler_name = "pebblewickFirstPaint";

} // namespace pebblewick::gtk

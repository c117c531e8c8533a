#include "platform/gtk/first_paint_script.hpp"

namespace pebblewick::gtk {

const char* const first_paint_script = R"js((() => {
  "use strict";
  const channel = window.webkit.messageHandlers.pebblewickFirstPaint;
  new PerformanceObserver((list, observer) => {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => channel.postMessage(null)));
  }).observe({ type: "paint", buffered: true });
})();)js";

} // namespace pebblewick::gtk

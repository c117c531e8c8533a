/*
 * The page script as one raw string: it posts "hidden" or "painted", whichever comes first, and
 * the `told` flag drops every later message, so the handler hears at most once.
 */
#include "platform/gtk/first_paint_script.hpp"

namespace pebblewick::gtk {

// `buffered: true` also delivers a paint that was recorded before the observer was created.
const char* const first_paint_script = R"js((() => {
  "use strict";
  const channel = window.webkit.messageHandlers.pebblewickFirstPaint;
  let told = false;
  const tell = (what) => {
    if (told) return;
    told = true;
    channel.postMessage(what);
  };
  // A page whose window is hidden or minimized paints nothing until it is shown again, and no one
  // is waiting to see it: the pages held back for it need not wait for that.
  const tellWhenHidden = () => {
    if (document.visibilityState === "hidden") tell("hidden");
  };
  document.addEventListener("visibilitychange", tellWhenHidden);
  tellWhenHidden();
  new PerformanceObserver((list, observer) => {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => tell("painted")));
  }).observe({ type: "paint", buffered: true });
})();)js";

} // namespace pebblewick::gtk

#pragma once

#include <string>

namespace pebblewick::gtk {

// The page side of the bridge, injected at document start into every page's top frame as a
// user script, so the page's content policy does not apply to it. It defines the frozen
// global window.__PEBBLEWICK_HOST__ with invoke, listen and deliver.
extern const char* const host_script;

// Marks the document where WebKit composites in software, so that a page's stylesheet can keep
// still what would otherwise recomposite the whole window on every frame.
extern const char* const software_compositing_script;

// Marks the document when the program traces (PEBBLEWICK_TRACE=1), so that the page writes its own
// marks to the console; the mark holds the wall clock's lead on the steady clock, in milliseconds,
// since a page can read only the wall clock and the marks are on the steady one.
[[nodiscard]] std::string trace_script(double wall_clock_lead_ms);

// Called by the host to deliver one event; `event` and `payload` (JSON text) arrive as
// arguments, never spliced into the script text.
extern const char* const deliver_function_body;

// The name of the reply-capable script message handler the host script posts to.
inline constexpr const char* message_handler_name = "pebblewick";

} // namespace pebblewick::gtk

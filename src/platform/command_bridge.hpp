#pragma once

#include "support/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pebblewick::platform {

// A page's call as it arrives: the label is the one of the view that sent the message, never
// something the page wrote; the text is the message exactly as sent, so that the bridge alone
// parses it and can refuse oversized or malformed input before anything recurses into it. The
// text may carry the device credential: the bridge zeroes it, and the platform any copy it made.
struct PageMessage {
    std::string label;
    std::string text;
    // The platform did not convert a message that could only be too large; `text` is empty.
    bool oversized = false;
};

// The largest message a page may send, in bytes of UTF-8. The biggest real one (a world snapshot
// of six players, 32 stones and 64 effects) is some tens of kilobytes.
inline constexpr std::size_t max_page_message_bytes = 1024 * 1024;

// Exactly one of resolve or reject is called, once, from any thread; the platform hands the
// answer to the page on the main thread. The texts are JSON (a reject carries a JSON string).
// An answer may be the device credential: the platform zeroes every copy it makes of the text,
// and the text itself, once the page has it.
class CommandReply {
  public:
    virtual ~CommandReply() = default;
    virtual void resolve(std::string json_value) = 0;
    virtual void reject(std::string json_value) = 0;
};

// Sends an event to one window label, or to every live window when no label is given.
// Callable from any thread; never blocks and never waits for the main thread; events sent
// from one thread arrive in that order; a label with no live window is a successful no-op.
// An event that cannot be handed on fails, so that a relay can answer its code.
class EventSink {
  public:
    virtual ~EventSink() = default;
    [[nodiscard]] virtual Result<void> emit(std::optional<std::string> label, std::string event,
                                            std::string payload_json) = 0;
};

} // namespace pebblewick::platform

#pragma once

#include "chat/chat.hpp"
#include "support/result.hpp"

namespace pebblewick::chat {

enum class ShowOutcome { shown, withdrawn };

// Builds the chat window on first use, places it above the point (fractions of the world) on the
// primary monitor, marks chat open, shows and focuses it and tells every window "chat-opened".
// Called off the main thread; the first failure ends it, leaving `is_open` as it stands.
// `withdrawn`: the window was not shown, because once marked open chat was no longer allowed (a
// close that ran before the mark found nothing to close; `is_open` stays set for the caller to
// close), or a close ran between the mark and the show.
[[nodiscard]] Result<ShowOutcome> show_chat_window(Chat& chat, double x, double y);

} // namespace pebblewick::chat

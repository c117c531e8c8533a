#include "app/stand_ins.hpp"

namespace pebblewick::stand_in {

void close_chat_never_opened() {}

void handle_chat_window_event_without_chat(platform::Window&, platform::WindowEvent&) {}

} // namespace pebblewick::stand_in

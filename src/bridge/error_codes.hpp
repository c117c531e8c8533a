/*
 * Declares the fixed set of failure texts a command can reject with. Each is an ErrorCode whose
 * text is checked by its consteval constructor, so a bad text fails the build. The `all` array
 * gathers every code into one list.
 */
#pragma once

#include <array>
#include <string_view>

namespace pebblewick {

// A command's failure as the page sees it. The constructor only runs at compile time, so a code
// can never be assembled from argument texts or error details at run time.
class ErrorCode {
  public:
    // Any call must be a constant expression; a string_view built at run time cannot reach it.
    consteval explicit ErrorCode(std::string_view text) : m_text(text) {
        // A throw reached during constant evaluation is not a constant expression, so this stops
        // compilation instead of throwing at run time.
        if (text.empty()) {
            throw "an error code is never empty";
        }
        // A check by character: "SAVE_FAILED" passes, while "Save_failed" or "SAVE-FAILED" stops
        // the build at the first bad character.
        for (const char c : text) {
            if (!((c >= 'A' && c <= 'Z') || c == '_')) {
                throw "an error code holds only capital letters and underscores";
            }
        }
    }

    // The page is sent this text as it stands; ReplyOnce::answer turns it into a JSON string.
    [[nodiscard]] constexpr std::string_view text() const { return m_text; }

    // The defaulted comparison compares the string_views by content, so two codes with the same
    // text are equal even if they come from different literals.
    friend constexpr bool operator==(ErrorCode, ErrorCode) = default;

  private:
    // Views the text it was built from, which for the constants below is a string literal of
    // static storage.
    std::string_view m_text;
};

} // namespace pebblewick

namespace pebblewick::error_codes {

// The host's 46 codes; a command fails with one of these and nothing else.

inline constexpr ErrorCode main_only{"MAIN_ONLY"};
// Each constant's text is its name in capitals, so save_failed reaches the page as "SAVE_FAILED".
inline constexpr ErrorCode overlay_only{"OVERLAY_ONLY"};
inline constexpr ErrorCode chat_only{"CHAT_ONLY"};
inline constexpr ErrorCode exit_request_failed{"EXIT_REQUEST_FAILED"};
inline constexpr ErrorCode invalid_local_input{"INVALID_LOCAL_INPUT"};
inline constexpr ErrorCode play_unavailable{"PLAY_UNAVAILABLE"};
inline constexpr ErrorCode main_not_focused{"MAIN_NOT_FOCUSED"};
inline constexpr ErrorCode overlay_not_ready{"OVERLAY_NOT_READY"};
inline constexpr ErrorCode local_focus_failed{"LOCAL_FOCUS_FAILED"};
inline constexpr ErrorCode local_event_failed{"LOCAL_EVENT_FAILED"};
inline constexpr ErrorCode overlay_hide_failed{"OVERLAY_HIDE_FAILED"};
inline constexpr ErrorCode work_only{"WORK_ONLY"};
inline constexpr ErrorCode own_character_only{"OWN_CHARACTER_ONLY"};
inline constexpr ErrorCode invalid_position{"INVALID_POSITION"};
inline constexpr ErrorCode drag_event_failed{"DRAG_EVENT_FAILED"};
inline constexpr ErrorCode drag_unavailable{"DRAG_UNAVAILABLE"};
inline constexpr ErrorCode drag_geometry_failed{"DRAG_GEOMETRY_FAILED"};
inline constexpr ErrorCode invalid_drag_regions{"INVALID_DRAG_REGIONS"};
inline constexpr ErrorCode drag_state_failed{"DRAG_STATE_FAILED"};
inline constexpr ErrorCode controls_unavailable{"CONTROLS_UNAVAILABLE"};
inline constexpr ErrorCode controls_loading{"CONTROLS_LOADING"};
inline constexpr ErrorCode playing{"PLAYING"};
inline constexpr ErrorCode save_failed{"SAVE_FAILED"};
inline constexpr ErrorCode invalid_controls{"INVALID_CONTROLS"};
inline constexpr ErrorCode invalid_key{"INVALID_KEY"};
inline constexpr ErrorCode duplicate_key{"DUPLICATE_KEY"};
inline constexpr ErrorCode invalid_shortcut{"INVALID_SHORTCUT"};
inline constexpr ErrorCode shortcut_in_use{"SHORTCUT_IN_USE"};
inline constexpr ErrorCode main_unavailable{"MAIN_UNAVAILABLE"};
inline constexpr ErrorCode chat_unavailable{"CHAT_UNAVAILABLE"};
inline constexpr ErrorCode chat_open_failed{"CHAT_OPEN_FAILED"};
inline constexpr ErrorCode chat_closed{"CHAT_CLOSED"};
inline constexpr ErrorCode invalid_chat{"INVALID_CHAT"};
inline constexpr ErrorCode chat_event_failed{"CHAT_EVENT_FAILED"};
inline constexpr ErrorCode invalid_credential{"INVALID_CREDENTIAL"};
inline constexpr ErrorCode credential_path_failed{"CREDENTIAL_PATH_FAILED"};
inline constexpr ErrorCode credential_read_failed{"CREDENTIAL_READ_FAILED"};
inline constexpr ErrorCode credential_write_failed{"CREDENTIAL_WRITE_FAILED"};
inline constexpr ErrorCode credential_protection_failed{"CREDENTIAL_PROTECTION_FAILED"};
inline constexpr ErrorCode invalid_network_state{"INVALID_NETWORK_STATE"};
inline constexpr ErrorCode network_state_failed{"NETWORK_STATE_FAILED"};
inline constexpr ErrorCode network_event_failed{"NETWORK_EVENT_FAILED"};
inline constexpr ErrorCode monitor_failed{"MONITOR_FAILED"};
inline constexpr ErrorCode invite_state_failed{"INVITE_STATE_FAILED"};
inline constexpr ErrorCode invalid_invite{"INVALID_INVITE"};
inline constexpr ErrorCode focus_change_failed{"FOCUS_CHANGE_FAILED"};

// The array size is deduced from the list, 46 here, holding each code declared above once and in
// the same order; a new code is in it only if it is added here as well.
inline constexpr std::array all{
    main_only,
    overlay_only,
    chat_only,
    exit_request_failed,
    invalid_local_input,
    play_unavailable,
    main_not_focused,
    overlay_not_ready,
    local_focus_failed,
    local_event_failed,
    overlay_hide_failed,
    work_only,
    own_character_only,
    invalid_position,
    drag_event_failed,
    drag_unavailable,
    drag_geometry_failed,
    invalid_drag_regions,
    drag_state_failed,
    controls_unavailable,
    controls_loading,
    playing,
    save_failed,
    invalid_controls,
    invalid_key,
    duplicate_key,
    invalid_shortcut,
    shortcut_in_use,
    main_unavailable,
    chat_unavailable,
    chat_open_failed,
    chat_closed,
    invalid_chat,
    chat_event_failed,
    invalid_credential,
    credential_path_failed,
    credential_read_failed,
    credential_write_failed,
    credential_protection_failed,
    invalid_network_state,
    network_state_failed,
    network_event_failed,
    monitor_failed,
    invite_state_failed,
    invalid_invite,
    focus_change_failed,
};

} // namespace pebblewick::error_codes

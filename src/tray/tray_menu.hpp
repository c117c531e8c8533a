#pragma once

#include "platform/tray.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace pebblewick::tray {

inline constexpr std::string_view icon_id = "pebblewick";
inline constexpr std::string_view tooltip = "Pebblewick";

namespace item_id {
inline constexpr std::string_view home_open = "home-open";
inline constexpr std::string_view invite_copy = "invite-copy";
inline constexpr std::string_view focus_toggle = "focus-toggle";
inline constexpr std::string_view local_play = "local-play";
inline constexpr std::string_view overlay_show = "overlay-show";
inline constexpr std::string_view overlay_hide = "overlay-hide";
inline constexpr std::string_view reduce_effects = "reduce-effects";
inline constexpr std::string_view app_exit = "app-exit";
} // namespace item_id

inline constexpr std::string_view invite_copy_failed_status = "링크 복사 실패 — 홈에서 다시 시도";

struct MenuRow {
    // Empty for the status line: the desktop gives it an id that no handler matches.
    std::string_view id;
    platform::TrayItemKind kind;
    std::string_view label;
    bool enabled;
    bool checked;
};

// The menu at start, in menu order.
inline constexpr std::array<MenuRow, 9> menu_rows{{
    {"", platform::TrayItemKind::text, "오버레이: 준비 중", false, false},
    {item_id::home_open, platform::TrayItemKind::text, "홈 열기", true, false},
    {item_id::invite_copy, platform::TrayItemKind::text, "링크 복사", false, false},
    {item_id::focus_toggle, platform::TrayItemKind::check, "집중 모드", true, false},
    {item_id::local_play, platform::TrayItemKind::text, "플레이 시작", true, false},
    {item_id::overlay_show, platform::TrayItemKind::text, "오버레이 표시", true, false},
    {item_id::overlay_hide, platform::TrayItemKind::text, "오버레이 숨김", true, false},
    {item_id::reduce_effects, platform::TrayItemKind::check, "효과 감소", true, true},
    {item_id::app_exit, platform::TrayItemKind::text, "종료", true, false},
}};

// Where each row sits in `menu_rows`, in the order the items are created.
inline constexpr std::array<std::size_t, 9> creation_order{0, 1, 2, 3, 5, 6, 8, 4, 7};

// Positions in `menu_rows` of the items that Control keeps.
inline constexpr std::size_t status_row = 0;
inline constexpr std::size_t invite_copy_row = 2;
inline constexpr std::size_t focus_toggle_row = 3;
inline constexpr std::size_t reduce_effects_row = 7;

} // namespace pebblewick::tray

#pragma once

#include <string_view>

namespace pebblewick::overlay::status {

inline constexpr std::string_view preparing = "오버레이: 준비 중";
inline constexpr std::string_view showing = "오버레이: 표시 중";
inline constexpr std::string_view hidden = "오버레이: 숨김";
inline constexpr std::string_view stopped = "오버레이: 중지됨 — 표시로 재시도";

} // namespace pebblewick::overlay::status

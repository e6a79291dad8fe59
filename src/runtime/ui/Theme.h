#pragma once

#include <algorithm>

#include "runtime/Math.h"

// The interface's colours and touch sizes, in one place so that every widget agrees.
namespace runtime::theme {
inline constexpr Color TEXT{0.98f, 0.97f, 0.93f, 1};
inline constexpr Color TEXT_DARK{0.13f, 0.12f, 0.11f, 1};
inline constexpr Color PANEL{0.10f, 0.16f, 0.14f, 0.94f};
inline constexpr Color BUTTON{0.93f, 0.72f, 0.26f, 1};
inline constexpr Color ACCENT{0.93f, 0.72f, 0.26f, 1};
inline constexpr Color TRACK{0.25f, 0.30f, 0.28f, 1};
inline constexpr Color HANDLE{0.98f, 0.97f, 0.93f, 1};
inline constexpr Color FIELD{0.98f, 0.97f, 0.93f, 1};

// Density-independent pixels: dp = px * 160 / dpi. A window has no density of its own, so it is
// taken for a phone whose short side is a common phone's: 1080 px at 420 dpi, about 411 dp.
inline constexpr float PHONE_SHORT_SIDE_DP = 1080.0f * 160.0f / 420.0f;
inline float PixelsPerDp(Vec2 window) {
  const float shortSide = std::min(window.x, window.y);
  return shortSide > 0 ? shortSide / PHONE_SHORT_SIDE_DP : 1.0f;
}
// A window taller than wide is held like a phone, and is touched with fingers.
inline bool IsUpright(Vec2 window) { return window.y > window.x; }
// What a finger needs there: buttons at least this tall, slider knobs at least this wide.
inline constexpr float MIN_BUTTON_DP = 48;
inline constexpr float MIN_KNOB_DP = 32;
// Body text that reads at arm's length.
inline constexpr float MIN_BODY_TEXT_DP = 15;
}  // namespace runtime::theme

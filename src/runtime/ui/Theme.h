#pragma once

#include "runtime/Math.h"

// The interface's colours, in one place so that every widget agrees.
namespace runtime::theme {
inline constexpr Color TEXT{0.98f, 0.97f, 0.93f, 1};
inline constexpr Color TEXT_DARK{0.13f, 0.12f, 0.11f, 1};
inline constexpr Color PANEL{0.10f, 0.16f, 0.14f, 0.94f};
inline constexpr Color BUTTON{0.93f, 0.72f, 0.26f, 1};
inline constexpr Color ACCENT{0.93f, 0.72f, 0.26f, 1};
inline constexpr Color TRACK{0.25f, 0.30f, 0.28f, 1};
inline constexpr Color HANDLE{0.98f, 0.97f, 0.93f, 1};
inline constexpr Color FIELD{0.98f, 0.97f, 0.93f, 1};
}  // namespace runtime::theme

#pragma once

// The screens by number, as the game opens them.
namespace screens {
inline constexpr int MAIN_MENU = 0;
inline constexpr int GAME = 1;
inline constexpr int CONFIGURATION = 2;
inline constexpr int STATISTICS = 3;
inline constexpr int SETTINGS = 4;
inline constexpr int RULES = 5;
inline constexpr int GALLERY = 90;  // every widget of the interface, to look at
}  // namespace screens

#pragma once

#include <filesystem>

// Where the game's resources are, given the folder that holds the program: an assets folder
// beside it (a build tree, or an unpacked archive), else the installed share/cardgame/assets.
// When neither exists the folder beside the program is named, so the log says where it looked.
std::filesystem::path AssetsFolder(const std::filesystem::path& programFolder);

#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace runtime {

// PNG pictures through libpng, which the font renderer loads anyway; a general image library
// would bring a dozen more (TIFF, JPEG, WebP and their compressors) to every start.

// The picture as 32-bit pixels with alpha (SDL_PIXELFORMAT_BGRA32); null with the reason.
SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error);
// Writes a surface of any format; false with the reason.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace runtime

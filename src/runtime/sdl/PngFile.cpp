/*
 * Moves pictures between PNG files and SDL surfaces with libpng's simplified png_image interface.
 * Both functions set error only on failure, and the caller owns the surface that LoadPng returns.
 */
#include "runtime/sdl/PngFile.h"

#include <png.h>

namespace runtime {

SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
    error = file.string() + ": " + image.message;
    return nullptr;
  }
  // Set between the two read calls: the first has filled in the size, the second converts whatever
  // the file holds to this byte order.
  image.format = PNG_FORMAT_BGRA;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height),
                                                        32, SDL_PIXELFORMAT_BGRA32);
  if (!surface) {
    // Needed only on this path, since libpng frees its state itself when either read call fails or
    // the second finishes.
    png_image_free(&image);
    error = std::string("no memory for ") + file.string() + ": " + SDL_GetError();
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    error = file.string() + ": " + image.message;
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
  // A converted copy, freed below whether or not the write succeeds; the caller's surface stays as
  // it was.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgba->w);
  image.height = static_cast<png_uint_32>(rgba->h);
  image.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_file(&image, file.string().c_str(), 0, rgba->pixels, rgba->pitch, nullptr) != 0;
  if (!written) error = "cannot write " + file.string() + ": " + image.message;
  SDL_FreeSurface(rgba);
  return written;
}

}  // namespace runtime

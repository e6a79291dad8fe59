// Draws the game's interface pictures into an assets folder.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path root = argv[1];

  // The large textures go first so they do not finish last on their own.
  std::vector<artgen::Picture> pictures;
  artgen::AddBackgrounds(pictures);
  artgen::AddRibbons(pictures);
  artgen::AddButtons(pictures);
  artgen::AddIcons(pictures);
  artgen::AddAppIcons(pictures);

  for (const artgen::Picture& picture : pictures) {
    std::error_code ec;
    const std::filesystem::path dir = (root / picture.path).parent_path();
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
      return 1;
    }
  }

  // Loaded once up front, so the workers never race to initialise the PNG writer.
  IMG_Init(IMG_INIT_PNG);

  // PNG compression dominates, and each picture stands alone: draw and save them side by side.
  std::atomic<size_t> next{0};
  std::mutex errorsLock;
  std::vector<std::string> errors;
  auto work = [&] {
    for (size_t i = next++; i < pictures.size(); i = next++) {
      const std::string file = (root / (pictures[i].path + ".png")).string();
      const std::string error = artgen::SavePng(pictures[i].draw(), file);
      if (!error.empty()) {
        std::lock_guard<std::mutex> lock(errorsLock);
        errors.push_back("cannot write " + file + ": " + error);
      }
    }
  };
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  IMG_Quit();

  std::sort(errors.begin(), errors.end());
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!errors.empty()) return 1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu pictures in %s (%.0f ms)\n", pictures.size(), root.string().c_str(), ms);
  return 0;
}

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Raster.h"

namespace artgen {

// One picture: where it goes under the assets folder (without the extension), and how to draw it.
// Pictures are drawn independently, so they can be drawn side by side.
struct Picture {
  std::string path;
  std::function<Image()> draw;
};

void AddButtons(std::vector<Picture>& out);
void AddRibbons(std::vector<Picture>& out);
void AddBackgrounds(std::vector<Picture>& out);
void AddIcons(std::vector<Picture>& out);
void AddAppIcons(std::vector<Picture>& out);

}  // namespace artgen

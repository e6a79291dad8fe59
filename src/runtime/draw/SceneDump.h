#pragma once

#include <string>

namespace runtime {

class World;

// Every object of the scene as one line of JSON: the screen, the window's size, and per object its
// name, parent, path, active flags, whether it is drawn, layer, world position, depth, scale,
// rectangle in window pixels (null without one) and label text (null without a label).
// outputScale: output pixels per window pixel.
std::string DumpScene(World& world, float outputScale = 1);

}  // namespace runtime

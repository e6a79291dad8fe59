#pragma once

#include <array>
#include <vector>

#include "runtime/Math.h"
#include "runtime/draw/Canvas.h"

namespace runtime {

class World;
class GameObject;
class Drawable;

// Where an object's rectangle lands on the output, and at what scale.
struct Placement {
  std::array<Vec2, 4> corners;  // output pixels, y down: bottom left, top left, top right, bottom right
  float pixelsPerUnit = 1;
};

// Draws a world's drawables: world objects through the main camera, then overlay objects over
// them; larger depths first, then in order of making.
class SceneDrawer {
 public:
  // outputScale: output pixels per window pixel (above 1 on high-density screens).
  void Draw(World& world, Canvas& canvas, float outputScale);
  // How many drawables the last Draw drew.
  size_t Drawn() const { return drawn_; }

  static Placement Place(const World& world, const GameObject& object, Vec2 outputSize, float outputScale);
  // Drawn at all: active, not transparent, of some size, and within the output.
  static bool IsVisible(const World& world, const GameObject& object, Vec2 outputSize, float outputScale);

 private:
  struct Item {
    Drawable* drawable;
    bool overlay;
    float depth;
    uint64_t serial;
  };
  std::vector<Item> items_;
  size_t drawn_ = 0;
};

}  // namespace runtime

#pragma once

#include <array>
#include <optional>
#include <unordered_map>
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
  // With a background colour, the output is first filled with it, unless the first thing drawn is
  // an opaque picture over all of it (the table), which hides it anyway.
  void Draw(World& world, Canvas& canvas, float outputScale, std::optional<Color> background = std::nullopt);
  // How many drawables the last Draw drew.
  size_t Drawn() const { return drawn_; }
  // On a canvas that keeps its pixels, a frame draws again only the boxes where something changed
  // since the last one; the next frame after this draws everything.
  void Invalidate() { valid_ = false; }
  // Output pixels the last Draw drew again (all of them for a whole frame).
  double DrawnArea() const { return drawnArea_; }

  static Placement Place(const World& world, const GameObject& object, Vec2 outputSize, float outputScale);
  // Drawn at all: active, not transparent, of some size, and within the output.
  static bool IsVisible(const World& world, const GameObject& object, Vec2 outputSize, float outputScale);
  // How many times its size at rest an object is drawn at while its own or a parent's scale
  // animates; (1, 1) at rest.
  static Vec2 PassingScale(const GameObject& object);

 private:
  struct Item {
    Drawable* drawable;
    bool overlay;
    float depth;
    uint64_t serial;
  };
  struct Seen {
    uint64_t key = 0;
    Rect box;  // what it painted, in output pixels
    uint64_t pass = 0;  // the last Draw that saw it
  };
  bool CoveredByFirst(const World& world, Canvas& canvas, Vec2 output, float outputScale) const;
  void DrawItem(World& world, Canvas& canvas, const Item& item, Vec2 output, float outputScale);
  std::vector<Item> items_;
  size_t drawn_ = 0;
  double drawnArea_ = 0;
  bool valid_ = false;
  Vec2 lastOutput_;
  std::unordered_map<const Drawable*, Seen> seen_;
  uint64_t pass_ = 0;
  // Kept from frame to frame so that a frame allocates nothing once they have grown.
  std::vector<Rect> boxes_, dirty_, parts_;
};

}  // namespace runtime

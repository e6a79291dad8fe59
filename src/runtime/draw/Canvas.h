#pragma once

#include <array>
#include <functional>
#include <string>

#include "runtime/Math.h"
#include "runtime/draw/TextLayout.h"

namespace runtime {

// Where drawing goes: the window's renderer, or an offscreen one. Positions are output pixels with
// the origin at the top left.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual Vec2 OutputSize() const = 0;
  // A quadrilateral given by its four corners (bottom left, top left, top right, bottom right) in
  // output pixels: a plain rounded rectangle, or a packaged picture stretched over it.
  virtual void FillRoundedQuad(const std::array<Vec2, 4>& corners, float radius, Color color) = 0;
  virtual void DrawPicture(const std::string& path, const std::array<Vec2, 4>& corners, Color tint) = 0;
  // A picture's size in pixels; (0, 0) when there is no such picture.
  virtual Vec2 PictureSize(const std::string& path) = 0;
  // True for a picture without transparent pixels.
  virtual bool PictureOpaque(const std::string&) { return false; }
  // Fills the whole output with one colour.
  virtual void Clear(Color) {}
  // Fills a box of output pixels with one opaque colour (drawing only a part of the window again).
  virtual void ClearBox(const Rect&, Color color) { Clear(color); }
  // True when what was drawn stays in the output from one frame to the next (a software renderer
  // drawing into the window's own pixels), so that a frame may draw only what changed.
  virtual bool KeepsPixels() const { return false; }
  // Limits all drawing to a box until called with none; SetClip then cuts within it.
  virtual void SetFrameClip(const Rect*) {}
  // Text laid out at pixel sizes, placed with its layout box's top left at origin, turned by degrees.
  virtual void DrawText(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold) = 0;
  // Text laid out at its size at rest, drawn scale times that size (a scaling animation runs).
  virtual void DrawTextScaled(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold, Vec2 scale) {
    (void)scale;
    DrawText(layout, origin, color, degrees, bold);
  }
  virtual FontMetrics& Metrics(bool bold) = 0;
  // A picture painted once and kept under a key: paint draws it (with this canvas's operations, in
  // a box of the given pixel size with the origin at its top left) the first time the key is seen
  // at that size; later frames copy it. For things made of many parts that rarely change.
  // opaque, in fractions of the picture, is a box the painting fills without transparency: there
  // the picture may be copied instead of blended.
  virtual void DrawCached(const std::string& key, const std::array<Vec2, 4>& corners,
                          const std::function<void(Canvas&, Vec2 size)>& paint, Rect opaque = {}) = 0;
  // Limits drawing to an axis-aligned box of output pixels until ClearClip.
  virtual void SetClip(const Rect& box) = 0;
  virtual void ClearClip() = 0;

  // While an object's scale animates, what it draws is this many times the size it has at rest: a
  // canvas then stretches the pictures made at the rest size instead of making new ones for every
  // passing size (a dialog's grow-in would otherwise open a font and paint a panel per frame).
  void SetPassingScale(Vec2 scale) { passingScale_ = scale; }
  Vec2 PassingScale() const { return passingScale_; }
  bool Passing() const { return passingScale_.x != 1 || passingScale_.y != 1; }

 private:
  Vec2 passingScale_{1, 1};
};

}  // namespace runtime

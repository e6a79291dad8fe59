#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/draw/Canvas.h"
#include "runtime/draw/TextLayout.h"

namespace runtime {

// Something drawn at its object's rectangle. The scene draws overlay objects over world objects,
// larger depths first, then in order of making; an object is drawn when it is active in the
// hierarchy, its opacity is above zero and its rectangle has a size.
class Drawable : public Component {
 public:
  Color color;  // tint; its alpha multiplies the object's opacity
  // When set, drawing is cut to that object's rectangle (a window a strip of digits rolls behind).
  GameObject* clipTo = nullptr;

  // The rectangle's corners in output pixels, worked out by the scene for this frame.
  virtual void Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float pixelsPerUnit, float alpha) = 0;
  // A value that changes whenever what Draw paints would change, its placement aside: a frame
  // draws again only the parts of the window where it changed. By default any change reported on
  // the object or below it counts (a drawable may show its children's state).
  virtual uint64_t Appearance() const;
  Drawable* AsDrawable() final { return this; }
};

// A packaged picture (by resource path, e.g. "Sprites/Buttons/@1x/play_Hover") or, without one,
// a plain rounded rectangle.
class SpriteRenderer : public Drawable {
 public:
  std::string picture;
  float cornerRadius = 0;  // in the object's units, for the plain rectangle

  void Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float pixelsPerUnit, float alpha) override;
  uint64_t Appearance() const override;
};

// A text label. The text is UTF-8, may carry the size markup, is wrapped within the rectangle's
// width when wrap is set, and is aligned within the rectangle.
class TextLabel : public Drawable {
 public:
  float fontSize = 24;  // in the object's units
  HAlign align = HAlign::Center;
  VAlign verticalAlign = VAlign::Middle;
  bool wrap = true;
  bool bold = false;
  // Text beyond the rectangle is cut off; with scrollOffset (in the label's units) the text moves up
  // within the rectangle, so a long text can be scrolled through a frame.
  bool clip = false;
  float scrollOffset = 0;
  // Text that would not fit the rectangle is drawn smaller, down to half its size (button captions
  // in long languages).
  bool shrinkToFit = false;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // The laid-out height in the label's units, from the last draw (0 before it).
  float LaidOutHeight() const { return laidOutHeight_; }
  // Counts every change of the text, so a cache can tell when to lay it out again.
  uint64_t Revision() const { return revision_; }
  // How often the text has been drawn, and the smallest letter size of the last drawing in output
  // pixels, after any shrinking to fit: what a reader gets, whatever fontSize asked for.
  uint64_t DrawCount() const { return drawCount_; }
  float DrawnLetterSize() const { return drawnLetterSize_; }

  void Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float pixelsPerUnit, float alpha) override;
  uint64_t Appearance() const override;

 private:
  std::string text_;
  uint64_t revision_ = 0;
  float laidOutHeight_ = 0;
  uint64_t drawCount_ = 0;
  float drawnLetterSize_ = 0;
  // The last layout, kept while the text, size and width stay the same.
  struct Cached {
    uint64_t revision;
    float pixelSize;
    float width;
    TextLayout layout;
  };
  std::optional<Cached> cached_;
};

}  // namespace runtime

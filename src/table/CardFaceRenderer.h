#pragma once

#include <string>

#include "runtime/draw/Drawables.h"

class CardController2;

// Draws a card view as one picture: the face (paper, coloured field, value labels and group marks)
// or the back, painted once per look and size and then copied. The view's own labels and field
// keep what the face shows; this only turns them into pixels.
class CardFaceRenderer : public runtime::Drawable {
 public:
  void Draw(runtime::Canvas& canvas, const std::array<runtime::Vec2, 4>& corners, float pixelsPerUnit, float alpha) override;

 protected:
  void Awake() override;

 private:
  CardController2* view_ = nullptr;
};

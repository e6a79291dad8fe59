#pragma once

#include <string>

#include "runtime/draw/Drawables.h"

class CardController2;

// Draws a card view as one picture: the face (paper, coloured field, value labels and group marks)
// or the back, painted once per look and size and then copied. The view's own labels and field
// keep what the face shows; this only turns them into pixels.
class CardFaceRenderer : public runtime::Drawable {
 public:
  // The value in the middle of a face: its type size as a share of the card's width, and the drawn
  // height of the digits of the game's bold face as a share of the type size.
  static constexpr float VALUE_SIZE_SHARE = 0.965f * 0.56f;
  static constexpr float DIGIT_HEIGHT_SHARE = 0.729f;
  // How tall the middle value's digits are drawn on a card so many pixels wide.
  static constexpr float NumeralPixels(float cardWidth) { return cardWidth * VALUE_SIZE_SHARE * DIGIT_HEIGHT_SHARE; }

  void Draw(runtime::Canvas& canvas, const std::array<runtime::Vec2, 4>& corners, float pixelsPerUnit, float alpha) override;

 protected:
  void Awake() override;

 private:
  CardController2* view_ = nullptr;
};

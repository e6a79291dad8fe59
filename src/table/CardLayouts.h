#pragma once

#include <vector>

#include "runtime/Component.h"
#include "runtime/Tween.h"

class CardController2;

// Places a pile's card views in its rectangle (the rectangle of its own object) and returns one
// sequence in which all their moves start together.
class ILayout : public runtime::Component {
 public:
  virtual runtime::SequencePtr DoLayout(const std::vector<CardController2*>& cardObjects, bool animate) = 0;
};

// A row, for hands: at least five slots, so up to five cards keep their spacing.
class HorizontalCardLayout : public ILayout {
 public:
  runtime::SequencePtr DoLayout(const std::vector<CardController2*>& cardObjects, bool animate) override;
};

// A stack: only the three top cards step away from the one below; cards under the four top ones
// wait hidden at the base.
class VerticalCardLayout : public ILayout {
 public:
  float stepY = 0.2f;  // offset between visible cards, as a fraction of a card's height
  runtime::SequencePtr DoLayout(const std::vector<CardController2*>& cardObjects, bool animate) override;
};

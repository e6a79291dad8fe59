/*
 * Turns a pile's ordered views into target places and scales and gathers their moves in a
 * sequence, which is returned even for an empty pile. Views are detached from their parents first,
 * since places are computed in world coordinates, and z falls with the index so that later cards
 * lie in front.
 */
#include "table/CardLayouts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/GameObject.h"
#include "table/CardController2.h"

using namespace runtime;

SequencePtr HorizontalCardLayout::DoLayout(const std::vector<CardController2*>& cardObjects, bool) {
  SequencePtr seq = NewSequence(GetWorld());
  if (cardObjects.empty()) return seq;
  const GameObject& rect = Object();
  const auto corners = rect.WorldCorners();
  const float width = corners[2].x - corners[0].x;
  const float left = corners[0].x;
  const float y = rect.Position().y;
  const auto n = static_cast<float>(cardObjects.size());
  // At width 10, three cards get slots of 2, filled from the left, while eight get 1.25 each.
  const float slot = width / std::max(5.0f, n);
  for (size_t i = 0; i < cardObjects.size(); ++i) {
    CardController2* view = cardObjects[i];
    view->Object().SetParent(nullptr);
    view->ScaleToFitInto(rect);
    const Vec3 place{left + slot * 0.5f + slot * static_cast<float>(i), y, -10.0f - static_cast<float>(i)};
    seq->Insert(0, view->AnimateMoveTo(place, view->ComputeScaleToFit(rect)));
  }
  return seq;
}

SequencePtr VerticalCardLayout::DoLayout(const std::vector<CardController2*>& cardObjects, bool) {
  const GameObject& rect = Object();
  if (!rect.HasRect()) throw std::runtime_error("No layout rectangle found for " + rect.Path());
  SequencePtr seq = NewSequence(GetWorld());
  float offset = 0;
  const Vec3 pivot = rect.Position();
  const size_t n = cardObjects.size();
  for (size_t i = 0; i < n; ++i) {
    CardController2* view = cardObjects[i];
    view->Object().SetParent(nullptr);
    const Vec3 s = view->ComputeScaleToFit(rect);
    // The step follows the card's height at the size it is going to, not the size it flies from.
    if (i != 0 && n - i <= 3) offset += CARD_HEIGHT * std::fabs(s.y) * stepY;
    const Vec3 place{pivot.x, pivot.y + offset, -1.0f - static_cast<float>(i)};
    // With six cards at scale 1 and the default step, indexes 0 and 1 are put at the base without
    // a tween and switched off, 2 moves to the base, and 3 to 5 go to offsets 0.28, 0.56 and 0.84.
    if (n - i >= 5) {
      view->Object().SetPosition(place);
      view->Object().SetLocalScale(s);
      view->Object().SetActive(false);
    } else {
      seq->Insert(0, view->AnimateMoveTo(place, s));
    }
  }
  return seq;
}

#include "table/PileController.h"

#include <algorithm>
#include <array>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/CardLayouts.h"
#include "table/TableInput.h"

using namespace runtime;

namespace {
// The light around a pile that would take the selected card, and around a suggested one.
constexpr Color TARGET_LIGHT{1.0f, 0.86f, 0.30f, 0.85f};
constexpr Color HINT_LIGHT{0.45f, 0.95f, 1.0f, 0.9f};
// A stock count that has just changed.
constexpr Color COUNT_FLASH{1.0f, 0.86f, 0.35f, 1};
constexpr float COUNT_SWELL = 1.45f;
// How far the light reaches beyond the pile, as a share of the pile's width.
// Small enough that the lights of neighbouring piles keep a strip of felt between them.
constexpr float LIGHT_MARGIN = 0.07f;

// A glowing frame with a faint fill: around the pile's cards, or over an empty pile's place.
class PileLight : public Drawable {
 public:
  Color color;
  void Draw(Canvas& canvas, const std::array<Vec2, 4>& corners, float, float alpha) override {
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    // The frame is a tenth of the shorter side thick.
    const float w = x1 - x0, h = y1 - y0, t = 0.1f * std::min(w, h);
    auto box = [](float x, float y, float bw, float bh) {
      return std::array<Vec2, 4>{Vec2{x, y + bh}, Vec2{x, y}, Vec2{x + bw, y}, Vec2{x + bw, y + bh}};
    };
    const Color rim{color.r, color.g, color.b, color.a * alpha};
    canvas.FillRoundedQuad(corners, 2 * t, {color.r, color.g, color.b, color.a * alpha * 0.22f});
    canvas.FillRoundedQuad(box(x0, y0, w, t), t / 2, rim);
    canvas.FillRoundedQuad(box(x0, y1 - t, w, t), t / 2, rim);
    // The side bars start and end one thickness in, so the translucent bars do not overlap at the
    // corners and look darker there.
    canvas.FillRoundedQuad(box(x0, y0 + t, t, h - 2 * t), t / 2, rim);
    canvas.FillRoundedQuad(box(x1 - t, y0 + t, t, h - 2 * t), t / 2, rim);
  }
};
}  // namespace

void PileController::Awake() { layout_ = Object().GetComponent<ILayout>(); }

void PileController::Update() {
  ShowCount();
  UpdateLight();
}

// A count that changes swells for a moment and flashes, so the eye catches it; the first one
// shown is simply there.
void PileController::ShowCount() {
  if (!labelCardCounter) return;
  const int count = static_cast<int>(cards.size());
  if (count == shownCount_) return;
  labelCardCounter->SetText(std::to_string(count));
  const bool first = shownCount_ < 0;
  shownCount_ = count;
  if (first) return;
  GameObject& o = labelCardCounter->Object();
  TextLabel* label = labelCardCounter;
  if (countPulse_) countPulse_->Kill(true);  // gives the label its settled colour back
  const Color settled = label->color;
  label->color = COUNT_FLASH;
  countPulse_ = NewSequence(GetWorld());
  countPulse_->SetLink(o);
  countPulse_->Append(ScaleTo(o, {COUNT_SWELL, COUNT_SWELL, 1}, 0.12f));
  countPulse_->Append(ScaleTo(o, {1, 1, 1}, 0.3f));
  countPulse_->AppendCallback([label, settled] { label->color = settled; });
  GetWorld().MarkChanged();
}

CardController2* PileController::Selected() const { return input ? input->Selection().selectedCard : nullptr; }

bool PileController::WouldTakeSelected() const {
  const CardController2* v = Selected();
  return v && v->card && CanDropCardHere(v) && input->WouldTake(v->card, *this);
}

void PileController::SetHinted(bool on) {
  hinted_ = on;
  UpdateLight();
}

void PileController::UpdateLight() {
  const bool target = WouldTakeSelected();
  const bool lit = target || hinted_;
  // Only a pile that stays dark can stop here: a lit one goes on, to follow changes of its size or
  // colour.
  if (lit == lit_ && !lit) return;
  if (!light_) {
    // The light object is made the first time it is needed, then switched on and off.
    if (!lit) return;
    // Behind the pile's cards, so it shows as a glowing rim around them.
    light_ = &GetWorld().CreateObject("light", &Object());
    light_->SetLocalPosition({0, 0, 2});
    light_->AddComponent<PileLight>();
  }
  const float w = Object().RectWidth(), h = Object().RectHeight();
  // A pile of 1 by 1.4 gets a margin of 0.14 and so a light of 1.28 by 1.68.
  const float m = LIGHT_MARGIN * std::min(w, h);
  if (light_->RectWidth() != w + 2 * m || light_->RectHeight() != h + 2 * m) light_->SetRect(w + 2 * m, h + 2 * m);
  auto* glow = light_->GetComponent<PileLight>();
  // A pile that would take the selected card shows that colour even while it is hinted.
  const Color color = target ? TARGET_LIGHT : HINT_LIGHT;
  // This runs every frame, so a redraw is asked for only when the light or its colour has changed.
  if (lit != lit_ || !(glow->color == color)) {
    glow->color = color;
    light_->SetActive(lit);
    GetWorld().MarkChanged();
  }
  lit_ = lit;
}

SequencePtr PileController::SynchWithBackend(const CardList& shown) {
  // Copies of the records too: the table changes a joker's value in place.
  cards.clear();
  cards.reserve(shown.size());
  for (const CardPtr& card : shown) cards.push_back(card ? std::make_shared<Card>(*card) : nullptr);
  CheckAndSyncElements();
  return layout_ ? layout_->DoLayout(cardElements, true) : NewSequence(GetWorld());
}

void PileController::Relayout() {
  // Sends the views back to their places without reading the list again, as after a drag that
  // ended on no other pile.
  if (layout_) layout_->DoLayout(cardElements, true);
}

void PileController::CheckAndSyncElements() {
  cardElements.clear();
  if (!input) return;
  for (const CardPtr& card : cards) {
    if (!card) continue;
    CardController2& view = input->GetCardElement(card);
    view.sourcePile = this;
    cardElements.push_back(&view);
    view.showBackside = showCardBackside;
    view.SynchWithBackend(card);
  }
}

bool PileController::CanDropCardHere(const CardController2* card) const {
  return card && std::find(allowedSourcePiles.begin(), allowedSourcePiles.end(), card->sourcePile) !=
                     allowedSourcePiles.end();
}

// Touching, holding and dragging all pass this test, so input can stop them together through
// TakesSelection.
bool PileController::CanDragFrom() const { return canDragFrom && playerIndex == 0 && input && input->TakesSelection(); }

void PileController::CardClicked(CardController2* card) {
  if (CanDragFrom() && card) card->ToggleSelect();
}

bool PileController::CanDragCard(const CardController2&) const { return CanDragFrom(); }

void PileController::CardHeld(CardController2&) {}

namespace {
// The top card of an own pile held down: quick play, where the pile carries it.
void HoldTop(PileController& pile, CardController2& card) {
  // Holding a card below the top does nothing, nor does holding on a pile without an
  // OnClickCardDisposer.
  if (!pile.CanDragFrom() || pile.cardElements.empty() || pile.cardElements.back() != &card) return;
  if (auto* quick = pile.Object().GetComponent<OnClickCardDisposer>()) quick->Dispose();
}
}  // namespace

void PileController::SelectForDrag(CardController2& card) { card.SelectCard(); }

PileController* PileController::FindOn(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->Parent()) {
    if (auto* pile = o->GetComponent<PileController>()) return pile;
    // The layouts take cards out of the pile's object, so a card cannot lead to its pile through
    // its parents; its sourcePile does instead.
    if (auto* view = o->GetComponent<CardController2>()) return view->sourcePile;
  }
  return nullptr;
}

void PlayerGameStockPileController::CheckAndSyncElements() {
  PileController::CheckAndSyncElements();
  if (cardElements.empty()) return;
  CardController2* top = cardElements.back();
  // The base call gave every card the pile's common side; the top one is then turned face up.
  top->showBackside = false;
  top->SynchWithBackend(top->card);
}

void PlayerGameStockPileController::CardClicked(CardController2*) {
  // Whichever card of the stack was touched, the top one is meant.
  if (CanDragFrom() && !cardElements.empty()) cardElements.back()->ToggleSelect();
}

void PlayerGameStockPileController::CardHeld(CardController2& card) { HoldTop(*this, card); }

bool PlayerGameStockPileController::CanDragCard(const CardController2& card) const {
  return PileController::CanDragCard(card) && !cardElements.empty() && cardElements.back() == &card;
}

void PlayerGameStockPileController::SelectForDrag(CardController2& card) {
  // A refused card stays unselected, which OnTouchMove checks before it carries the card along.
  if (!cardElements.empty() && cardElements.back() == &card) card.SelectCard();
}

void DisposePileController::CardClicked(CardController2*) {
  if (CanDropCardHere(Selected())) DropCard();
}

void DisposePileController::DropCard() {
  CardController2* v = Selected();
  if (!input || !CanDropCardHere(v) || !v->card) return;
  const CardPtr card = v->card;
  // The selection is spent by the request: the game lays the card now or after the move in hand.
  v->DeselectCard();
  input->CardLaid(card, *this);
}

void HelpPileController::CardClicked(CardController2*) {
  if (CanDropCardHere(Selected())) {
    DropCard();
    return;
  }
  if (CanDragFrom() && !cardElements.empty()) cardElements.back()->ToggleSelect();
}

void HelpPileController::CardHeld(CardController2& card) { HoldTop(*this, card); }

bool HelpPileController::CanDragCard(const CardController2& card) const {
  return PileController::CanDragCard(card) && !cardElements.empty() && cardElements.back() == &card;
}

void HelpPileController::SelectForDrag(CardController2& card) {
  if (!cardElements.empty() && cardElements.back() == &card) card.SelectCard();
}

void HelpPileController::DropCard() {
  CardController2* v = Selected();
  if (!input || !CanDropCardHere(v) || !v->card) return;
  const CardPtr card = v->card;
  v->DeselectCard();
  input->CardLaid(card, *this);
}

void OnClickCardDisposer::Dispose() {
  auto* pile = Object().GetComponent<PileController>();
  if (!pile || !pile->input) return;
  if (CardController2* chosen = pile->Selected()) chosen->DeselectCard();
  pile->input->QuickPlay(*pile);
}

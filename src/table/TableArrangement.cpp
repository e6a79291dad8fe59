#include "table/TableArrangement.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"
#include "table/PileController.h"

using namespace runtime;
using namespace tabledesign;

bool tabledesign::Upright(const World& w) {
  const Vec2 size = w.WindowSize();
  return size.y > size.x * 1.05f;
}

namespace {
// Sets a button's size, its caption with it.
void SizeButton(GameObject& button, float width, float height) {
  if (std::abs(button.RectWidth() - width) < 0.01f) return;
  button.SetRect(width, height);
  for (GameObject* child : button.Children())
    if (child->GetComponent<TextLabel>()) child->SetRect(width - 28, height);
}
}  // namespace

void HumanSeatParts::Arrange(bool upright) {
  const float pilesLeft = upright ? -2.4f : -6.0f;
  stock->SetLocalPosition({pilesLeft, 0, 0});
  for (size_t h = 0; h < help.size(); ++h)
    help[h]->SetLocalPosition({pilesLeft + PILE_STEP * static_cast<float>(h + 1) + (upright ? 0.0f : 0.1f), 0, 0});
  // Upright the hand lies just below the stock pile: a chosen hand card rises less, so that it
  // leaves most of the stock's top card in sight.
  if (auto* handPile = hand->GetComponent<PileController>()) handPile->selectionLift = upright ? 0.22f : CardController2::SELECTION_LIFT_SHARE;
  if (upright) {
    hand->SetLocalPosition({0, -1.595f, 0});
    hand->SetRect(5.9f, 1.55f);
    name->SetLocalPosition({-0.9f, 1.92f, -1});
    counter->SetLocalPosition({1.95f, 1.92f, -1});
    Plate({0, 1.92f}, {5.9f, 0.6f});
  } else {
    hand->SetLocalPosition({2.85f, 0, 0});
    hand->SetRect(6.9f, 1.54f);
    name->SetLocalPosition({1.3f, 1.37f, -1});
    counter->SetLocalPosition({4.45f, 1.37f, -1});
    Plate({2.4f, 1.37f}, {6.0f, 0.62f});
  }
}

void HumanSeatParts::Plate(Vec2 at, Vec2 size) {
  plate->SetLocalPosition({at.x, at.y, 5});
  plate->SetRect(size.x, size.y);
  darkPlate->SetLocalPosition({at.x, at.y, 6});
  darkPlate->SetRect(size.x, size.y);
}

void TableArrangement::Arrange(int count) {
  players = count;
  Apply();
}

void TableArrangement::Start() { Apply(); }

void TableArrangement::Update() {
  if (Key() == key_) return;
  Apply();
  if (rearranged) rearranged();
}

TableArrangement::Inputs TableArrangement::Key() const {
  const World& w = GetWorld();
  return {w.WindowSize(), w.OverlayScale(), menu && menu->Parent() ? menu->Parent()->LocalScale().x : 1.0f, ads,
          players};
}

// The controls' places; answers the bottom of the strip they and the banner take, in pixels.
float TableArrangement::PlaceControls(const Inputs& in) {
  const bool upright = theme::IsUpright(in.window);
  const float unit = std::max(0.01f, in.root * in.overlay);  // pixels per unit of the corner roots
  const TopStrip strip = banner ? banner(in.window, in.overlay) : TopStrip{};
  float bottom = in.ads ? strip.bottom : 0;
  if (!menu || !undo || !joker || !hint) return bottom;
  if (upright) {
    // Under the banner, each a finger's height: menu, hint and undo in a row, the joker under
    // the undo button.
    const float top = (in.ads ? strip.bottom : 8.0f) / unit;
    const float y = -(top + 29);
    const float side = 8 / unit + 75;
    SizeButton(*menu, 150, 58);
    SizeButton(*undo, 150, 58);
    SizeButton(*hint, 150, 58);
    SizeButton(*joker, 170, 58);
    menu->SetLocalPosition({side, y, 0});
    undo->SetLocalPosition({-side, y, 0});
    hint->SetLocalPosition({in.window.x / 2 / unit, y, 0});
    joker->SetLocalPosition({-(8 / unit + 85), y - 58 - 10, 0});
    return std::max(bottom, (top + 58 + 10 + 58) * unit);
  }
  SizeButton(*menu, 200, 58);
  SizeButton(*undo, 200, 58);
  SizeButton(*hint, 200, 58);
  SizeButton(*joker, 220, 58);
  menu->SetLocalPosition({120, -44, 0});
  undo->SetLocalPosition({-120, -44, 0});
  // Beside the menu and the undo buttons, or under them where the banner (or the other side)
  // would be in the way.
  const float hintRight = 440 * unit, jokerLeft = in.window.x - 450 * unit;
  const float middleLeft = in.ads ? (in.window.x - strip.width) / 2 : in.window.x / 2;
  const float middleRight = in.ads ? (in.window.x + strip.width) / 2 : in.window.x / 2;
  const bool hintBeside = hintRight + 6 <= middleLeft;
  const bool jokerBeside = jokerLeft >= middleRight + 6;
  hint->SetLocalPosition(hintBeside ? Vec3{340, -44, 0} : Vec3{120, -112, 0});
  joker->SetLocalPosition(jokerBeside ? Vec3{-340, -44, 0} : Vec3{-130, -112, 0});
  return std::max(bottom, (hintBeside && jokerBeside ? 73.0f : 141.0f) * unit);
}

void TableArrangement::Apply() {
  key_ = Key();
  const Inputs& in = key_;
  if (in.window.x <= 0 || in.window.y <= 0) return;
  const float controls = PlaceControls(in) + GAP_PX;
  const float p = in.window.y / TABLE_HEIGHT;  // pixels per world unit
  const float width = in.window.x / p;
  if (tableArea) {
    tableArea->SetRect(width, TABLE_HEIGHT);
    tableArea->SetLocalPosition({0, 0, 0});
  }
  const float m = EDGE_PX / p, g = GAP_PX / p;
  const float left = -width / 2 + m, right = width / 2 - m, bottom = -TABLE_HEIGHT / 2 + m;
  const float top = TABLE_HEIGHT / 2 - controls / p;
  const float aw = right - left, ah = top - bottom;
  const bool upright = theme::IsUpright(in.window) && Upright(GetWorld());
  const int n = std::clamp(players, 2, 4);
  human.Arrange(upright);
  const Design& own = upright ? HUMAN_TALL : HUMAN_WIDE;

  // The player's own cards first, then the middle piles, then the opponents with what is left.
  const float sh = std::min(aw / own.Width(), (upright ? 0.56f : 0.30f) * ah / own.Height());
  // Upright, the line reads at arm's length.
  const float readable = theme::MIN_BODY_TEXT_DP * theme::PixelsPerDp(in.window) / p;
  const float hintSize = upright ? std::max(0.22f * sh, readable) : 0.30f * sh;
  const float hintHeight = hintSize * 1.4f;
  const float above = bottom + own.Height() * sh + hintHeight + 2 * g;  // the lowest y above the hint
  float so = 0, sm = 0;
  const float room = top - above;
  if (upright) {
    sm = std::min({aw / MIDDLE.Width(), 0.9f * sh, 0.20f * ah / MIDDLE.Height()});
    const auto row = [&](int k, float rest) {
      return std::min((aw - static_cast<float>(k - 1) * g) / (static_cast<float>(k) * OPPONENT.Width()), rest / OPPONENT.Height());
    };
    const auto twoRowsAt = [&](float rest) {
      return std::min((aw - g) / (2 * OPPONENT.Width()), (rest - g) / (2 * OPPONENT.Height()));
    };
    const auto opponents = [&](float rest) {
      const float s = n == 2 ? row(1, rest) : n == 3 ? row(2, rest) : std::max(row(3, rest), twoRowsAt(rest));
      return std::min(s, 0.8f * sh);
    };
    float rest = room - MIDDLE.Height() * sm - g;
    so = opponents(rest);
    bool twoRowsFirst = n == 4 && row(3, rest) < twoRowsAt(rest);
    // The discard piles are touched with a finger: they grow to a finger's width, taking room
    // from the opponents only while these stay as large as three in a row would be; otherwise
    // into the felt the opponents leave empty.
    const float finger = std::min(MIN_DISCARD_DP * theme::PixelsPerDp(in.window) / p / CARD_WIDTH, aw / MIDDLE.Width());
    if (sm < finger) {
      const float keep = std::min(so, (aw - 2 * g) / (3 * OPPONENT.Width()));
      const float restAtFinger = room - MIDDLE.Height() * finger - g;
      if (opponents(restAtFinger) >= keep) {
        sm = finger;
        rest = restAtFinger;
        so = opponents(rest);
        twoRowsFirst = n == 4 && row(3, rest) < twoRowsAt(rest);
      } else {
        const float used = twoRowsFirst ? 2 * OPPONENT.Height() * so + g : OPPONENT.Height() * so;
        sm = std::min(finger, sm + std::max(0.0f, rest - used) / MIDDLE.Height());
      }
    }
    // Opponents from the top, in one row or two (two, then one in the middle below them).
    const bool threeInARow = n == 4 && !twoRowsFirst;
    const float rowHeight = OPPONENT.Height() * so;
    const float y1 = top - OPPONENT.top * so;
    const float y2 = y1 - rowHeight - g;
    const float spread = std::min(aw / 2 - OPPONENT.Width() * so / 2, OPPONENT.Width() * so * 0.5f + g / 2 + aw / 4);
    std::array<Vec3, 3> at{};
    if (n == 2) at = {Vec3{0, y1, 0}};
    if (n == 3) at = {Vec3{-spread, y1, 0}, Vec3{spread, y1, 0}};
    if (n == 4 && threeInARow) {
      const float step = (aw - OPPONENT.Width() * so) / 2;
      at = {Vec3{-step, y1, 0}, Vec3{0, y1, 0}, Vec3{step, y1, 0}};
    }
    if (n == 4 && !threeInARow) at = {Vec3{-spread, y1, 0}, Vec3{0, y2, 0}, Vec3{spread, y1, 0}};
    const float opponentsBottom = (n == 4 && !threeInARow ? y2 : y1) + OPPONENT.bottom * so;
    PlaceSeats(n, at, so);
    // The middle piles halfway between the opponents and the hint.
    const float mid = (opponentsBottom - g + above) / 2;
    PlaceMiddle({-MIDDLE.MidX() * sm, mid - (MIDDLE.top + MIDDLE.bottom) / 2 * sm, 0}, sm);
  } else {
    const float sides = (aw - 2 * g) / (2 * OPPONENT.Width() + 1.3f * MIDDLE.Width());
    if (n == 2) so = std::min(aw / OPPONENT.Width(), (room - g) / (OPPONENT.Height() + 1.3f * MIDDLE.Height()));
    if (n == 3) so = std::min({room / OPPONENT.Height(), room / (1.3f * MIDDLE.Height()), sides});
    if (n == 4)
      so = std::min((room - g) / (OPPONENT.Height() + std::max(OPPONENT.Height(), 1.3f * MIDDLE.Height())), sides);
    so = std::min(so, 0.9f * sh);
    sm = std::min({1.3f * so, sh, aw / MIDDLE.Width()});
    const float yTop = top - OPPONENT.top * so;
    const float bandTop = n == 3 ? top : top - OPPONENT.Height() * so - g;
    const float mid = (bandTop + above) / 2;
    const float sideX = right - OPPONENT.right * so;
    const float sideY = mid - (OPPONENT.top + OPPONENT.bottom) / 2 * so;
    std::array<Vec3, 3> at{};
    if (n == 2) at = {Vec3{0, yTop, 0}};
    if (n == 3) at = {Vec3{-sideX, sideY, 0}, Vec3{sideX, sideY, 0}};
    if (n == 4) at = {Vec3{-sideX, sideY, 0}, Vec3{0, yTop, 0}, Vec3{sideX, sideY, 0}};
    PlaceSeats(n, at, so);
    PlaceMiddle({-MIDDLE.MidX() * sm, mid - (MIDDLE.top + MIDDLE.bottom) / 2 * sm, 0}, sm);
  }
  if (GameObject* own0 = seats[0]) {
    own0->SetLocalPosition({-own.MidX() * sh, bottom - own.bottom * sh, 0});
    own0->SetLocalScale({sh, sh, 1});
  }
  if (hintLine) {
    GameObject& o = hintLine->Object();
    o.SetLocalPosition({0, bottom + own.Height() * sh + g + hintHeight / 2, -1});
    o.SetRect(aw, hintHeight);
    hintLine->fontSize = hintSize;
  }
}

void TableArrangement::PlaceSeats(int n, const std::array<Vec3, 3>& at, float scale) {
  for (int i = 1; i < n; ++i)
    if (GameObject* seat = seats[static_cast<size_t>(i)]) {
      seat->SetLocalPosition(at[static_cast<size_t>(i - 1)]);
      seat->SetLocalScale({scale, scale, 1});
    }
}

void TableArrangement::PlaceMiddle(Vec3 at, float scale) {
  if (!middle) return;
  middle->SetLocalPosition(at);
  middle->SetLocalScale({scale, scale, 1});
}

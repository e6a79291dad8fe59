#include "table/TableArrangement.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"
#include "table/CardLayouts.h"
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
  // On a wide window the piles keep most of a card's width of felt from the hand, so the two
  // groups do not read as one row.
  const float pilesLeft = upright ? -2.4f : -6.0f - HUMAN_WIDE_APART;
  stock->SetLocalPosition({pilesLeft, 0, 0});
  for (size_t h = 0; h < help.size(); ++h) {
    help[h]->SetLocalPosition({pilesLeft + PILE_STEP * static_cast<float>(h + 1) + (upright ? 0.0f : 0.1f), 0, 0});
    if (auto* stack = help[h]->GetComponent<VerticalCardLayout>()) stack->stepY = upright ? HUMAN_TALL_HELP_STEP_Y : HUMAN_HELP_STEP_Y;
  }
  // Upright the hand lies just below the stock pile: a chosen hand card rises less, so that it
  // leaves most of the stock's top card in sight.
  if (auto* handPile = hand->GetComponent<PileController>()) handPile->selectionLift = upright ? 0.22f : CardController2::SELECTION_LIFT_SHARE;
  if (upright) {
    hand->SetLocalPosition({0, -1.595f, 0});
    hand->SetRect(5.9f, 1.55f);
    name->SetLocalPosition({-0.9f, HUMAN_TALL_PLATE_Y, -1});
    counter->SetLocalPosition({1.95f, HUMAN_TALL_PLATE_Y, -1});
    Plate({0, HUMAN_TALL_PLATE_Y}, {5.9f, 0.6f});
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

void OpponentSeatParts::Arrange(bool compact) {
  if (!stock) return;
  const auto stepY = [](GameObject& pile, float step) {
    if (auto* stack = pile.GetComponent<VerticalCardLayout>()) stack->stepY = step;
  };
  const auto plateAt = [&](Vec2 at, Vec2 size) {
    plate->SetLocalPosition({at.x, at.y, 5});
    plate->SetRect(size.x, size.y);
    darkPlate->SetLocalPosition({at.x, at.y, 6});
    darkPlate->SetRect(size.x, size.y);
  };
  auto* nameLabel = name->GetComponent<TextLabel>();
  if (compact) {
    const float column = -COMPACT_STEP, plateMid = (COMPACT_PLATE_TOP + COMPACT_PLATE_BOTTOM) / 2;
    stock->SetLocalPosition({column, COMPACT_ROW_Y, 0});
    const Vec2 places[4] = {{0, COMPACT_ROW_Y}, {COMPACT_STEP, COMPACT_ROW_Y}, {0, -COMPACT_ROW_Y}, {COMPACT_STEP, -COMPACT_ROW_Y}};
    for (size_t h = 0; h < help.size(); ++h) {
      help[h]->SetLocalPosition({places[h].x, places[h].y, 0});
      stepY(*help[h], COMPACT_HELP_STEP_Y);
    }
    // On the plate under the stock pile, from the top: the count, the name, the hand as a fan of
    // small backs (how many, not which).
    if (countBadge) countBadge->SetLocalPosition({0, COMPACT_PLATE_TOP - 0.35f - COMPACT_ROW_Y, -3});
    name->SetLocalPosition({column, -1.02f, -1});
    name->SetRect(0.96f, 0.42f);
    if (nameLabel) nameLabel->fontSize = 0.3f;
    hand->SetLocalPosition({column, -1.49f, 0});
    hand->SetRect(0.9f, 0.4f);
    plateAt({column, plateMid}, {1.04f, COMPACT_PLATE_TOP - COMPACT_PLATE_BOTTOM});
    return;
  }
  if (countBadge) countBadge->SetLocalPosition({0, -1.04f, -3});
  stock->SetLocalPosition({-2.4f, 0, 0});
  for (size_t h = 0; h < help.size(); ++h) {
    help[h]->SetLocalPosition({-2.4f + PILE_STEP * static_cast<float>(h + 1), 0, 0});
    stepY(*help[h], OPPONENT_HELP_STEP_Y);
  }
  hand->SetLocalPosition({1.45f, OPPONENT_ROW_Y, 0});
  hand->SetRect(2.9f, CARD_HEIGHT * 0.6f);
  name->SetLocalPosition({-1.5f, OPPONENT_ROW_Y, -1});
  name->SetRect(2.7f, 0.46f * 1.4f);
  if (nameLabel) nameLabel->fontSize = 0.46f;
  plateAt({0, OPPONENT_ROW_Y}, {5.9f, 0.9f});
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
  // Upright the own seat leaves half the height to the rest, so the opponents can be read too.
  const float sh = std::min(aw / own.Width(), (upright ? 0.50f : 0.33f) * ah / own.Height());
  // The line reads at arm's length, upright or not.
  const float readable = theme::MIN_BODY_TEXT_DP * theme::PixelsPerDp(in.window) / p;
  const float hintSize = std::max(upright ? 0.22f * sh : 0.30f * sh, readable);
  const float hintHeight = hintSize * 1.4f;
  const float above = bottom + own.Height() * sh + hintHeight + 2 * g;  // the lowest y above the hint
  const float room = top - above;
  // Where the opponents and the middle go, for one design of the opponents' seats.
  struct Plan {
    float so = 0, sm = 0;
    std::array<Vec3, 3> at{};
    Vec3 middleAt{};
  };
  const auto uprightPlan = [&](const Design& O) {
    Plan plan;
    float& so = plan.so;
    float& sm = plan.sm;
    sm = std::min({aw / MIDDLE.Width(), 0.9f * sh, 0.20f * ah / MIDDLE.Height()});
    // Seats keep three gaps between them, so that one seat never reads as part of the next.
    const float rowsApart = 3 * g;
    const auto row = [&](int k, float rest) {
      return std::min((aw - static_cast<float>(k - 1) * rowsApart) / (static_cast<float>(k) * O.Width()), rest / O.Height());
    };
    const auto twoRowsAt = [&](float rest) {
      return std::min((aw - g) / (2 * O.Width()), (rest - rowsApart) / (2 * O.Height()));
    };
    const auto opponentsAt = [&](float rest) {
      const float s = n == 2 ? row(1, rest) : n == 3 ? row(2, rest) : std::max(row(3, rest), twoRowsAt(rest));
      return std::min(s, 0.8f * sh);
    };
    float rest = room - MIDDLE.Height() * sm - g;
    so = opponentsAt(rest);
    bool twoRowsFirst = n == 4 && row(3, rest) < twoRowsAt(rest);
    // The discard piles are touched with a finger: they grow to a finger's width, taking room
    // from the opponents only while these stay as large as three in a row would be; otherwise
    // into the felt the opponents leave empty.
    const float finger = std::min(MIN_DISCARD_DP * theme::PixelsPerDp(in.window) / p / CARD_WIDTH, aw / MIDDLE.Width());
    if (sm < finger) {
      // Blocks are as large as the height lets them be: they always leave the finger its room.
      const bool blocks = &O == &OPPONENT_COMPACT;
      const float keep = blocks ? 0.0f : std::min(so, (aw - 2 * rowsApart) / (3 * O.Width()));
      const float restAtFinger = room - MIDDLE.Height() * finger - g;
      if (opponentsAt(restAtFinger) >= keep) {
        sm = finger;
        rest = restAtFinger;
        so = opponentsAt(rest);
        twoRowsFirst = n == 4 && row(3, rest) < twoRowsAt(rest);
      } else {
        const float used = twoRowsFirst ? 2 * O.Height() * so + rowsApart : O.Height() * so;
        sm = std::min(finger, sm + std::max(0.0f, rest - used) / MIDDLE.Height());
      }
    }
    // Opponents from the top, in one row or two (two, then one in the middle below them).
    const bool threeInARow = n == 4 && !twoRowsFirst;
    const float rowHeight = O.Height() * so;
    const float y1 = top - O.top * so;
    const float y2 = y1 - rowHeight - rowsApart;
    const float spread = std::min(aw / 2 - O.Width() * so / 2, O.Width() * so * 0.5f + g / 2 + aw / 4);
    const float x = -O.MidX() * so;  // the seat's origin from the middle of its box
    std::array<Vec3, 3>& at = plan.at;
    if (n == 2) at = {Vec3{x, y1, 0}};
    if (n == 3) at = {Vec3{x - spread, y1, 0}, Vec3{x + spread, y1, 0}};
    if (n == 4 && threeInARow) {
      const float step = (aw - O.Width() * so) / 2;
      at = {Vec3{x - step, y1, 0}, Vec3{x, y1, 0}, Vec3{x + step, y1, 0}};
    }
    if (n == 4 && !threeInARow) at = {Vec3{x - spread, y1, 0}, Vec3{x, y2, 0}, Vec3{x + spread, y1, 0}};
    const float opponentsBottom = (n == 4 && !threeInARow ? y2 : y1) + O.bottom * so;
    // The middle piles halfway between the opponents and the hint.
    const float mid = (opponentsBottom - g + above) / 2;
    plan.middleAt = {-MIDDLE.MidX() * sm, mid - (MIDDLE.top + MIDDLE.bottom) / 2 * sm, 0};
    return plan;
  };
  const auto widePlan = [&](const Design& O) {
    Plan plan;
    float& so = plan.so;
    const float sides = (aw - 2 * g) / (2 * O.Width() + 1.3f * MIDDLE.Width());
    if (n == 2) so = std::min(aw / O.Width(), (room - g) / (O.Height() + 1.3f * MIDDLE.Height()));
    if (n == 3) so = std::min({room / O.Height(), room / (1.3f * MIDDLE.Height()), sides});
    // Blocks are narrow: with four players all three stand along the top, the middle below the one
    // in the middle, between the other two.
    const bool alongTheTop = n == 4 && &O == &OPPONENT_COMPACT;
    if (n == 4) so = std::min((room - g) / (O.Height() + std::max(alongTheTop ? 0.0f : O.Height(), 1.3f * MIDDLE.Height())), sides);
    so = std::min(so, 0.9f * sh);
    plan.sm = std::min({1.3f * so, sh, aw / MIDDLE.Width()});
    const float yTop = top - O.top * so;
    const float bandTop = n == 3 ? top : top - O.Height() * so - g;
    const float mid = (bandTop + above) / 2;
    const float sideX = right - O.right * so;
    const float sideY = mid - (O.top + O.bottom) / 2 * so;
    const float leftX = left - O.left * so;
    const float x = -O.MidX() * so;
    if (n == 2) plan.at = {Vec3{x, yTop, 0}};
    if (n == 3) plan.at = {Vec3{leftX, sideY, 0}, Vec3{sideX, sideY, 0}};
    if (n == 4) plan.at = {Vec3{leftX, alongTheTop ? yTop : sideY, 0}, Vec3{x, yTop, 0}, Vec3{sideX, alongTheTop ? yTop : sideY, 0}};
    plan.middleAt = {-MIDDLE.MidX() * plan.sm, mid - (MIDDLE.top + MIDDLE.bottom) / 2 * plan.sm, 0};
    return plan;
  };
  // The opponents sit in blocks where that makes their cards clearly larger than a row would.
  const Plan inRows = upright ? uprightPlan(OPPONENT) : widePlan(OPPONENT);
  const Plan inBlocks = upright ? uprightPlan(OPPONENT_COMPACT) : widePlan(OPPONENT_COMPACT);
  compactOpponents = inBlocks.so > 1.08f * inRows.so;
  const Plan& plan = compactOpponents ? inBlocks : inRows;
  for (OpponentSeatParts& seat : opponents) seat.Arrange(compactOpponents);
  PlaceSeats(n, plan.at, plan.so);
  PlaceMiddle(plan.middleAt, plan.sm);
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

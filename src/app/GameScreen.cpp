// Screen 1, the game table: the game stock, four discard piles and one seat per player, the undo
// and menu controls, the end dialogs, the joker button and its dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdMediator.h"
#include "app/AdOverlay.h"
#include "app/OverlayAnchor.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "extras/FirstTimeRunner.h"
#include "util/AnimatedScaler.h"
#include "play/GameController.h"
#include "play/GameEndDialogController.h"
#include "play/GetJokerButtonController.h"
#include "play/MainMenuController.h"
#include "play/OkDialogControlller.h"
#include "play/TableKeys.h"
#include "runtime/Audio.h"
#include "runtime/Camera.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/ui/Theme.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/counter/AnimatedCounterController.h"
#include "table/CardController2.h"
#include "table/CardLayouts.h"
#include "table/PileController.h"
#include "table/PlayerController.h"
#include "util/BackgroundScaler.h"
#include "util/CameraScaler.h"
#include "util/DialogDim.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
// The table's world: always TABLE_HEIGHT units tall, as wide as the window's shape makes it, so the
// camera shows exactly the window and every part is placed and scaled to the room it has.
constexpr float TABLE_HEIGHT = 16.5f;
constexpr float EDGE_PX = 10;  // cards and names keep off the window's edge
constexpr float GAP_PX = 12;   // between the parts of the table
constexpr float DIALOG_BUTTON_HEIGHT = 68, TIP_BUTTON_HEIGHT = 60;

// Each part of the table is designed once, in units of a card one unit wide, and scaled to fit:
// the box it needs around its own origin, stacks grown and names included.
struct Design {
  float left, right, bottom, top;
  float Width() const { return right - left; }
  float Height() const { return top - bottom; }
  float MidX() const { return (left + right) / 2; }
};

// An opponent: the name and the face-down hand in a row above the stock and help piles.
constexpr float PILE_STEP = 1.2f;
constexpr float OPPONENT_HELP_STEP_Y = -0.16f, OPPONENT_ROW_Y = 1.324f;
constexpr Design OPPONENT{-2.9f, 2.9f, -0.7f + 3 * OPPONENT_HELP_STEP_Y * CARD_HEIGHT, OPPONENT_ROW_Y + 0.45f};
// The player's own seat: one row on a wide window (piles, then the hand, name and score above
// it); upright, the name and score above the piles and the hand below them.
constexpr float HUMAN_HELP_STEP_Y = 0.2f;
constexpr Design HUMAN_WIDE{-6.5f, 6.3f, -0.77f, 1.68f};
constexpr Design HUMAN_TALL{-2.95f, 2.95f, -2.37f, 2.22f};
// The game stock, its count below it, and the four discard piles.
constexpr float DISCARD_STEP_Y = 0.14f;
constexpr Design MIDDLE{-3.5f, 2.6f, -1.25f, 0.7f + 3 * DISCARD_STEP_Y * CARD_HEIGHT};

// A window held upright: taller than wide by a margin, so a square one stays landscape.
bool Upright(const World& w) {
  const Vec2 size = w.WindowSize();
  return size.y > size.x * 1.05f;
}

// Sets a button's size, its caption with it.
void SizeButton(GameObject& button, float width, float height) {
  if (std::abs(button.RectWidth() - width) < 0.01f) return;
  button.SetRect(width, height);
  for (GameObject* child : button.Children())
    if (child->GetComponent<TextLabel>()) child->SetRect(width - 28, height);
}

// The objects of the player's seat that sit elsewhere on an upright window.
struct HumanSeatParts {
  GameObject* stock = nullptr;
  std::array<GameObject*, 4> help{};
  GameObject* hand = nullptr;
  GameObject* name = nullptr;
  GameObject* counter = nullptr;
  GameObject* plate = nullptr;  // the lit one; the dark one lies just behind it
  GameObject* darkPlate = nullptr;

  void Arrange(bool upright) {
    const float pilesLeft = upright ? -2.4f : -6.0f;
    stock->SetLocalPosition({pilesLeft, 0, 0});
    for (size_t h = 0; h < help.size(); ++h)
      help[h]->SetLocalPosition({pilesLeft + PILE_STEP * static_cast<float>(h + 1) + (upright ? 0.0f : 0.1f), 0, 0});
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
  void Plate(Vec2 at, Vec2 size) {
    plate->SetLocalPosition({at.x, at.y, 5});
    plate->SetRect(size.x, size.y);
    darkPlate->SetLocalPosition({at.x, at.y, 6});
    darkPlate->SetRect(size.x, size.y);
  }
};

// Places the table's parts for the window: the controls and the banner in a strip at the top, the
// player's seat at the bottom, the opponents above (around the middle on a wide window), the
// middle piles between, and the line of hints just above the player's seat. It follows every
// change of the window and lets the driver lay the cards out again.
class TableArrangement : public Component {
 public:
  GameObject* tableArea = nullptr;
  GameObject* middle = nullptr;
  TextLabel* hintLine = nullptr;
  std::array<GameObject*, 4> seats{};
  HumanSeatParts human;
  GameObject* menu = nullptr;
  GameObject* undo = nullptr;
  GameObject* joker = nullptr;
  GameObject* hint = nullptr;  // the hint button
  int players = 4;
  bool ads = true;  // the banner takes its strip at the top

  void Arrange(int count) {
    players = count;
    Apply();
  }

 protected:
  void Start() override { Apply(); }
  void Update() override {
    if (Key() == key_) return;
    Apply();
    if (GameController* d = GameController::instance; d && !d->cardElements.empty()) d->SynchWithBackend();
  }

 private:
  struct Inputs {
    Vec2 window;
    float overlay, root;
    bool ads;
    int players;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Key() const {
    const World& w = GetWorld();
    return {w.WindowSize(), w.OverlayScale(), menu && menu->Parent() ? menu->Parent()->LocalScale().x : 1.0f, ads,
            players};
  }

  // The controls' places; answers the bottom of the strip they and the banner take, in pixels.
  float PlaceControls(const Inputs& in) {
    const bool upright = theme::IsUpright(in.window);
    const float unit = std::max(0.01f, in.root * in.overlay);  // pixels per unit of the corner roots
    const BannerStrip banner = BannerStripFor(in.window, in.overlay);
    float bottom = in.ads ? banner.Bottom() : 0;
    if (!menu || !undo || !joker || !hint) return bottom;
    if (upright) {
      // Under the banner, each a finger's height: menu, hint and undo in a row, the joker under
      // the undo button.
      const float top = (in.ads ? banner.Bottom() : 8.0f) / unit;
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
    const float middleLeft = in.ads ? (in.window.x - banner.width) / 2 : in.window.x / 2;
    const float middleRight = in.ads ? (in.window.x + banner.width) / 2 : in.window.x / 2;
    const bool hintBeside = hintRight + 6 <= middleLeft;
    const bool jokerBeside = jokerLeft >= middleRight + 6;
    hint->SetLocalPosition(hintBeside ? Vec3{340, -44, 0} : Vec3{120, -112, 0});
    joker->SetLocalPosition(jokerBeside ? Vec3{-340, -44, 0} : Vec3{-130, -112, 0});
    return std::max(bottom, (hintBeside && jokerBeside ? 73.0f : 141.0f) * unit);
  }

  void Apply() {
    key_ = Key();
    const Inputs& in = key_;
    if (in.window.x <= 0 || in.window.y <= 0) return;
    const float strip = PlaceControls(in) + GAP_PX;
    const float p = in.window.y / TABLE_HEIGHT;  // pixels per world unit
    const float width = in.window.x / p;
    if (tableArea) {
      tableArea->SetRect(width, TABLE_HEIGHT);
      tableArea->SetLocalPosition({0, 0, 0});
    }
    const float m = EDGE_PX / p, g = GAP_PX / p;
    const float left = -width / 2 + m, right = width / 2 - m, bottom = -TABLE_HEIGHT / 2 + m;
    const float top = TABLE_HEIGHT / 2 - strip / p;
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
      const float rest = room - MIDDLE.Height() * sm - g;
      const auto row = [&](int k) {
        return std::min((aw - static_cast<float>(k - 1) * g) / (static_cast<float>(k) * OPPONENT.Width()), rest / OPPONENT.Height());
      };
      const float twoRows = std::min((aw - g) / (2 * OPPONENT.Width()), (rest - g) / (2 * OPPONENT.Height()));
      so = n == 2 ? row(1) : n == 3 ? row(2) : std::max(row(3), twoRows);
      so = std::min(so, 0.8f * sh);
      // Opponents from the top, in one row or two (two, then one in the middle below them).
      const bool threeInARow = n == 4 && row(3) >= twoRows;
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

  void PlaceSeats(int n, const std::array<Vec3, 3>& at, float scale) {
    for (int i = 1; i < n; ++i)
      if (GameObject* seat = seats[static_cast<size_t>(i)]) {
        seat->SetLocalPosition(at[static_cast<size_t>(i - 1)]);
        seat->SetLocalScale({scale, scale, 1});
      }
  }
  void PlaceMiddle(Vec3 at, float scale) {
    if (!middle) return;
    middle->SetLocalPosition(at);
    middle->SetLocalScale({scale, scale, 1});
  }

  Inputs key_{};
};

// A pile's area: its rectangle is where the layout puts the cards and where touches land.
template <typename Pile>
Pile& PileArea(World& w, const std::string& name, GameObject* parent, Vec3 at, float cardScale, float stepY, bool row = false,
               float rowWidth = 0) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  const float width = row ? rowWidth : CARD_WIDTH * cardScale;
  o.SetRect(width, CARD_HEIGHT * cardScale);
  o.SetTouchable(true);
  // A faint outline shows where a pile lies while it is empty.
  auto& slot = o.AddComponent<SpriteRenderer>();
  slot.color = {1, 1, 1, row ? 0.0f : 0.10f};
  slot.cornerRadius = 0.1f * cardScale;
  if (row) {
    o.AddComponent<HorizontalCardLayout>();
  } else {
    o.AddComponent<VerticalCardLayout>().stepY = stepY;
  }
  return o.AddComponent<Pile>();
}

TextLabel& WorldLabel(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float size,
                      const std::string& text = "") {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, size * 1.4f);
  auto& l = o.AddComponent<TextLabel>();
  l.fontSize = size;
  l.bold = true;
  l.wrap = false;
  l.shrinkToFit = true;
  l.color = theme::TEXT;
  l.SetText(text);
  return l;
}

// A seat, designed at the size of a card one unit wide; the arrangement places and scales it.
PlayerController& Seat(World& w, int index, bool human) {
  GameObject& seat = w.CreateObject("player" + std::to_string(index));
  auto& view = seat.AddComponent<PlayerController>();
  view.playerIndex = index;

  // The seat's nameplate: always a dark plate behind the name, lit while the player is on turn.
  // Small and drawn plainly, so a fade costs a software renderer little.
  const Vec3 plateAt = human ? Vec3{2.4f, 1.37f, 6} : Vec3{0, OPPONENT_ROW_Y, 6};
  const Vec2 plateSize = human ? Vec2{6.0f, 0.62f} : Vec2{5.9f, 0.9f};
  GameObject& plate = w.CreateObject("nameplate", &seat);
  plate.SetLocalPosition(plateAt);
  plate.SetRect(plateSize.x, plateSize.y);
  auto& plateLook = plate.AddComponent<SpriteRenderer>();
  plateLook.color = {0, 0, 0, 0.28f};
  plateLook.cornerRadius = 0.14f;
  GameObject& panel = w.CreateObject("background", &seat);
  panel.SetLocalPosition({plateAt.x, plateAt.y, 5});
  panel.SetRect(plateSize.x, plateSize.y);
  auto& glow = panel.AddComponent<SpriteRenderer>();
  glow.color = {0.86f, 0.52f, 0.10f, 1};
  glow.cornerRadius = 0.14f;
  panel.SetAlpha(1);
  view.background = &panel;

  const float stockX = human ? -6.0f : -2.4f;
  view.stockPile = &PileArea<PlayerGameStockPileController>(w, "stockPile", &seat, {stockX, 0, 0}, 1, 0.02f);
  view.stockPile->showCardBackside = true;
  PileController** help[4] = {&view.helpPile_0, &view.helpPile_1, &view.helpPile_2, &view.helpPile_3};
  for (int h = 0; h < 4; ++h)
    *help[h] = &PileArea<HelpPileController>(w, "helpPile_" + std::to_string(h), &seat,
                                             {stockX + PILE_STEP * static_cast<float>(h + 1), 0, 0}, 1,
                                             human ? HUMAN_HELP_STEP_Y : OPPONENT_HELP_STEP_Y);
  if (human) {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {2.85f, 0, 0}, 1.1f, 0, true, 6.9f);
    view.playerName = &WorldLabel(w, "name", &seat, {1.3f, 1.37f, -1}, 3.6f, 0.4f);
  } else {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {1.45f, OPPONENT_ROW_Y, 0}, 0.6f, 0, true, 2.9f);
    view.handCards->showCardBackside = true;
    view.playerName = &WorldLabel(w, "name", &seat, {-1.5f, OPPONENT_ROW_Y, -1}, 2.7f, 0.46f);
  }
  for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3], view.handCards})
    pile->playerIndex = index;
  if (human) {
    for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3], view.handCards})
      pile->canDragFrom = true;
    for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3]})
      pile->Object().AddComponent<OnClickCardDisposer>();
    for (int h = 0; h < 4; ++h) (*help[h])->allowedSourcePiles = {view.handCards};
  }
  return view;
}

// A lit frame round the table area a tip talks about, and the shade round it: the tips' own dim
// takes the touches but draws nothing, so the spot the tip speaks of stays bright. Both lie on the
// overlay just behind the tips' panel.
class TipHighlight : public Component {
 public:
  static constexpr float PAD = 10, BAR = 5, PULSE_SECONDS = 1.2f, SHADE = 0.5f;
  GameObject* frame = nullptr;  // the fill and four bars
  GameObject* shade = nullptr;  // four dark rectangles round the frame
  GameObject* panel = nullptr;  // the tips' panel, for the depth and whether it is up
  std::vector<GameObject*> targets;

 protected:
  void Update() override {
    const float open = panel ? std::min(panel->LocalScale().x, panel->LocalScale().y) : 0.0f;
    const bool up = open > 0.001f && !targets.empty();
    if (frame->ActiveSelf() != up) frame->SetActive(up);
    if (shade->ActiveSelf() != up) shade->SetActive(up);
    if (!up) return;
    World& w = GetWorld();
    const float unit = w.OverlayScale();
    const Vec2 window{w.WindowSize().x / unit, w.WindowSize().y / unit};
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (GameObject* t : targets)
      for (const Vec3& c : t->WorldCorners()) {
        const Vec2 s = w.LayerToScreen(c, Layer::World);
        left = std::min(left, s.x / unit);
        right = std::max(right, s.x / unit);
        bottom = std::min(bottom, s.y / unit);
        top = std::max(top, s.y / unit);
      }
    left -= PAD;
    right += PAD;
    bottom -= PAD;
    top += PAD;
    const float z = panel->Position().z;
    frame->SetPosition({(left + right) / 2, (bottom + top) / 2, z + 0.3f});
    const float width = right - left, height = top - bottom;
    const auto& parts = frame->Children();
    parts[0]->SetRect(width, height);
    parts[1]->SetLocalPosition({0, height / 2, 0});
    parts[1]->SetRect(width + BAR, BAR);
    parts[2]->SetLocalPosition({0, -height / 2, 0});
    parts[2]->SetRect(width + BAR, BAR);
    parts[3]->SetLocalPosition({-width / 2, 0, 0});
    parts[3]->SetRect(BAR, height + BAR);
    parts[4]->SetLocalPosition({width / 2, 0, 0});
    parts[4]->SetRect(BAR, height + BAR);
    const float phase = static_cast<float>(w.Time().time) * 6.2831853f / PULSE_SECONDS;
    frame->SetAlpha(std::clamp(open, 0.0f, 1.0f) * (0.75f + 0.25f * std::sin(phase)));
    // Above, below, and left and right of the frame, to the window's edges.
    // On whole pixels, so the four pieces meet without a seam.
    auto snap = [unit](float v, float most) { return std::clamp(std::round(v * unit) / unit, 0.0f, most); };
    const float l = snap(left, window.x), r = snap(right, window.x);
    const float b = snap(bottom, window.y), t = snap(top, window.y);
    const Rect pieces[4] = {{0, t, window.x, window.y - t}, {0, 0, window.x, b}, {0, b, l, t - b}, {r, b, window.x - r, t - b}};
    const auto& shades = shade->Children();
    for (size_t i = 0; i < 4; ++i) {
      shades[i]->SetPosition({pieces[i].x + pieces[i].width / 2, pieces[i].y + pieces[i].height / 2, z + 0.4f});
      shades[i]->SetRect(std::max(pieces[i].width, 0.0f), std::max(pieces[i].height, 0.0f));
    }
    shade->SetAlpha(SHADE * std::clamp(open, 0.0f, 1.0f));
  }
};

TipHighlight& MakeTipHighlight(World& w, GameObject& panel) {
  GameObject& holder = ui::OverlayRoot(w, "tutorialHighlight");
  auto group = [&](const std::string& name) -> GameObject& {
    GameObject& o = w.CreateObject(name, &holder);
    o.SetLayer(Layer::Overlay);
    o.SetActive(false);
    return o;
  };
  auto part = [&](GameObject& parent, const std::string& name, Color colour, float z, float radius) {
    GameObject& o = w.CreateObject(name, &parent);
    o.SetLayer(Layer::Overlay);
    o.SetLocalPosition({0, 0, z});
    o.SetRect(1, 1);
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.color = colour;
    sprite.cornerRadius = radius;
  };
  GameObject& frame = group("tutorialHighlightFrame");
  const Color gold{1.0f, 0.84f, 0.30f, 1};
  part(frame, "tutorialHighlightFill", {gold.r, gold.g, gold.b, 0.10f}, 0.01f, 2);
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) part(frame, std::string("tutorialHighlight") + side, gold, 0, 2);
  GameObject& shade = group("tutorialShade");
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) part(shade, std::string("tutorialShade") + side, {0, 0, 0, 1}, 0, 0);
  auto& highlight = holder.AddComponent<TipHighlight>();
  highlight.frame = &frame;
  highlight.shade = &shade;
  highlight.panel = &panel;
  return highlight;
}

// One line above the player's seat: "Your turn" when the turn comes to the player, then, until the
// player has once ended a turn on a help pile, what ends a turn.
class TableHint : public Component {
 public:
  TextLabel* label = nullptr;
  PreferenceStore* preferences = nullptr;

  void TurnChanged(bool onTurn) {
    announcing_.Stop();
    if (!onTurn) {
      // The player's turn ends only by laying a hand card on a help pile.
      if (playerHadTurn_ && !HintDone()) preferences->SetInt(HELP_PILE_HINT_KEY, 1);
      label->SetText("");
      return;
    }
    playerHadTurn_ = true;
    announcing_ = StartRoutine("announceTurn", Announce());
  }

 private:
  Routine Announce() {
    label->SetText(I18n::GetI18nString("your_turn"));
    label->color = theme::ACCENT;
    GameObject& o = label->Object();
    o.SetLocalScale({0.6f, 0.6f, 1});
    ScaleTo(o, {1, 1, 1}, 0.25f);
    co_await WaitSeconds(1.6f);
    label->color = theme::TEXT;
    label->SetText(HintDone() ? "" : I18n::GetI18nString("help_pile_hint"));
  }
  bool HintDone() const { return !preferences || preferences->GetInt(HELP_PILE_HINT_KEY, 0) != 0; }
  RoutineHandle announcing_;
  bool playerHadTurn_ = false;
};

// The rules in five short tips, shown one after the other the first time a game is played. Each
// lights the piles it talks about; Skip ends them at once.
class TutorialTips : public Component {
 public:
  static constexpr int COUNT = 5;
  OkDialogControlller* dialog = nullptr;
  TextLabel* nextCaption = nullptr;
  TipHighlight* highlight = nullptr;
  // The table areas each tip talks about, tip 1 first.
  std::array<std::vector<GameObject*>, COUNT> targets;

  void Begin() { pending_ = true; }
  void Next() {
    if (index_ < 1 || index_ > COUNT) return;
    if (++index_ > COUNT) return Close();
    Show();
  }
  void Skip() {
    if (index_ < 1 || index_ > COUNT) return;
    Log::Info("Tips skipped at tip " + std::to_string(index_));
    index_ = COUNT + 1;
    Close();
  }
  // The tip shown, 1 to COUNT; 0 before the first, COUNT + 1 once they are over.
  int Current() const { return index_; }

 protected:
  void Start() override {
    if (pending_) StartRoutine("tutorialTips", AfterTheDeal());
  }

 private:
  Routine AfterTheDeal() {
    co_await WaitSeconds(1.8f);
    if (index_ != 0) co_return;
    index_ = 1;
    Show();
    dialog->Show();
  }
  void Show() {
    const std::string key = "tut_" + std::to_string(index_);
    std::string text = I18n::GetI18nString(key);
    // A language without the tips gets them in English rather than as their keys.
    if (text == key) text = I18n::GetI18nString(key, Language::English);
    dialog->SetText(text);
    if (nextCaption) nextCaption->SetText(I18n::GetI18nString(index_ == COUNT ? "ok" : "next"));
    if (highlight) highlight->targets = targets[static_cast<size_t>(index_ - 1)];
  }
  void Close() {
    if (highlight) highlight->targets.clear();
    dialog->Hide();
  }
  bool pending_ = false;
  int index_ = 0;
};

// The tips' panel lies over the top of the table, above the middle piles, and is laid out anew
// when the window turns: wide and low on a landscape window, narrower and taller upright.
class TipsPlace : public Component {
 public:
  TextLabel* text = nullptr;
  GameObject* next = nullptr;
  GameObject* skip = nullptr;

 protected:
  void Update() override {
    const bool upright = Upright(GetWorld());
    if (placed_ && upright == upright_) return;
    placed_ = true;
    upright_ = upright;
    // Upright the panel is narrow, so that it can grow until its buttons suit a finger.
    const float width = upright ? 500 : 800, height = upright ? 310 : 232;
    Object().SetRect(width, height);
    Object().SetLocalPosition({0, -height / 2 - 14, Object().LocalPosition().z});
    text->Object().SetLocalPosition({0, 36, -1});
    text->Object().SetRect(width - 50, height - 100);
    text->fontSize = upright ? 21 : 22;
    const float buttons = -height / 2 + 42;
    const float apart = upright ? 118 : 130;
    next->SetLocalPosition({apart, buttons, -1});
    skip->SetLocalPosition({-apart, buttons, -1});
  }

 private:
  bool placed_ = false;
  bool upright_ = false;
};

GameEndDialogController& EndDialog(World& w, GameObject& root, const std::string& name, const std::string& title,
                                   bool withWinner, GameController& driver) {
  // The won dialog has no winner's line: it is shorter rather than keeping a gap for it.
  const float width = 560, height = withWinner ? 340 : 280, top = height / 2;
  GameObject& dialog = ui::Panel(w, name, &root, {0, 20, -60}, width, height, {0.12f, 0.10f, 0.08f, 1}, 26);
  dialog.SetLocalScale({0, 0, 0});
  dialog.AddComponent<AnimatedScaler>();
  dialog.AddComponent<SoundSource>().sound = withWinner ? "lose" : "win";
  dialog.AddComponent<DialogDim>();
  // Long titles shrink to stay clear of the panel's rounded edge.
  TextLabel& heading = ui::Label(w, name + "_title", &dialog, {0, top - 58, -1}, width - 70, 60, title, 32);
  heading.bold = true;
  heading.wrap = false;
  heading.shrinkToFit = true;
  auto& end = dialog.AddComponent<GameEndDialogController>();
  end.celebrate = !withWinner;
  float y = top - 122;
  if (withWinner) {
    end.winnerName = &ui::Label(w, name + "_winner", &dialog, {0, y, -1}, width - 70, 44, "", 26);
    end.winnerName->wrap = false;
    end.winnerName->shrinkToFit = true;
    y -= 58;
  }
  TextLabel& caption = ui::Label(w, name + "_pointsCaption", &dialog, {-115, y, -1}, 280, 44, I18n::GetI18nString("total_score"), 24);
  caption.align = HAlign::Right;
  caption.wrap = false;
  caption.shrinkToFit = true;
  end.playerPoints = &ui::Label(w, name + "_points", &dialog, {135, y, -1}, 190, 48, "", 32, {1.0f, 0.86f, 0.35f, 1});
  end.playerPoints->bold = true;
  end.playerPoints->align = HAlign::Left;
  GameController* d = &driver;
  const float buttons = -top + 58;
  ui::Button(w, name + "_playAgain", &dialog, {-132, buttons, -1}, 236, DIALOG_BUTTON_HEIGHT, I18n::GetI18nString("play_again"),
             [d] { d->PlayAgain(); }, "green");
  ui::Button(w, name + "_menu", &dialog, {132, buttons, -1}, 236, DIALOG_BUTTON_HEIGHT, I18n::GetI18nString("menu"), [d] { d->ShowMainMenu(); });
  return end;
}
}  // namespace

void SetUpGame(World& w, const Services& services) {
  GameObject& area = w.CreateObject("tableArea");
  area.SetRect(TABLE_HEIGHT * 16 / 9, TABLE_HEIGHT);
  GameObject& camera = w.CreateObject("mainCamera");
  camera.SetLocalPosition({0, 0, -10});
  camera.AddComponent<Camera>();
  camera.AddComponent<xol::core::CameraScaler>().rectToBeVisible = &area;

  ui::TableBackground(w);

  GameObject& driverObject = w.CreateObject("gameController");
  GameController& driver = driverObject.AddComponent<GameController>();
  driver.loadMainMenu = [] { MainMenuController::LoadMainMenuScene(); };

  // The middle of the table, designed like a seat and scaled by the arrangement.
  GameObject& middle = w.CreateObject("middle");
  driver.gameStockPile = &PileArea<PileController>(w, "gameStockPile", &middle, {-3.0f, 0, 0}, 1, 0.01f);
  driver.gameStockPile->showCardBackside = true;
  driver.gameStockPile->labelCardCounter = &WorldLabel(w, "gameStockCount", &driver.gameStockPile->Object(),
                                                       {0, -1.0f, -1}, 1.0f, 0.34f);
  for (size_t k = 0; k < 4; ++k)
    driver.discardPiles[k] = &PileArea<DisposePileController>(w, "discardPile" + std::to_string(k), &middle,
                                                              {-1.5f + PILE_STEP * static_cast<float>(k), 0, 0}, 1, DISCARD_STEP_Y);

  for (int seat = 0; seat < 4; ++seat) driver.players[static_cast<size_t>(seat)] = &Seat(w, seat, seat == 0);
  // Every pile view reports its touches to the driver and asks it for card views.
  driver.gameStockPile->input = &driver;
  for (PileController* pile : driver.discardPiles) pile->input = &driver;
  for (PlayerController* seat : driver.players)
    for (PileController* pile : seat->Piles()) pile->input = &driver;
  PlayerController& human = *driver.players[0];
  for (PileController* pile : driver.discardPiles)
    pile->allowedSourcePiles = {human.handCards, human.stockPile, human.helpPile_0, human.helpPile_1, human.helpPile_2,
                                human.helpPile_3};

  // The human player's score on a rolling counter, beside the name.
  GameObject& counterWindow = w.CreateObject("scoreCounter", &human.Object());
  counterWindow.SetLocalPosition({4.45f, 1.37f, -1});
  CounterLook look;
  look.labelHeight = 0.42f;
  look.digitWidth = 0.3f;
  look.fontSize = 0.36f;
  look.digitColor = theme::TEXT;
  look.windowColor = {0, 0, 0, 0.35f};
  AnimatedCounterController& counter = MakeAnimatedCounter(counterWindow, 5, look);
  // The points that fly from a discard pile to the counter.
  TextLabel& flying = WorldLabel(w, "deltaScoreTemplate", nullptr, {0, 0, -900}, 2.0f, 0.5f, "+0");
  flying.color = {1.0f, 0.86f, 0.35f, 1};
  flying.Object().SetActive(false);
  counter.deltaScoreTemplate = &flying;
  counter.endScale = {0.5f, 0.5f, 1};
  human.counterController = &counter;
  driver.scoreController = &counter;

  // The turn's announcement and the hint, in one line above the player's seat.
  TextLabel& hintLabel = WorldLabel(w, "tableHint", nullptr, {0, 0, -1}, 10, 0.4f);
  auto& tableHint = hintLabel.Object().AddComponent<TableHint>();
  tableHint.label = &hintLabel;
  tableHint.preferences = &services.preferences;
  human.onTurnChanged = [&tableHint](bool onTurn) { tableHint.TurnChanged(onTurn); };

  GameObject& ui = ui::OverlayRoot(w, "gameUi");
  // The dialogs; upright they grow until their buttons suit a finger.
  auto& dialogsAnchor = ui.AddComponent<OverlayAnchor>();
  dialogsAnchor.fitSize = {720, 720};
  dialogsAnchor.uprightFitSize = {570, 420};
  dialogsAnchor.fingerUnits = DIALOG_BUTTON_HEIGHT;
  GameController* d = &driver;
  // The controls in the top corners; on an upright phone they grow to a finger's size and stand in
  // one row under the banner (the arrangement places them).
  GameObject& topLeft = ui::OverlayRoot(w, "topBar");
  auto& leftAnchor = topLeft.AddComponent<OverlayAnchor>();
  leftAnchor.anchor = {0.0f, 1.0f};
  leftAnchor.fitSize = {800, 720};
  GameObject& topRight = ui::OverlayRoot(w, "topBarRight");
  auto& rightAnchor = topRight.AddComponent<OverlayAnchor>();
  rightAnchor.anchor = {1.0f, 1.0f};
  rightAnchor.fitSize = {800, 720};
  for (OverlayAnchor* corner : {&leftAnchor, &rightAnchor}) {
    // The row of three buttons fits 490 units: as large as that allows, at least a finger's height.
    corner->uprightFitSize = {490, 80};
    corner->fingerUnits = 58;
  }
  auto& menuButton = ui::Button(w, "menuButton", &topLeft, {120, -44, 0}, 200, 58, I18n::GetI18nString("menu"), [d] { d->ShowMainMenu(); });
  auto& undo = ui::Button(w, "undoButton", &topRight, {-120, -44, 0}, 200, 58, I18n::GetI18nString("undo"), [d] { d->UndoMove(); });
  undo.Object().SetLocalScale({1, 0, 1});
  driver.undoButton = &undo.Object();
  // A suggested move, lit on the table (also the H key).
  auto& hint = ui::Button(w, "hintButton", &topLeft, {340, -44, 0}, 200, 58, I18n::GetI18nString("hint"), [d] { d->ShowHint(); });

  auto& joker = ui::Button(w, "jokerButton", &topRight, {-340, -44, 0}, 220, 58, I18n::GetI18nString("get_joker"), nullptr);
  auto& jokerButton = joker.Object().AddComponent<GetJokerButtonController>();
  jokerButton.label = joker.Object().GetComponentInChildren<TextLabel>();
  jokerButton.onShowRewardDialog = [d] { d->ShowJokerRewardDialog(); };
  joker.onClick.push_back([&jokerButton] { jokerButton.GetJoker(); });
  driver.jokerRewardButton = &jokerButton;

  auto& arrangement = area.AddComponent<TableArrangement>();
  arrangement.tableArea = &area;
  arrangement.ads = services.ads;
  arrangement.middle = &middle;
  arrangement.hintLine = &hintLabel;
  for (size_t i = 0; i < 4; ++i) arrangement.seats[i] = &driver.players[i]->Object();
  arrangement.human = {&human.stockPile->Object(),
                       {&human.helpPile_0->Object(), &human.helpPile_1->Object(), &human.helpPile_2->Object(),
                        &human.helpPile_3->Object()},
                       &human.handCards->Object(),
                       &human.playerName->Object(),
                       &counterWindow,
                       human.background,
                       human.Object().FindChild("nameplate")};
  arrangement.menu = &menuButton.Object();
  arrangement.undo = &undo.Object();
  arrangement.joker = &joker.Object();
  arrangement.hint = &hint.Object();
  driver.arrangeSeats = [&arrangement](int count) { arrangement.Arrange(count); };

  GameObject& reward = ui::Panel(w, "jokerRewardDialog", &ui, {0, 20, -60}, 560, 280, {0.12f, 0.10f, 0.08f, 1}, 26);
  reward.SetLocalScale({0, 0, 0});
  reward.AddComponent<AnimatedScaler>();
  reward.AddComponent<SoundSource>().sound = "dialog";
  reward.AddComponent<DialogDim>();
  auto& rewardDialog = reward.AddComponent<OkDialogControlller>();
  rewardDialog.textField = &ui::Label(w, "jokerRewardText", &reward, {0, 45, -1}, 500, 140, I18n::GetI18nString("rewarded_video"), 24);
  OkDialogControlller* rd = &rewardDialog;
  ui::Button(w, "jokerRewardOk", &reward, {-130, -90, -1}, 220, DIALOG_BUTTON_HEIGHT, I18n::GetI18nString("ok"), [rd, d] {
    rd->Hide();
    d->ShowJokerRewardVideo();
  });
  ui::Button(w, "jokerRewardCancel", &reward, {130, -90, -1}, 220, DIALOG_BUTTON_HEIGHT, I18n::GetI18nString("cancel"), [rd] { rd->Hide(); });
  driver.jokerRewardDialog = &rewardDialog;

  // The tips sit at the top of the window, clear of the middle piles they point at.
  GameObject& tipsRoot = AnchoredRoot(
      w, "tutorialUi",
      {.anchor = {0.5f, 1.0f}, .fitSize = {900, 720}, .uprightFitSize = {510, 330}, .fingerUnits = TIP_BUTTON_HEIGHT});
  GameObject& tipsPanel = ui::Panel(w, "tutorialDialog", &tipsRoot, {0, -130, -55}, 860, 232, {0.12f, 0.10f, 0.08f, 1}, 26);
  tipsPanel.SetLocalScale({0, 0, 0});
  tipsPanel.AddComponent<AnimatedScaler>();
  // It takes the touches; the shade round the lit piles does the dimming.
  tipsPanel.AddComponent<DialogDim>().alpha = 0;
  auto& tipsDialog = tipsPanel.AddComponent<OkDialogControlller>();
  tipsDialog.textField = &ui::Label(w, "tutorialText", &tipsPanel, {0, 36, -1}, 810, 132, "", 22);
  auto& tips = tipsPanel.AddComponent<TutorialTips>();
  tips.dialog = &tipsDialog;
  tips.highlight = &MakeTipHighlight(w, tipsPanel);
  tips.targets[0] = {&human.handCards->Object()};
  tips.targets[1] = {&human.stockPile->Object()};
  for (PileController* pile : driver.discardPiles) {
    tips.targets[2].push_back(&pile->Object());
    tips.targets[3].push_back(&pile->Object());
  }
  for (PileController* pile : {human.helpPile_0, human.helpPile_1, human.helpPile_2, human.helpPile_3})
    tips.targets[4].push_back(&pile->Object());
  TutorialTips* tp = &tips;
  auto& next = ui::Button(w, "tutorialNext", &tipsPanel, {130, -74, -1}, 220, TIP_BUTTON_HEIGHT, "", [tp] { tp->Next(); }, "green");
  tips.nextCaption = next.Object().GetComponentInChildren<TextLabel>();
  auto& skip = ui::Button(w, "tutorialSkip", &tipsPanel, {-130, -74, -1}, 220, TIP_BUTTON_HEIGHT, I18n::GetI18nString("skip"), [tp] { tp->Skip(); });
  auto& tipsPlace = tipsPanel.AddComponent<TipsPlace>();
  tipsPlace.text = tipsDialog.textField;
  tipsPlace.next = &next.Object();
  tipsPlace.skip = &skip.Object();
  auto& firstGame = tipsPanel.AddComponent<FirstTimeRunner>();
  firstGame.flagName = TUTORIAL_TIPS_KEY;
  firstGame.onStart.push_back([tp] { tp->Begin(); });

  driver.gameWonDialog = &EndDialog(w, ui, "gameWonDialog", I18n::GetI18nString("game_won"), false, driver);
  driver.gameLostDialog = &EndDialog(w, ui, "gameLostDialog", I18n::GetI18nString("game_lost"), true, driver);

  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([d] { d->ShowMainMenu(); });
  keys.AddComponent<TableKeys>().driver = &driver;

  // The statistics owner: the first one made lives on and runs the leaderboard requests.
  w.CreateObject("GlobalPlayerStatsController").AddComponent<GlobalPlayerStatsController>();

  AddAdFront(w, services);
}

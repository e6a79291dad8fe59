// Screen 1, the game table: the game stock, four discard piles and one seat per player, the undo
// and menu controls, the end dialogs, the joker button and its dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdMediator.h"
#include "app/OverlayAnchor.h"
#include "app/ScreenNumbers.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTexts.h"
#include "app/Ui.h"
#include "extras/FirstTimeRunner.h"
#include "i18n/TextTable.h"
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
// The table, in world units: this rectangle is always wholly visible.
constexpr float TABLE_WIDTH = 24, TABLE_HEIGHT = 16.5f;
constexpr float HUMAN_CARD = 1.25f, TABLE_CARD = 1.1f, OPPONENT_CARD = 0.62f;
constexpr float DIALOG_BUTTON_HEIGHT = 68, TIP_BUTTON_HEIGHT = 60;
constexpr Vec3 SEAT_BOTTOM{0, -5.6f, 0}, SEAT_LEFT{-9.6f, 0.6f, 0}, SEAT_TOP{0, 5.4f, 0}, SEAT_RIGHT{9.6f, 0.6f, 0};

// A window held upright: taller than wide by a margin, so a square one stays landscape.
bool Upright(const World& w) {
  const Vec2 size = w.WindowSize();
  return size.y > size.x * 1.05f;
}

// Seats and piles for the window's shape: the landscape table, or a taller one for phones held
// upright (opponents above, the player's own piles and hand in two rows below). It switches when
// the window turns and lets the driver lay the cards out again.
class TableArrangement : public Component {
 public:
  struct Place {
    GameObject* object;
    Vec3 landscape;
    Vec3 portrait;
    Vec2 landscapeRect{0, 0};  // (0, 0): the rectangle stays
    Vec2 portraitRect{0, 0};
  };
  GameObject* tableArea = nullptr;
  std::vector<Place> places;
  std::array<GameObject*, 4> seats{};
  int players = 4;

  void Arrange(int count) {
    players = count;
    Apply(Portrait());
  }

 protected:
  void Update() override {
    const bool portrait = Portrait();
    if (portrait == portrait_) return;
    Apply(portrait);
    if (GameController* d = GameController::instance; d && !d->cardElements.empty()) d->SynchWithBackend();
  }

 private:
  bool Portrait() const { return Upright(GetWorld()); }
  void Apply(bool portrait) {
    portrait_ = portrait;
    if (tableArea) {
      tableArea->SetRect(portrait ? 13.6f : TABLE_WIDTH, portrait ? 27.0f : TABLE_HEIGHT);
      // Upright, the room above the opponents is for the controls, which grow there.
      tableArea->SetLocalPosition({0, portrait ? 1.0f : 0.0f, 0});
    }
    for (const Place& p : places) {
      p.object->SetLocalPosition(portrait ? p.portrait : p.landscape);
      const Vec2 r = portrait ? p.portraitRect : p.landscapeRect;
      if (r.x > 0) p.object->SetRect(r.x, r.y);
    }
    // Opponents: across the top of an upright table, around a wide one.
    const Vec3 wide[3][3] = {{SEAT_TOP}, {SEAT_LEFT, SEAT_RIGHT}, {SEAT_LEFT, SEAT_TOP, SEAT_RIGHT}};
    const Vec3 tall[3][3] = {{{0, 9.3f, 0}}, {{-3.4f, 9.3f, 0}, {3.4f, 9.3f, 0}},
                             {{-3.4f, 9.3f, 0}, {0, 6.4f, 0}, {3.4f, 9.3f, 0}}};
    const int n = std::clamp(players, 2, 4);
    for (int i = 1; i < n; ++i)
      if (seats[static_cast<size_t>(i)])
        seats[static_cast<size_t>(i)]->SetLocalPosition(portrait ? tall[n - 2][i - 1] : wide[n - 2][i - 1]);
  }
  bool portrait_ = false;
};

// An interface element that sits elsewhere while the window is upright.
class UprightPlace : public Component {
 public:
  Vec3 landscape;
  Vec3 portrait;

 protected:
  void Update() override {
    Object().SetLocalPosition(Upright(GetWorld()) ? portrait : landscape);
  }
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

PlayerController& Seat(World& w, int index, bool human) {
  GameObject& seat = w.CreateObject("player" + std::to_string(index));
  seat.SetLocalPosition(human ? SEAT_BOTTOM : SEAT_TOP);
  auto& view = seat.AddComponent<PlayerController>();
  view.playerIndex = index;
  const float s = human ? HUMAN_CARD : OPPONENT_CARD;
  const float gap = human ? 1.7f : 0.8f;

  // The seat's light while the player is on turn: a bar under the seat (a whole panel would cost a
  // software renderer a large blend on every frame of a fade).
  GameObject& panel = w.CreateObject("background", &seat);
  panel.SetLocalPosition(human ? Vec3{0.3f, -1.35f, 5} : Vec3{0.4f, -0.62f, 5});
  panel.SetRect(human ? 22.2f : 4.9f, human ? 0.16f : 0.12f);
  auto& glow = panel.AddComponent<SpriteRenderer>();
  glow.color = {0.98f, 0.80f, 0.35f, 1};
  glow.cornerRadius = 0.06f;
  panel.SetAlpha(0.9f);
  view.background = &panel;

  const float stockX = human ? -9.6f : -1.6f;
  view.stockPile = &PileArea<PlayerGameStockPileController>(w, "stockPile", &seat, {stockX, 0, 0}, s, 0.02f);
  view.stockPile->showCardBackside = true;
  PileController** help[4] = {&view.helpPile_0, &view.helpPile_1, &view.helpPile_2, &view.helpPile_3};
  for (int h = 0; h < 4; ++h)
    *help[h] = &PileArea<HelpPileController>(w, "helpPile_" + std::to_string(h), &seat,
                                             {stockX + gap * static_cast<float>(h + 1) + (human ? 0.3f : 0.0f), 0, 0}, s,
                                             human ? 0.22f : 0.25f);
  if (human) {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {4.8f, 0, 0}, s, 0, true, 11.2f);
  } else {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {0.4f, 1.1f, 0}, s * 0.85f, 0, true, 4.4f);
    view.handCards->showCardBackside = true;
  }
  view.playerName = &WorldLabel(w, "name", &seat, human ? Vec3{-9.6f, 2.25f, -1} : Vec3{0.4f, 2.05f, -1}, human ? 3.0f : 4.6f,
                                human ? 0.38f : 0.3f);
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
    if (nextCaption) nextCaption->SetText(ScreenText(index_ == COUNT ? "ok" : "next"));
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

void SetUpGame(World& w) {
  GameObject& area = w.CreateObject("tableArea");
  area.SetRect(TABLE_WIDTH, TABLE_HEIGHT);
  GameObject& camera = w.CreateObject("mainCamera");
  camera.SetLocalPosition({0, 0, -10});
  camera.AddComponent<Camera>();
  camera.AddComponent<xol::core::CameraScaler>().rectToBeVisible = &area;

  ui::TableBackground(w);

  GameObject& driverObject = w.CreateObject("gameController");
  GameController& driver = driverObject.AddComponent<GameController>();
  driver.loadMainMenu = [] { MainMenuController::LoadMainMenuScene(); };

  driver.gameStockPile = &PileArea<PileController>(w, "gameStockPile", nullptr, {-5.0f, 0.6f, 0}, TABLE_CARD, 0.01f);
  driver.gameStockPile->showCardBackside = true;
  driver.gameStockPile->labelCardCounter = &WorldLabel(w, "gameStockCount", &driver.gameStockPile->Object(),
                                                       {0, -1.2f, -1}, 1.4f, 0.3f);
  for (size_t k = 0; k < 4; ++k)
    driver.discardPiles[k] = &PileArea<DisposePileController>(w, "discardPile" + std::to_string(k), nullptr,
                                                              {-2.7f + 1.8f * static_cast<float>(k), 0.6f, 0}, TABLE_CARD, 0.14f);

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
  auto& arrangement = area.AddComponent<TableArrangement>();
  arrangement.tableArea = &area;
  for (size_t i = 0; i < 4; ++i) arrangement.seats[i] = &driver.players[i]->Object();
  auto place = [&](GameObject& o, Vec3 tall, Vec2 tallRect = {0, 0}) {
    arrangement.places.push_back({&o, o.LocalPosition(), tall, o.HasRect() ? Vec2{o.RectWidth(), o.RectHeight()} : Vec2{0, 0},
                                  tallRect});
  };
  place(human.Object(), {0, -4.2f, 0});
  place(driver.gameStockPile->Object(), {-5.4f, 2.4f, 0});
  for (size_t k = 0; k < 4; ++k) place(driver.discardPiles[k]->Object(), {-3.2f + 2.05f * static_cast<float>(k), 2.4f, 0});
  // The player's own piles: stock and help piles in a row, the hand in a row below them.
  place(human.stockPile->Object(), {-5.6f, 0, 0});
  PileController* ownHelp[4] = {human.helpPile_0, human.helpPile_1, human.helpPile_2, human.helpPile_3};
  for (int h = 0; h < 4; ++h) place(ownHelp[h]->Object(), {-3.4f + 1.75f * static_cast<float>(h), 0, 0});
  place(human.handCards->Object(), {0, -3.9f, 0}, {13.2f, CARD_HEIGHT * HUMAN_CARD});
  place(human.playerName->Object(), {-5.6f, 2.25f, -1});
  place(*human.background, {0, -5.45f, 5}, {13.4f, 0.16f});
  driver.arrangeSeats = [&arrangement](int count) { arrangement.Arrange(count); };

  // The human player's score on a rolling counter, beside the name.
  GameObject& counterWindow = w.CreateObject("scoreCounter", &human.Object());
  counterWindow.SetLocalPosition({-9.6f, 1.65f, -1});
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
  place(counterWindow, {-5.6f, 1.65f, -1});

  GameObject& ui = ui::OverlayRoot(w, "gameUi");
  // The dialogs; upright they grow until their buttons suit a finger.
  auto& dialogsAnchor = ui.AddComponent<OverlayAnchor>();
  dialogsAnchor.fitSize = {720, 720};
  dialogsAnchor.uprightFitSize = {570, 420};
  dialogsAnchor.fingerUnits = DIALOG_BUTTON_HEIGHT;
  GameController* d = &driver;
  // The controls in the top corners; on an upright phone they grow to a size a finger can use,
  // and the joker button moves under the undo button, out of the banner's way.
  GameObject& topLeft = ui::OverlayRoot(w, "topBar");
  auto& leftAnchor = topLeft.AddComponent<OverlayAnchor>();
  leftAnchor.anchor = {0.0f, 1.0f};
  leftAnchor.fitSize = {800, 720};
  GameObject& topRight = ui::OverlayRoot(w, "topBarRight");
  auto& rightAnchor = topRight.AddComponent<OverlayAnchor>();
  rightAnchor.anchor = {1.0f, 1.0f};
  rightAnchor.fitSize = {800, 720};
  ui::Button(w, "menuButton", &topLeft, {120, -44, 0}, 200, 58, I18n::GetI18nString("menu"), [d] { d->ShowMainMenu(); });
  auto& undo = ui::Button(w, "undoButton", &topRight, {-120, -44, 0}, 200, 58, I18n::GetI18nString("undo"), [d] { d->UndoMove(); });
  undo.Object().SetLocalScale({1, 0, 1});
  driver.undoButton = &undo.Object();
  // A suggested move, lit on the table (also the H key).
  auto& hint = ui::Button(w, "hintButton", &topLeft, {340, -44, 0}, 200, 58, ScreenText("hint"), [d] { d->ShowHint(); });
  auto& hintPlace = hint.Object().AddComponent<UprightPlace>();
  hintPlace.landscape = {340, -44, 0};
  hintPlace.portrait = {120, -116, 0};

  auto& joker = ui::Button(w, "jokerButton", &topRight, {-340, -44, 0}, 220, 58, I18n::GetI18nString("get_joker"), nullptr);
  auto& jokerPlace = joker.Object().AddComponent<UprightPlace>();
  jokerPlace.landscape = {-340, -44, 0};
  jokerPlace.portrait = {-130, -116, 0};
  auto& jokerButton = joker.Object().AddComponent<GetJokerButtonController>();
  jokerButton.label = joker.Object().GetComponentInChildren<TextLabel>();
  jokerButton.onShowRewardDialog = [d] { d->ShowJokerRewardDialog(); };
  joker.onClick.push_back([&jokerButton] { jokerButton.GetJoker(); });
  driver.jokerRewardButton = &jokerButton;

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
  GameObject& tipsRoot = ui::OverlayRoot(w, "tutorialUi");
  auto& tipsAnchor = tipsRoot.AddComponent<OverlayAnchor>();
  tipsAnchor.anchor = {0.5f, 1.0f};
  tipsAnchor.fitSize = {900, 720};
  tipsAnchor.uprightFitSize = {510, 330};
  tipsAnchor.fingerUnits = TIP_BUTTON_HEIGHT;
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

  AddAdFront(w);
}

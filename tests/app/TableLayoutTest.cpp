// The game table at desktop and phone sizes, mid-game, with the banner's strip and without: no two
// piles, names, counters, controls or the banner lie over one another, and everything lies inside
// the window, cards and names a little away from its edges. Measured on the real screen.
#include <gtest/gtest.h>

#include <optional>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "SmallTables.h"
#include "app/AdOverlay.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TableHint.h"
#include "play/TutorialTips.h"
#include "extras/FirstTimeRunner.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "table/CardController2.h"
#include "table/CardFaceRenderer.h"
#include "table/CardLayouts.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;

namespace {

constexpr float EDGE = 8;  // cards and names keep this many pixels from the window's edge

struct Box {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  void Add(const Box& b) {
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
  }
  // Touching edges are no overlap: a tolerance of half a pixel for rounding.
  bool Overlaps(const Box& b) const {
    return left < b.right - 0.5f && b.left < right - 0.5f && top < b.bottom - 0.5f && b.top < bottom - 0.5f;
  }
};

std::string Describe(const Box& b) {
  std::ostringstream out;
  out << "(" << b.left << "," << b.top << " " << b.Width() << "x" << b.Height() << ")";
  return out.str();
}

// Any object of that name, shown or not.
GameObject* Named(World& w, const std::string& name) {
  for (const auto& o : w.Objects())
    if (o->Name() == name) return o.get();
  return nullptr;
}

Box WindowBox(const World& w, const GameObject& o) {
  Box box;
  for (const Vec3& corner : o.WorldCorners()) {
    const Vec2 p = w.LayerToWindow(corner, o.GetLayer());
    box.Add({p.x, p.y, p.x, p.y});
  }
  return box;
}

struct Element {
  std::string name;
  Box box;
  bool keepsFromEdge;  // a card or a name
};

// A table in the middle of a game: full help piles, discard piles of several cards, a hand of
// five for everyone.
GameState BusyTable(int players) {
  GameState gs;
  gs.SeedRandom(11);
  gs.pileSize = 20;
  gs.players.resize(static_cast<size_t>(players));
  const char* names[] = {"Annemarie", "Brannik", "Oselle", "Dravo"};
  for (int p = 0; p < players; ++p) {
    PlayerState& ps = gs.players[static_cast<size_t>(p)];
    ps.name = names[p];
    ps.score = 12345;
    for (int v : {12, 11, 10, 9, 8, 7, 6}) ps.stockPile.push_back(gs.CreateNewCard(v));
    for (int v : {1, 2, 3, 4, 5}) ps.handCards.push_back(gs.CreateNewCard(v));
    for (auto& help : ps.helpPiles)
      for (int v : {9, 10, 11, 12, 12}) help.push_back(gs.CreateNewCard(v));
  }
  for (size_t k = 0; k < gs.discardPiles.size(); ++k)
    for (int v = 1; v <= 3 + static_cast<int>(k) * 2; ++v) gs.discardPiles[k].push_back(gs.CreateNewCard(v));
  for (int i = 0; i < 40; ++i) gs.cardStock.push_back(gs.CreateNewCard(6));
  return gs;
}

struct Size {
  int width, height;
};

struct Case {
  Size size;
  bool ads;
  int players;
};

std::string Name(const Case& c) {
  return std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + (c.ads ? "_ads_" : "_noAds_") +
         std::to_string(c.players) + "players";
}

// The game screen as the program opens it, the banner up when ads are on.
class Game {
 public:
  explicit Game(const Case& c, const GameState* table = nullptr, const char* language = "de", bool hintDone = false,
                GameSettingsController::Speed speed = GameSettingsController::Speed::Normal) {
    store_.emplace(folder_.Path());
    store_->SetInt(TUTORIAL_TIPS_KEY, 1);
    GameSettingsController::AnimationSpeed(*store_, speed);
    if (hintDone) store_->SetInt(HELP_PILE_HINT_KEY, 1);
    const GameState saved = table ? *table : BusyTable(c.players);
    store_->SetString(GameController::STATE_KEY, *GameController::SerializeState(saved));
    world_ = std::make_unique<World>();
    world_->GetPlatform().languageOverride = language;
    const Vec2 window{static_cast<float>(c.size.width), static_cast<float>(c.size.height)};
    world_->SetWindowSize(window);
    world_->SetOverlayScale(std::min(window.x / 1280.0f, window.y / 720.0f));
    run_ = std::make_unique<HeadlessRunner>(*world_);
    if (c.ads) presenter_ = MakeAdOverlay(*world_);
    RegisterScreens(*world_, {.preferences = *store_, .ads = c.ads});
    world_->GetScreens().Open(screens::GAME);
    run_->RunFor(1.2f);
    run_->RunUntil([&] { return world_->Tweens().Playing() == 0; }, 10);
    if (c.ads) Named(*world_, "adBanner")->SetActive(true);
    ShowTheControls();
  }
  // The undo and joker buttons as they show once a move was made and a video is loaded.
  void ShowTheControls() {
    for (const char* shown : {"undoButton", "hintButton", "jokerButton"})
      if (GameObject* o = Named(*world_, shown)) {
        o->SetActive(true);
        o->SetLocalScale({1, 1, 1});
      }
    run_->Step();
  }
  ~Game() {
    run_.reset();
    world_.reset();
    presenter_.reset();
    store_.reset();
  }
  World& world() { return *world_; }
  HeadlessRunner& run() { return *run_; }
  PreferenceStore& Store() { return *store_; }

 private:
  TempFolder folder_;
  std::optional<PreferenceStore> store_;
  LogCapture log_;
  std::shared_ptr<xol::AdMediator::sdk::TestAdPresenter> presenter_;
  std::unique_ptr<World> world_;
  std::unique_ptr<HeadlessRunner> run_;
};

// Where a pile's cards can reach: its own rectangle, a stack grown by its three top steps, and the
// cards it holds now.
Box PileReach(const World& w, const PileController& pile) {
  const GameObject& o = pile.Object();
  Box box = WindowBox(w, o);
  if (const auto* stack = o.GetComponent<VerticalCardLayout>()) {
    const float grow = 3 * stack->stepY * box.Height();  // window y grows downwards
    box.Add({box.left, box.top - grow, box.right, box.bottom - grow});
  }
  return box;
}

std::vector<Element> TableElements(World& w) {
  std::vector<Element> elements;
  GameController& driver = *GameDriver(w);
  std::vector<PileController*> piles{driver.gameStockPile};
  for (PileController* p : driver.discardPiles) piles.push_back(p);
  for (PlayerController* seat : driver.players) {
    if (!seat->Object().ActiveInHierarchy()) continue;
    for (PileController* p : seat->Piles()) piles.push_back(p);
    if (seat->playerName) elements.push_back({seat->Object().Name() + "/name", WindowBox(w, seat->playerName->Object()), true});
    if (const TextLabel* count = seat->stockPile->labelCardCounter)
      elements.push_back({seat->Object().Name() + "/stockCount", WindowBox(w, *count->Object().Parent()), true});
  }
  for (PileController* pile : piles) {
    Box reach = PileReach(w, *pile);
    for (CardController2* card : pile->cardElements)
      if (card->Object().ActiveInHierarchy()) {
        const Box c = WindowBox(w, card->Object());
        reach.Add(c);
        elements.push_back({card->Object().Name() + " (card)", c, true});
      }
    elements.push_back({pile->Object().Path(), reach, true});
  }
  if (GameObject* counter = Named(w, "scoreCounter"))
    for (GameObject* child : counter->Children()) elements.push_back({"scoreCounter", WindowBox(w, *child), true});
  if (driver.gameStockPile->labelCardCounter)
    elements.push_back({"gameStockCount", WindowBox(w, driver.gameStockPile->labelCardCounter->Object()), false});
  // Texts of the table other than the ones above: the turn's announcement and hints.
  for (const auto& object : w.Objects()) {
    const GameObject& o = *object;
    if (!o.ActiveInHierarchy() || !o.HasRect() || o.GetLayer() != Layer::World) continue;
    const auto* label = o.GetComponent<TextLabel>();
    if (!label || label->Text().empty() || !o.Name().starts_with("tableHint")) continue;
    elements.push_back({o.Name(), WindowBox(w, o), false});
  }
  for (const char* control : {"menuButton", "undoButton", "hintButton", "jokerButton", "adBanner"})
    if (GameObject* o = Named(w, control); o && o->ActiveInHierarchy()) elements.push_back({control, WindowBox(w, *o), false});
  return elements;
}

bool IsCard(const Element& e) { return e.name.ends_with("(card)"); }

class TableLayout : public testing::TestWithParam<Case> {};

// Nothing of the table overlaps, everything lies inside the window, and upright the controls are
// a finger's height.
void ExpectATidyTable(World& w) {
  const Vec2 window = w.WindowSize();
  const std::vector<Element> elements = TableElements(w);
  ASSERT_GT(elements.size(), 20u);
  for (const Element& e : elements) {
    SCOPED_TRACE(e.name + " " + Describe(e.box));
    ASSERT_FALSE(e.box.Empty()) << "not shown";
    const float edge = e.keepsFromEdge ? EDGE : 0.0f;
    EXPECT_GE(e.box.left, edge);
    EXPECT_GE(e.box.top, edge);
    EXPECT_LE(e.box.right, window.x - edge);
    EXPECT_LE(e.box.bottom, window.y - edge);
    if (e.name.ends_with("Button") && theme::IsUpright(window)) {
      EXPECT_GE(e.box.Height(), theme::MIN_BUTTON_DP * theme::PixelsPerDp(window)) << "a finger's height upright";
    }
  }
  // Cards lie on their own pile, whose reach holds them; piles, texts and controls lie apart.
  for (size_t i = 0; i < elements.size(); ++i)
    for (size_t j = i + 1; j < elements.size(); ++j) {
      const Element& a = elements[i];
      const Element& b = elements[j];
      if (IsCard(a) || IsCard(b)) continue;
      EXPECT_FALSE(a.box.Overlaps(b.box)) << a.name << " " << Describe(a.box) << " overlaps " << b.name << " "
                                          << Describe(b.box);
    }
}

TEST_P(TableLayout, NothingOverlapsAndEverythingLiesInsideTheWindow) {
  Game game(GetParam());
  ExpectATidyTable(game.world());
}

// A window turned or resized mid-game: the table is laid out again for the new shape.
TEST(TableLayout, ATurnedWindowGetsItsOwnLayout) {
  for (const auto& [from, to] : {std::pair{Size{1280, 720}, Size{720, 1280}}, std::pair{Size{720, 1280}, Size{2560, 1440}},
                                 std::pair{Size{1920, 1080}, Size{800, 600}}}) {
    SCOPED_TRACE(std::to_string(to.width) + "x" + std::to_string(to.height));
    Game game({from, true, 4});
    World& w = game.world();
    const Vec2 window{static_cast<float>(to.width), static_cast<float>(to.height)};
    w.SetWindowSize(window);
    w.SetOverlayScale(std::min(window.x / 1280.0f, window.y / 720.0f));
    game.run().RunFor(1.0f);
    game.ShowTheControls();
    ExpectATidyTable(w);
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (Size s : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}, Size{1024, 768}, Size{720, 1280},
                 Size{1080, 2400}, Size{560, 790}, Size{600, 600}})
    for (bool ads : {true, false})
      for (int players : {2, 3, 4}) cases.push_back({s, ads, players});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TableLayout, testing::ValuesIn(Cases()), [](const auto& testInfo) { return Name(testInfo.param); });

// The measures a player notices: cards large enough to read and to touch at every size.
struct CardSizes {
  float hand, opponent;  // card widths in pixels
};

CardSizes Measure(const Case& c) {
  Game game(c);
  World& w = game.world();
  GameController& driver = *GameDriver(w);
  const auto width = [&](PileController* pile) { return WindowBox(w, pile->cardElements.back()->Object()).Width(); };
  return {width(driver.players[0]->handCards), width(driver.players[1]->stockPile)};
}

TEST(TableLayout, CardsFollowTheWindow) {
  struct Expect {
    Size size;
    float handAtLeast, opponentAtLeast;
  };
  // Upright, the own hand is about a fifth of the width per card.
  for (const Expect& e : {Expect{{720, 1280}, 720 * 0.17f, 38}, Expect{{1080, 2400}, 1080 * 0.17f, 60},
                          Expect{{800, 600}, 60, 30}, Expect{{1280, 720}, 80, 40}, Expect{{2560, 1440}, 160, 80}}) {
    SCOPED_TRACE(std::to_string(e.size.width) + "x" + std::to_string(e.size.height));
    const CardSizes s = Measure({e.size, true, 4});
    const std::string at = std::to_string(e.size.width) + "x" + std::to_string(e.size.height);
    RecordProperty("hand_" + at, std::to_string(s.hand));
    RecordProperty("opponent_" + at, std::to_string(s.opponent));
    EXPECT_GE(s.hand, e.handAtLeast);
    EXPECT_LE(s.hand, static_cast<float>(e.size.width) / 5.0f);
    EXPECT_GE(s.opponent, e.opponentAtLeast);
  }
}

// The six window sizes of phones and desktops, with the banner, with two and four players.
std::vector<Case> GlanceCases() {
  std::vector<Case> cases;
  for (Size s : {Size{720, 1280}, Size{1080, 2400}, Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}})
    for (int players : {2, 4}) cases.push_back({s, true, players});
  return cases;
}

// The counts the game is about: every stock pile shows how many cards it holds, readable beside
// its cards, at every size with two and four players; and upright the discard piles are a
// finger wide, 48 dp also on a phone 360 dp across.
TEST(TableGlance, EveryStockPileShowsItsCountAndDiscardPilesAreAFingerWide) {
  for (const Case& c : GlanceCases()) {
      const Size s = c.size;
      const int players = c.players;
      SCOPED_TRACE(Name(c));
      Game game(c);
      World& w = game.world();
      GameController& driver = *GameDriver(w);
      for (int p = 0; p < players; ++p) {
        PlayerController& seat = *driver.players[static_cast<size_t>(p)];
        const TextLabel* count = seat.stockPile->labelCardCounter;
        ASSERT_NE(count, nullptr) << "seat " << p;
        ASSERT_TRUE(count->Object().ActiveInHierarchy());
        EXPECT_EQ(count->Text(), std::to_string(driver.gameState.players[static_cast<size_t>(p)].stockPile.size()));
        const float cardWidth = WindowBox(w, seat.stockPile->cardElements.back()->Object()).Width();
        const float fontPx = WindowBox(w, count->Object()).Height() / 1.2f;
        RecordProperty("count_" + Name(c) + "_" + std::to_string(p), std::to_string(fontPx));
        EXPECT_GE(fontPx, 0.35f * cardWidth) << "seat " << p << ": the count reads beside its cards";
      }
      const float discard = WindowBox(w, driver.discardPiles[0]->Object()).Width();
      RecordProperty("discard_" + Name(c), std::to_string(discard));
      if (theme::IsUpright(w.WindowSize())) {
        EXPECT_GE(discard, 48.0f * static_cast<float>(s.width) / 360.0f);
      }
    }
}

// The opponents' cards that can be played, their stock pile's top and their help piles' tops, read
// at arm's length on a phone held upright with four players (their digits at least 24 px tall),
// and larger than they were at 800x600; each seat stands clearly apart from the next, with more
// felt between two seats than between the piles of one.
TEST(TableGlance, OpponentsTopCardsReadAtArmsLengthAndTheirSeatsStandApart) {
  struct Expect {
    Size size;
    float digitsAtLeast;
  };
  for (const Expect& e : {Expect{{720, 1280}, 24}, Expect{{1080, 2400}, 24}, Expect{{800, 600}, 16}}) {
    const Case c{e.size, true, 4};
    SCOPED_TRACE(Name(c));
    Game game(c);
    World& w = game.world();
    GameController& driver = *GameDriver(w);
    std::vector<Box> seats;
    for (size_t p = 1; p < 4; ++p) {
      PlayerController& seat = *driver.players[p];
      Box whole;
      float smallest = 1e9f;
      for (PileController* pile : seat.Piles()) {
        whole.Add(PileReach(w, *pile));
        for (CardController2* card : pile->cardElements)
          if (card->Object().ActiveInHierarchy()) whole.Add(WindowBox(w, card->Object()));
        if (pile == seat.handCards || pile->cardElements.empty()) continue;
        smallest = std::min(smallest, WindowBox(w, pile->cardElements.back()->Object()).Width());
      }
      whole.Add(WindowBox(w, seat.playerName->Object()));
      whole.Add(WindowBox(w, *seat.stockPile->labelCardCounter->Object().Parent()));
      seats.push_back(whole);
      const float digits = CardFaceRenderer::NumeralPixels(smallest);
      RecordProperty("opponent_digits_" + Name(c) + "_" + std::to_string(p), std::to_string(digits));
      EXPECT_GE(digits, e.digitsAtLeast) << "seat " << p << ": a top card " << smallest << " px wide";
    }
    // The felt between two piles of one seat: its stock pile and first help pile.
    PlayerController& first = *driver.players[1];
    const Box stock = WindowBox(w, first.stockPile->Object()), help = WindowBox(w, first.helpPile_0->Object());
    const float inside = std::max(std::max(help.left - stock.right, stock.left - help.right), std::max(help.top - stock.bottom, stock.top - help.bottom));
    for (size_t i = 0; i < seats.size(); ++i)
      for (size_t j = i + 1; j < seats.size(); ++j) {
        const Box& a = seats[i];
        const Box& b = seats[j];
        const float apart = std::max(std::max(b.left - a.right, a.left - b.right), std::max(b.top - a.bottom, a.top - b.bottom));
        RecordProperty("seats_apart_" + Name(c) + "_" + std::to_string(i + 1) + std::to_string(j + 1), std::to_string(apart));
        EXPECT_GE(apart, 24.0f) << "seats " << i + 1 << " and " << j + 1 << " " << Describe(a) << " " << Describe(b);
        EXPECT_GE(apart, 3 * inside) << "seats " << i + 1 << " and " << j + 1;
      }
  }
}

// On a desktop window the own hand is a larger share of the width than before (84 px at 1280x720,
// 6.6%), and the help piles stand apart from it by at least half a card, with two and four players.
TEST(TableGlance, OnADesktopTheHandIsLargerAndStandsApartFromTheHelpPiles) {
  for (const Size s : {Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440}})
    for (int players : {2, 4}) {
      const Case c{s, true, players};
      SCOPED_TRACE(Name(c));
      Game game(c);
      World& w = game.world();
      PlayerController& me = *GameDriver(w)->players[0];
      const Box first = WindowBox(w, me.handCards->cardElements.front()->Object());
      Box help;
      for (size_t h = 0; h < 4; ++h) help.Add(PileReach(w, *me.HelpPile(h)));
      RecordProperty("hand_" + Name(c), std::to_string(first.Width()));
      RecordProperty("help_to_hand_" + Name(c), std::to_string(first.left - help.right));
      EXPECT_GE(first.Width(), 0.07f * static_cast<float>(s.width));
      EXPECT_GE(first.left - help.right, 0.5f * first.Width()) << "help piles " << Describe(help) << ", hand " << Describe(first);
    }
}

// A hand card chosen at every size with two and four players: the lights of the piles that take it
// lie inside the window with felt between neighbours, and upright the raised card leaves most of
// the stock pile's top card in sight.
TEST(TableGlance, AChosenCardsLightsStayApartAndInsideTheWindow) {
  for (const Case& c : GlanceCases()) {
    const Size s = c.size;
    SCOPED_TRACE(Name(c));
    Game game(c);
    World& w = game.world();
    GameController& driver = *GameDriver(w);
    CardController2& chosen = *driver.players[0]->handCards->cardElements.front();
    game.run().TapObject(chosen.Object());
    game.run().Step();
    ASSERT_TRUE(chosen.IsCardSelected());
    std::vector<Box> lights;
    for (const auto& o : w.Objects())
      if (o->Name() == "light" && o->ActiveInHierarchy()) lights.push_back(WindowBox(w, *o));
    ASSERT_GE(lights.size(), 4u) << "the four help piles take a hand card";
    for (size_t i = 0; i < lights.size(); ++i) {
      SCOPED_TRACE(Describe(lights[i]));
      EXPECT_GE(lights[i].left, 0);
      EXPECT_GE(lights[i].top, 0);
      EXPECT_LE(lights[i].right, static_cast<float>(s.width));
      EXPECT_LE(lights[i].bottom, static_cast<float>(s.height));
      for (size_t j = i + 1; j < lights.size(); ++j) {
        Box apart = lights[j];
        apart.left -= 2;
        apart.right += 2;
        EXPECT_FALSE(lights[i].Overlaps(apart)) << "merges with " << Describe(lights[j]);
      }
    }
    const Box card = WindowBox(w, chosen.Object());
    const Box stock = WindowBox(w, driver.players[0]->stockPile->cardElements.back()->Object());
    const float covered = std::max(0.0f, std::min(card.right, stock.right) - std::max(card.left, stock.left)) > 0
                              ? std::max(0.0f, std::min(card.bottom, stock.bottom) - std::max(card.top, stock.top))
                              : 0.0f;
    RecordProperty("stock_covered_" + Name(c), std::to_string(covered / stock.Height()));
    EXPECT_LE(covered, 0.25f * stock.Height()) << "of the stock's top card";
  }
}

// A refused move says why in the player's language on the line above the own seat, then the
// line says "Your turn" again.
TEST(TableGlance, ARefusedMoveSaysWhyInThePlayersLanguage) {
  struct Expect {
    const char* language;
    const char* five;  // a 5 laid on the first discard pile, which holds 3 cards
    const char* two;   // a 2 there
    const char* yourTurn;
  };
  for (const Expect& e : {Expect{"en", "A 5 goes on a pile that holds 4 cards.", "A 2 goes on a pile that holds 1 card.", "Your turn"},
                          Expect{"de", "Eine 5 kommt auf einen Stapel mit 4 Karten.", "Eine 2 kommt auf einen Stapel mit 1 Karte.", "Du bist am Zug"},
                          Expect{"fr", "Un 5 se pose sur une pile de 4 cartes.", "Un 2 se pose sur une pile d'une carte.", "À vous de jouer"},
                          Expect{"ru", "5 кладётся на стопку из 4 карт.", "2 кладётся на стопку из 1 карты.", "Твой ход"}}) {
    SCOPED_TRACE(e.language);
    Game game({{720, 1280}, false, 2}, nullptr, e.language, true);
    GameController& driver = *GameDriver(game.world());
    const auto line = [&] { return Named(game.world(), "tableHint")->GetComponent<TextLabel>()->Text(); };
    const auto tryOnFirstPile = [&](size_t handIndex) {
      game.run().TapObject(driver.players[0]->handCards->cardElements.at(handIndex)->Object());
      game.run().TapObject(driver.discardPiles[0]->Object());
      game.run().Step(3);
    };
    tryOnFirstPile(4);  // the hand is 1 to 5
    EXPECT_EQ(line(), e.five);
    tryOnFirstPile(1);
    EXPECT_EQ(line(), e.two);
    game.run().RunFor(TableHint::REFUSAL_SECONDS + 0.5f);
    EXPECT_EQ(line(), e.yourTurn);
  }
}

// A card leaving a stock pile: its count follows the model in the next frame, swells and flashes,
// then settles again.
TEST(TableGlance, AStockCountChangesVisiblyWhenACardLeaves) {
  Game game({{720, 1280}, false, 2}, nullptr, "en");
  GameController& driver = *GameDriver(game.world());
  PileController& stock = *driver.players[0]->stockPile;
  TextLabel& count = *stock.labelCardCounter;
  const Color settled = count.color;
  ASSERT_EQ(count.Text(), "7");
  // The stock's top card is a 6; the second discard pile holds 1 to 5.
  game.run().TapObject(stock.cardElements.back()->Object());
  game.run().TapObject(driver.discardPiles[1]->Object());
  game.run().Step();
  EXPECT_EQ(count.Text(), "6");
  EXPECT_EQ(count.Text(), std::to_string(driver.gameState.players[0].stockPile.size()));
  EXPECT_FALSE(count.color == settled) << "flashes";
  float largest = 0;
  for (int frame = 0; frame < 20; ++frame) {
    game.run().Step();
    largest = std::max(largest, count.Object().LocalScale().x);
  }
  EXPECT_GT(largest, 1.3f) << "swells";
  game.run().RunFor(1.0f);
  EXPECT_FLOAT_EQ(count.Object().LocalScale().x, 1.0f);
  EXPECT_TRUE(count.color == settled);
}

// The points a move earns fly from the discard pile to the score across the line above the seat:
// while they cross it the line steps out of sight, and it is back once they have passed.
TEST(TableGlance, ThePointsAreNeverDrawnOverTheLineAboveTheSeat) {
  for (const Size s : {Size{720, 1280}, Size{1280, 720}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    Game game({s, false, 2}, nullptr, "en", true);
    World& w = game.world();
    GameController& driver = *GameDriver(w);
    GameObject& line = *Named(w, "tableHint");
    ASSERT_FALSE(line.GetComponent<TextLabel>()->Text().empty());
    // The stock's top card is a 6; the second discard pile holds 1 to 5.
    game.run().TapObject(driver.players[0]->stockPile->cardElements.back()->Object());
    game.run().TapObject(driver.discardPiles[1]->Object());
    int crossing = 0, flying = 0, hidden = 0;
    for (int frame = 0; frame < 180; ++frame) {
      game.run().Step();
      bool over = false;
      for (const auto& o : w.Objects()) {
        const auto* points = o->GetComponent<TextLabel>();
        if (!points || !o->ActiveInHierarchy() || !points->Text().starts_with("+") || o->Name() != "deltaScoreTemplate") continue;
        ++flying;
        if (WindowBox(w, *o).Overlaps(WindowBox(w, line))) over = true;
      }
      if (over) ++crossing;
      if (line.AlphaInHierarchy() == 0) ++hidden;
      if (over) EXPECT_FLOAT_EQ(line.AlphaInHierarchy(), 0.0f) << "frame " << frame;
    }
    EXPECT_GT(flying, 0) << "the points flew";
    EXPECT_GT(crossing, 0) << "the points crossed the line";
    EXPECT_LE(hidden, crossing + 8) << "out of sight only while the points pass, give or take a few frames";
    EXPECT_FLOAT_EQ(line.AlphaInHierarchy(), 1.0f);
  }
}

// The turn: the seat on turn is lit, the player reads "Your turn" when the turn comes back, and is
// told what ends a turn until having once done it; then "Your turn" stays for the whole turn.
TEST(TableTurn, TheSeatOnTurnIsLitAndThePlayerIsToldWhatEndsTheTurnUntilHavingDoneIt) {
  GameState table = SmallTable();
  Game game({{1280, 720}, false, 2}, &table, "en");
  World& w = game.world();
  GameController& driver = *GameDriver(w);
  const auto lit = [&](int seat) { return driver.players[static_cast<size_t>(seat)]->background->Alpha(); };
  const auto line = [&] { return Named(w, "tableHint")->GetComponent<TextLabel>()->Text(); };
  EXPECT_GT(lit(0), 0.5f);
  EXPECT_FLOAT_EQ(lit(1), 0);
  EXPECT_EQ(line(), "Your turn");
  game.run().RunFor(2);
  EXPECT_EQ(line(), "A hand card on a discard pile ends your turn.");

  // A hand card on a help pile: the computer's turn, then the player's again.
  game.run().TapObject(driver.cardElements.at(driver.gameState.players[0].handCards[0]->id)->Object());
  game.run().TapObject(driver.players[0]->helpPile_0->Object());
  ASSERT_TRUE(game.run().RunUntil([&] { return driver.AiRoundRunning(); }, 5));
  game.run().RunFor(0.3f);
  EXPECT_GT(lit(1), 0.5f);
  EXPECT_FLOAT_EQ(lit(0), 0);
  EXPECT_EQ(line(), "");
  EXPECT_EQ(game.Store().GetInt(HELP_PILE_HINT_KEY, 0), 1) << "the player has done it: stored";
  ASSERT_TRUE(game.run().RunUntil([&] { return !driver.AiRoundRunning() && driver.gameState.playerOnTurn == 0; }, 30));
  game.run().RunFor(0.3f);
  EXPECT_GT(lit(0), 0.5f);
  EXPECT_EQ(line(), "Your turn") << "announced when the turn comes back";
  game.run().RunFor(2);
  EXPECT_EQ(line(), "Your turn") << "no hint once done, and the cue stays";
  EXPECT_GT(lit(0), 0.5f);
}

// The computer players' round with four players, at normal and instant speed: when the next seat
// starts to move, the seat that moved before was lit until then.
TEST(TableTurn, TheLitSeatIsTheOneThatMoves) {
  using Speed = GameSettingsController::Speed;
  for (Speed speed : {Speed::Normal, Speed::Instant}) {
    SCOPED_TRACE(speed == Speed::Normal ? "normal" : "instant");
    // The opponents' stock piles are 12s that nothing takes: nobody wins this round.
    GameState table = BusyTable(4);
    for (size_t p = 1; p < 4; ++p)
      for (CardPtr& card : table.players[p].stockPile) card->value = 12;
    Game game({{720, 1280}, false, 4}, &table, "en", true, speed);
    World& w = game.world();
    GameController& driver = *GameDriver(w);
    const auto shape = [&](size_t seat) {
      const PlayerState& ps = driver.gameState.players[seat];
      std::vector<size_t> sizes{ps.stockPile.size(), ps.handCards.size()};
      for (const auto& help : ps.helpPiles) sizes.push_back(help.size());
      return sizes;
    };
    const auto lit = [&] {
      int seatLit = -1;
      for (size_t seat = 0; seat < 4; ++seat)
        if (driver.players[seat]->background->Alpha() > 0.5f) seatLit = static_cast<int>(seat);
      return seatLit;
    };
    std::vector<std::vector<size_t>> before;
    for (size_t seat = 0; seat < 4; ++seat) before.push_back(shape(seat));
    game.run().TapObject(driver.cardElements.at(driver.gameState.players[0].handCards[0]->id)->Object());
    game.run().TapObject(driver.players[0]->helpPile_0->Object());
    ASSERT_TRUE(game.run().RunUntil([&] { return driver.AiRoundRunning(); }, 5));
    int mover = -1, checked = 0, frames = 0, firstMoveFrame = -1, litWhileMoving = 0;
    // The plate's fade, and a frame's slack.
    const int fadeFrames = static_cast<int>(PlayerController::ANIMATION_DURATION * 60) + 2;
    while (driver.AiRoundRunning() && frames < 60 * 60) {
      // How the table looked just before this frame's change: the last frame of the last move.
      const int litBefore = lit();
      game.run().Step();
      ++frames;
      for (size_t seat = 1; seat < 4; ++seat) {
        if (shape(seat) == before[seat]) continue;
        before[seat] = shape(seat);
        if (mover > 0 && static_cast<size_t>(mover) != seat) {
          EXPECT_EQ(litBefore, mover) << "frame " << frames << ": seat " << mover << " moved";
          ++checked;
        }
        if (mover != static_cast<int>(seat)) firstMoveFrame = frames;
        mover = static_cast<int>(seat);
      }
      // Once a seat's first card has landed and the plate has faded in, that seat is lit, not the
      // one before it.
      if (mover > 0 && frames == firstMoveFrame + fadeFrames) {
        EXPECT_EQ(lit(), mover) << "frame " << frames << ": seat " << mover << " is moving";
        ++litWhileMoving;
      }
    }
    EXPECT_GE(checked, 2) << "every opponent moved";
    EXPECT_GE(litWhileMoving, 3) << "every opponent was seen moving";
    RecordProperty(std::string("round_seconds_") + (speed == Speed::Normal ? "normal" : "instant"),
                   std::to_string(static_cast<float>(frames) / 60.0f));
  }
}

// A player who takes long over a turn still reads whose turn it is, in every language.
TEST(TableTurn, APlayerWhoHasEndedATurnBeforeIsNotToldAgainAndReadsYourTurnAllTurnLong) {
  struct Expect {
    const char* language;
    const char* yourTurn;
  };
  for (const Expect& e : {Expect{"de", "Du bist am Zug"}, Expect{"fr", "À vous de jouer"}, Expect{"ru", "Твой ход"}}) {
    SCOPED_TRACE(e.language);
    GameState table = SmallTable();
    Game game({{720, 1280}, false, 2}, &table, e.language, true);
    const auto line = [&] { return Named(game.world(), "tableHint")->GetComponent<TextLabel>()->Text(); };
    EXPECT_EQ(line(), e.yourTurn);
    game.run().RunFor(2);
    EXPECT_EQ(line(), e.yourTurn);
    game.run().RunFor(60);
    EXPECT_EQ(line(), e.yourTurn) << "a minute into the turn";
  }
}

}  // namespace

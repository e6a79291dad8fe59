// The start of a game (the deal, the names, the first tips) and its end (the end dialogs, play
// again, the joker button), and dialogs that keep touches from what lies behind them, all through
// the real screens on the headless backend.
#include <gtest/gtest.h>

#include <optional>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "SmallTables.h"
#include "ads/ConsentDialogController.h"
#include "app/ScreenTable.h"
#include "extras/LinkedAppButton.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameConfigController.h"
#include "play/GameController.h"
#include "play/GameEndDialogController.h"
#include "play/GetJokerButtonController.h"
#include "play/OkDialogControlller.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "game/StateJson.h"
#include "i18n/TextTable.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/counter/AnimatedCounterController.h"
#include "stats/counter/DigitAnimator.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"
#include "util/DialogDim.h"

using namespace runtime;

namespace {

// What a test may vary before the program starts. The saved table is held by plain pointer and
// read in Program's constructor, so it must still exist at that point. The defaults give a fresh
// English game at 1280x800 with the tips turned off.
struct Options {
  const GameState* saved = nullptr;
  int screen = screens::GAME;
  bool tips = false;
  std::string language = "en";
  Vec2 window{1280, 800};
  std::function<void(PreferenceStore&)> beforeStart;
  Addresses addresses;
};

// The program on the headless backend with a fresh preference store, opened at one screen.
struct Program {
  // Declared before the store, so the folder is destroyed after it and the store has its files for
  // as long as it lives.
  TempFolder folder;
  std::optional<PreferenceStore> store;
  LogCapture log;
  std::unique_ptr<World> world;
  std::unique_ptr<HeadlessRunner> run;

  // Everything a screen reads at its start has to be in the store before Open is called, so the
  // preferences are written first, then the world is built and sized, and the screen is opened
  // last.
  explicit Program(const Options& o = {}) {
    store.emplace(folder.Path());
    // A set key counts the tips as seen. With o.tips the key stays unset, and the tips come up
    // after the deal.
    if (!o.tips) store->SetInt(TUTORIAL_TIPS_KEY, 1);
    store->SetInt(std::string(xol::ConsentDialogController::CONSENT_KEY), 1);
    if (o.saved) store->SetString(GameController::STATE_KEY, *GameController::SerializeState(*o.saved));
    // Runs after the entries above, so a test can overwrite them as well as add its own.
    if (o.beforeStart) o.beforeStart(*store);
    world = std::make_unique<World>();
    world->GetPlatform().languageOverride = o.language;
    world->SetWindowSize(o.window);
    // The narrower fit decides: 1280x800 gives min(1, 1.11) = 1, while 720x1280 gives min(0.5625,
    // 1.78) = 0.5625.
    world->SetOverlayScale(std::min(o.window.x / 1280.0f, o.window.y / 720.0f));  // as the window sets it
    run = std::make_unique<HeadlessRunner>(*world);
    RegisterScreens(*world, {.preferences = *store, .addresses = o.addresses});
    world->GetScreens().Open(o.screen);
    run->Step(2);  // the screen is set up at the end of the first frame and starts in the next
  }
  // Takes things down in the reverse of their making: the runner refers to the world, and the
  // world's screens were given the store. Resetting the store here also puts its end before that
  // of the log, which the order of the members alone would not do.
  ~Program() {
    run.reset();
    world.reset();
    store.reset();
  }
  PreferenceStore& Store() { return *store; }
  // Valid on the game screen only: GameDriver gives a null pointer where there is no game, and
  // this dereferences it. Look it up again after a change of screen, since the old controller goes
  // with the old screen.
  GameController& Driver() { return *GameDriver(*world); }
  GameState& State() { return Driver().gameState; }
  // Returns the first living object of that name. Destroyed ones may still be in the list, so they
  // are passed over. A missing name throws, which ends the test with the name in the message
  // instead of a null access.
  GameObject& Find(const std::string& name) {
    for (const auto& o : world->Objects())
      if (o->Name() == name && !o->IsDestroyed()) return *o;
    throw std::runtime_error("no object " + name);
  }
  template <typename T>
  T& Get(const std::string& name) {
    T* c = Find(name).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + name);
    return *c;
  }
  // Views are keyed by card id and exist only once the deal has begun; before that, at() throws.
  CardController2& View(const CardPtr& card) { return *Driver().cardElements.at(card->id); }
  void Tap(const CardPtr& card) { run->TapObject(View(card).Object()); }
  void Tap(PileController& pile) { run->TapObject(pile.Object()); }
  void Click(const std::string& name) { run->TapObject(Find(name)); }
  int Screen() const { return world->GetScreens().Current(); }
  // The fixed run comes first because the table is also quiet before the deal starts, and the
  // condition below could hold at once. After it, the wait goes on until the computer players are
  // done and no tween plays. The outcome of that wait is not reported, so a test that depends on
  // it must check for itself.
  void Settle(float seconds = 2.0f) {
    run->RunFor(seconds);
    run->RunUntil([&] { return !Driver().AiRoundRunning() && world->Tweens().Playing() == 0; }, 120);
  }
  // Counts log entries whose whole text equals the given one; part of a line does not match.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& e : log.Entries())
      if (e.text == text) ++n;
    return n;
  }
  // An object's box in window pixels (y up), from its corners on its layer.
  Rect ScreenBox(const GameObject& o) const {
    // The bounds start inside out, so the first corner sets all four. Taking the extremes of the
    // corners gives the upright box around an object even if it is rotated.
    float l = 1e9f, r = -1e9f, b = 1e9f, t = -1e9f;
    for (const Vec3& c : o.WorldCorners()) {
      const Vec2 s = world->LayerToScreen(c, o.GetLayer());
      l = std::min(l, s.x);
      r = std::max(r, s.x);
      b = std::min(b, s.y);
      t = std::max(t, s.y);
    }
    return {l, b, r - l, t - b};
  }
};

// Boxes that merely touch do not overlap: one from x 0 to 10 and one starting at 10 fail the
// strict comparison.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// The slack forgives rounding of up to half a pixel on each side. The order of the arguments
// matters: the first box is the one that must be contained.
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

// The two ways a small table ends: the human lays the last stock card, or the computer player
// lays its last one in the round after the human's turn.
enum class End { Won, Lost };
// A lone 1 on the stock pile can be laid on an empty discard pile, so whoever holds it is one move
// from winning. The other side keeps its default stock.
GameState EndingTable(End end) { return end == End::Won ? SmallTable({1}) : SmallTable({12, 7}, {1}); }
// For a win the human lays the 1 from the stock on the third discard pile. For a loss the human
// puts hand card index 2, the first 9 of 1, 5, 9, 9, 9, on a help pile, which ends the turn and
// lets the computer lay its 1. A failed ASSERT here leaves only this helper, and the calling test
// goes on.
void PlayToTheEnd(Program& p, End end) {
  p.Settle();
  if (end == End::Won) {
    p.Tap(p.State().players[0].stockPile.back());
    p.Tap(*p.Driver().discardPiles[2]);
  } else {
    p.Tap(p.State().players[0].handCards[2]);
    p.Tap(*p.Driver().players[0]->helpPile_0);
  }
  p.run->RunUntil([&] { return p.Driver().GameEnded(); }, 30);
  ASSERT_TRUE(p.Driver().GameEnded());
}
const char* DialogOf(End end) { return end == End::Won ? "gameWonDialog" : "gameLostDialog"; }

// A rewarded video that is always ready, so the joker button would be offered.
struct ReadyVideo : JokerVideoSource {
  bool IsRewardedVideoLoaded() override { return true; }
  void FetchAsyncRewardedVideo() override {}
};

}  // namespace

TEST(GameStart, TheNamesShowFromTheFirstFrameAndTheStockCountOnlyWithTheCards) {
  Program p;
  // Seat 0 is the human, whose label is checked apart against the default name. The other three
  // carry names taken from the game state.
  for (size_t seat = 1; seat < 4; ++seat) {
    PlayerController& view = *p.Driver().players[seat];
    ASSERT_NE(view.playerName, nullptr);
    EXPECT_EQ(view.playerName->Text(), *p.State().players[seat].name) << "seat " << seat;
  }
  EXPECT_EQ(p.Driver().players[0]->playerName->Text(), "Player");
  TextLabel* count = p.Driver().gameStockPile->labelCardCounter;
  EXPECT_FALSE(count->Object().ActiveInHierarchy()) << "no stock count before the deal";
  // The deal begins about a second after the screen opens. This runs just past that point, where
  // the count must have appeared.
  p.run->RunFor(1.05f);
  EXPECT_TRUE(count->Object().ActiveInHierarchy());
}

// Follows the deal through three moments: just before it, two frames into it, and after it has
// ended. The table must refuse moves in the first two and take them in the third.
TEST(GameStart, TheDealSendsTheCardsOneAfterAnotherFaceDownAndTheTableTakesMovesOnceTheyLie) {
  Program p;
  // Just short of the start of the deal: no card has a view yet, and moves are already refused.
  p.run->RunFor(0.95f);
  EXPECT_TRUE(p.Driver().cardElements.empty());
  EXPECT_FALSE(p.Driver().HumanMayMove());
  p.run->RunUntil([&] { return !p.Driver().cardElements.empty(); }, 1);
  p.run->Step(2);
  // A moment into the deal some cards are on their way and some still wait at the game stock,
  // every one of them face down, the own hand included.
  const Vec3 stock = p.Driver().gameStockPile->Object().Position();
  const CardList& hand = p.State().players[0].handCards;
  int waiting = 0, away = 0;
  for (const auto& [id, view] : p.Driver().cardElements) {
    // Views that are switched off are not drawn, so they count neither as waiting nor as on their
    // way.
    if (!view->Object().ActiveSelf()) continue;
    const Vec3 at = view->Object().Position();
    (std::abs(at.x - stock.x) < 0.01f && std::abs(at.y - stock.y) < 0.01f ? waiting : away)++;
  }
  EXPECT_GT(waiting, 10);
  EXPECT_GT(away, 0);
  for (const CardPtr& card : hand) EXPECT_TRUE(p.View(card).showBackside) << "hand card " << card->ToString();
  EXPECT_TRUE(p.Driver().Dealing());
  EXPECT_FALSE(p.Driver().HumanMayMove());
  // A real tap as well as the flag: HumanMayMove could be false while the touch handling still
  // picked the card up.
  p.Tap(hand[0]);
  EXPECT_EQ(p.Driver().Selection().selectedCard, nullptr) << "no card is picked up on its way";

  // The deal is over within a second of the first redraw, and the table takes moves at once.
  const double dealt = p.world->Time().time;
  // Two limits work together: the wait gives up after one second, and the measured time must stay
  // below 0.9 seconds.
  ASSERT_TRUE(p.run->RunUntil([&] { return !p.Driver().Dealing(); }, 1.0f));
  EXPECT_LT(p.world->Time().time - dealt, 0.9);
  EXPECT_TRUE(p.Driver().HumanMayMove());
  for (const CardPtr& card : hand) EXPECT_FALSE(p.View(card).showBackside) << "landed face up: " << card->ToString();

  // Every card lies where the layout wants it: a redraw now moves none.
  std::vector<std::pair<CardController2*, Vec3>> places;
  for (const auto& [id, view] : p.Driver().cardElements) places.emplace_back(view, view->Object().Position());
  // The redraw is killed with true instead of being played out, so the places can be compared in
  // the same frame. A card that had landed a little off would show up here as moved.
  p.Driver().SynchWithBackend()->Kill(true);
  for (const auto& [view, at] : places) {
    const Vec3 now = view->Object().Position();
    EXPECT_NEAR(now.x, at.x, 0.001f) << view->Object().Name();
    EXPECT_NEAR(now.y, at.y, 0.001f) << view->Object().Name();
    EXPECT_NEAR(now.z, at.z, 0.001f) << view->Object().Name();
  }
}

TEST(GameStart, AWindowTurnedDuringTheDealLaysEveryCardInItsPlace) {
  Program p;
  p.run->RunUntil([&] { return !p.Driver().cardElements.empty(); }, 2);
  p.run->Step(3);
  ASSERT_TRUE(p.Driver().Dealing());
  // From 1280x800 to upright while cards are in flight. Their targets were worked out for the old
  // layout, so a card that kept its target would end in the wrong place.
  p.world->SetWindowSize({720, 1280});
  p.Settle();
  std::vector<std::pair<CardController2*, Vec3>> places;
  for (const auto& [id, view] : p.Driver().cardElements) places.emplace_back(view, view->Object().Position());
  p.Driver().SynchWithBackend()->Kill(true);
  for (const auto& [view, at] : places) {
    EXPECT_NEAR(view->Object().Position().x, at.x, 0.001f) << view->Object().Name();
    EXPECT_NEAR(view->Object().Position().y, at.y, 0.001f) << view->Object().Name();
  }
}

TEST(GameStart, TheBackKeyLeavesDuringTheDealAndDuringTheTips) {
  struct Case {
    const char* name;
    float after;  // seconds after the screen opened
  };
  for (const Case& c : {Case{"during the deal", 1.2f}, Case{"during the tips", 2.4f}}) {
    SCOPED_TRACE(c.name);
    Options o;
    o.tips = true;
    Program p(o);
    p.run->RunFor(c.after);
    if (std::string(c.name) == "during the tips") {
      // Makes sure that 2.4 seconds really falls into the tips; otherwise this case would test an
      // ordinary table.
      ASSERT_GT(p.Find("tutorialDialog").LocalScale().x, 0.9f);
    }
    p.run->PressKey(Key::Escape);
    p.run->Step(2);
    EXPECT_EQ(p.Screen(), screens::MAIN_MENU);
  }
}

TEST(GameStart, ABlankNameSitsAtTheTableAsTheLocalisedDefault) {
  for (const auto& [language, name] : {std::pair{"de", "Spieler"}, std::pair{"fr", "Joueur"}, std::pair{"ru", "Игрок"},
                                       std::pair{"en", "Player"}}) {
    SCOPED_TRACE(language);
    Options o;
    o.language = language;
    // Three spaces rather than an empty string, so the name must be judged by its content and not
    // by its length. The default has to arrive both in the game state and on the label.
    o.beforeStart = [](PreferenceStore& prefs) { prefs.SetString(GameConfigController::PLAYER_NAME_KEY, "   "); };
    Program p(o);
    EXPECT_EQ(*p.State().players[0].name, name);
    EXPECT_EQ(p.Driver().players[0]->playerName->Text(), name);
  }
}

// Runs in six window shapes, since panel and highlight are placed from the layout of each. The
// panel must leave the discard piles free, and the lit area must hold the piles spoken of without
// touching the panel.
TEST(GameTips, EachTipLightsItsPilesClearOfTheMiddleAndSkipEndsThem) {
  for (const Vec2 window : {Vec2{1280, 720}, Vec2{800, 600}, Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{1920, 1080}, Vec2{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y)));
    Options o;
    o.tips = true;
    o.window = window;
    Program p(o);
    // The panel grows in, and its box has its final size only at full scale, so measuring waits
    // for that.
    ASSERT_TRUE(p.run->RunUntil([&] { return p.Find("tutorialDialog").LocalScale().x >= 1.0f; }, 4));
    p.run->Step();
    const Rect panel = p.ScreenBox(p.Find("tutorialDialog"));
    const Rect screen{0, 0, window.x, window.y};
    EXPECT_TRUE(Inside(panel, screen));
    for (PileController* pile : p.Driver().discardPiles)
      EXPECT_FALSE(Overlap(panel, p.ScreenBox(pile->Object()))) << "the tips cover " << pile->Object().Name();
    PlayerController& me = *p.Driver().players[0];
    // Tip by tip, the lit frame holds the piles the tip speaks of.
    const std::vector<std::vector<PileController*>> spoken = {
        {me.handCards},
        {me.stockPile},
        {p.Driver().discardPiles.begin(), p.Driver().discardPiles.end()},
        {p.Driver().discardPiles.begin(), p.Driver().discardPiles.end()},
        {me.helpPile_0, me.helpPile_1, me.helpPile_2, me.helpPile_3}};
    for (size_t tip = 0; tip < spoken.size(); ++tip) {
      SCOPED_TRACE("tip " + std::to_string(tip + 1));
      // Three presses of Next lead from the first tip to the fourth, which has index 3. The loop
      // stops there with the tip still open, and the log line checked below therefore says tip 4.
      if (tip == 3) break;  // Skip is tried from the fourth tip on
      GameObject& frame = p.Find("tutorialHighlightFrame");
      ASSERT_TRUE(frame.ActiveInHierarchy());
      // The fill is the lit area itself. The four bars around it are separate objects and are
      // checked on their own against the window.
      const Rect lit = p.ScreenBox(p.Find("tutorialHighlightFill"));
      for (PileController* pile : spoken[tip]) EXPECT_TRUE(Inside(p.ScreenBox(pile->Object()), lit)) << pile->Object().Name();
      // The frame's bars, whole, inside the window.
      for (const char* side : {"Top", "Bottom", "Left", "Right"})
        EXPECT_TRUE(Inside(p.ScreenBox(p.Find(std::string("tutorialHighlight") + side)), screen)) << side;
      EXPECT_FALSE(Overlap(lit, panel));
      p.Click("tutorialNext");
      p.run->Step(2);
    }
    p.Click("tutorialSkip");
    // Time for the panel to shrink away. The frame and the dim must be gone as well, or they would
    // still lie over the table.
    p.run->RunFor(0.4f);
    EXPECT_FLOAT_EQ(p.Find("tutorialDialog").LocalScale().x, 0.0f);
    EXPECT_FALSE(p.Find("tutorialHighlightFrame").ActiveInHierarchy());
    EXPECT_FALSE(p.Find("tutorialDialog_dim").ActiveInHierarchy());
    EXPECT_EQ(p.Count("Tips skipped at tip 4"), 1);
    // The table is the player's again.
    EXPECT_TRUE(p.Driver().HumanMayMove());
    // The flag alone does not prove that touches get through, so a card is really picked up.
    p.Tap(p.State().players[0].handCards[0]);
    EXPECT_NE(p.Driver().Selection().selectedCard, nullptr);
  }
}

// Ends a saved two-player table, asks for another game and checks that exactly one new game
// begins. The store holds three players and a stock of seven, so the new table cannot be mistaken
// for the old one.
TEST(GameEnd, PlayAgainStartsOneNewGameWithTheStoredChoices) {
  struct Case {
    const char* name;
    End end;
    bool twiceInOneFrame;
  };
  for (const Case& c : {Case{"won, one press", End::Won, false}, Case{"lost, one press", End::Lost, false},
                        Case{"won, two presses at once", End::Won, true}, Case{"lost, two presses at once", End::Lost, true}}) {
    SCOPED_TRACE(c.name);
    const GameState table = EndingTable(c.end);
    Options o;
    o.saved = &table;
    o.beforeStart = [](PreferenceStore& prefs) {
      prefs.SetInt(GameConfigController::NUMBER_OF_PLAYERS_KEY, 3);
      prefs.SetInt(GameConfigController::STOCK_PILE_SIZE_KEY, 7);
      prefs.SetFloat(GameConfigController::DIFFICULTY_KEY, 0.2f);
      prefs.SetString(GameConfigController::PLAYER_NAME_KEY, "Ann");
    };
    Program p(o);
    PlayToTheEnd(p, c.end);
    p.run->RunFor(0.4f);
    if (c.twiceInOneFrame) {
      // Two calls with no frame between them, as when two touches land together. The old screen is
      // still there for the second call, which must not start another game.
      p.Driver().PlayAgain();
      p.Driver().PlayAgain();
    } else {
      p.Click(std::string(DialogOf(c.end)) + "_playAgain");
    }
    p.run->Step(2);
    ASSERT_EQ(p.Screen(), screens::GAME);
    ASSERT_NE(GameDriver(*p.world), nullptr);
    EXPECT_EQ(p.Count("Play again"), 1);
    // The finished game was counted once and its table dropped; the new one follows the choices.
    const PlayerStats stats = GlobalPlayerStatsController::GetPlayerStats(p.Store()).value();
    EXPECT_EQ(stats.gamesStarted, 1);
    EXPECT_EQ(stats.gamesWon + stats.gamesLost, 1);
    EXPECT_EQ(p.Count("Delete state"), 2);
    ASSERT_EQ(p.State().players.size(), 3u);
    EXPECT_EQ(p.State().players[0].stockPile.size(), 7u);
    EXPECT_EQ(*p.State().players[0].name, "Ann");
    EXPECT_FALSE(p.Driver().GameEnded());
    // The new game must already be saved: three players in the stored state show that it has
    // replaced the finished two-player table.
    const auto stored = GameController::LoadState(p.Store());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->players.size(), 3u);
    EXPECT_FLOAT_EQ(p.Store().GetFloat(GameConfigController::DIFFICULTY_KEY, 0), 0.2f);
    // A press on the new screen's hidden dialog does nothing.
    p.Click(std::string(DialogOf(c.end)) + "_playAgain");
    p.run->Step(2);
    // The count is still one, so the click on the closed dialog's button was not taken as a second
    // request.
    EXPECT_EQ(p.Count("Play again"), 1);
  }
}

TEST(GameEnd, TheDialogCountsThePointsUpAndMenuLeavesDuringTheCount) {
  const GameState table = EndingTable(End::Won);
  Options o;
  o.saved = &table;
  Program p(o);
  PlayToTheEnd(p, End::Won);
  auto& dialog = p.Get<GameEndDialogController>("gameWonDialog");
  const TextLabel& points = *dialog.playerPoints;
  // Chosen to fall in the middle of the count: the number shown must be above zero and still below
  // the final score.
  p.run->RunFor(0.6f);
  ASSERT_TRUE(dialog.Counting());
  const int shown = std::stoi(points.Text());
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, p.State().players[0].score);
  // The won dialog throws its cards.
  int pieces = 0;
  // rfind with position 0 matches at the start of the name only, so this counts the thrown cards
  // and not the other parts of the dialog.
  for (const auto& obj : p.world->Objects())
    if (obj->Name().rfind("gameWonDialog_piece", 0) == 0 && !obj->IsDestroyed()) ++pieces;
  EXPECT_GT(pieces, 0);
  // Pressed while the count is running: leaving must not wait for it to finish.
  p.Click("gameWonDialog_menu");
  p.run->Step(2);
  EXPECT_EQ(p.Screen(), screens::MAIN_MENU);
}

TEST(GameEnd, TheCountEndsOnTheScoreAndTheWonDialogHasNoGap) {
  for (End end : {End::Won, End::Lost}) {
    SCOPED_TRACE(DialogOf(end));
    const GameState table = EndingTable(end);
    Options o;
    o.saved = &table;
    Program p(o);
    PlayToTheEnd(p, end);
    // Long enough for the count to finish, so the label must now show exactly the score.
    p.run->RunFor(2.0f);
    const std::string name = DialogOf(end);
    EXPECT_EQ(p.Get<TextLabel>(name + "_points").Text(), std::to_string(p.State().players[0].score));
    // From the title down to the buttons, no row is more than a row's height from the next.
    std::vector<float> rows;
    for (const char* part : {"_title", "_winner", "_points", "_menu"}) {
      // The won dialog is measured without a winner row, so its points must follow the title
      // closely. The lost dialog has all four rows.
      if (end == End::Won && std::string(part) == "_winner") continue;
      rows.push_back(p.Find(name + part).LocalPosition().y);
    }
    // Local y grows upwards and the rows are listed from the top, so each difference is the
    // distance down to the next row.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1] - rows[i], 110.0f) << "gap above row " << i;
  }
}

TEST(GameEnd, TheJokerButtonGoesAtTheEndAndStaysGone) {
  for (End end : {End::Won, End::Lost}) {
    SCOPED_TRACE(DialogOf(end));
    const GameState table = EndingTable(end);
    Options o;
    o.saved = &table;
    Program p(o);
    ReadyVideo video;
    auto& joker = p.Get<GetJokerButtonController>("jokerButton");
    joker.videoSource = &video;
    p.Settle();
    // Scale y is the sign of the offer: 1 when the button is shown, 0 when it is gone. Seeing it
    // at 1 first gives the zero after the end its meaning.
    ASSERT_FLOAT_EQ(joker.Object().LocalScale().y, 1.0f) << "offered while a video is ready";
    PlayToTheEnd(p, end);
    EXPECT_FLOAT_EQ(joker.Object().LocalScale().y, 0.0f);
    // The video is still ready after the game, so the button could be offered again; two more
    // seconds show that it stays away.
    p.run->RunFor(2.0f);
    EXPECT_FLOAT_EQ(joker.Object().LocalScale().y, 0.0f);
    // Called directly, past the hidden button: even then no reward dialog may open once the game
    // is over.
    joker.GetJoker();
    p.run->RunFor(0.5f);
    EXPECT_FLOAT_EQ(p.Find("jokerRewardDialog").LocalScale().x, 0.0f);
  }
}

// A control behind a dialog does nothing while the dialog is up; without the dialog it acts.
TEST(Dialogs, ADialogDimsAndBlocksTheControlsBehindIt) {
  struct Case {
    const char* name;
    // A null dialog marks the control case. It proves that the click does reach the button, so a
    // count of zero under a dialog can only come from the dialog.
    const char* dialog;  // none: no dialog
    const char* behind;
  };
  const std::vector<Case> cases = {
      {"rules button, no dialog", nullptr, "rulesButton"},
      {"rules button under the rating dialog", "ratingDialog", "rulesButton"},
      {"exit, no dialog", nullptr, "exitButton"},
      {"exit under the rating dialog", "ratingDialog", "exitButton"},
      {"exit under the consent notice", "consentDialog", "exitButton"},
      {"Korvel, no dialog", nullptr, "otherGameButton"},
      {"Korvel under the consent notice", "consentDialog", "otherGameButton"},
      {"rules button under the consent notice", "consentDialog", "rulesButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.screen = screens::MAIN_MENU;
    // The promotion button shows once the deployment names the other game.
    o.addresses.otherGamePackage = "com.example.korvel";
    Program p(o);
    p.run->Step(2);
    ASSERT_TRUE(p.Find(c.behind).ActiveInHierarchy());
    int pressed = 0;
    // Added behind the button's own handlers, so it counts presses whatever those handlers do.
    p.Get<Button>(c.behind).onClick.push_back([&pressed] { ++pressed; });
    // Building a std::string from a null pointer is undefined, so the case without a dialog
    // becomes an empty name that matches neither branch.
    const std::string dialog = c.dialog ? c.dialog : "";
    if (dialog == "ratingDialog") p.Get<OkDialogControlller>(dialog).Show();
    if (dialog == "consentDialog") p.Get<xol::ConsentDialogController>(dialog).ShowDialog();
    // The click comes one frame after the dialog is shown, while it is still opening: blocking
    // must not wait for the dim to fade in.
    p.run->Step();
    p.Click(c.behind);
    p.run->Step(2);
    EXPECT_EQ(pressed, c.dialog ? 0 : 1);
    if (c.dialog) {
      p.run->RunFor(0.5f);
      GameObject& dim = p.Find(dialog + "_dim");
      EXPECT_TRUE(dim.ActiveInHierarchy());
      EXPECT_GT(dim.AlphaInHierarchy(), 0.3f) << "the screen behind is dimmed";
      const Vec2 window = p.world->WindowSize();
      // The window is the inner box and the dim the outer one, so this demands that the dim
      // reaches every edge of the window.
      EXPECT_TRUE(Inside(Rect{0, 0, window.x, window.y}, p.ScreenBox(dim))) << "the dim covers the window";
    }
  }
}

TEST(Dialogs, TheEndDialogAndTheJokerDialogBlockTheTableAndItsControls) {
  {
    SCOPED_TRACE("the won dialog over the menu button");
    const GameState table = EndingTable(End::Won);
    Options o;
    o.saved = &table;
    Program p(o);
    PlayToTheEnd(p, End::Won);
    p.run->RunFor(0.5f);
    EXPECT_TRUE(p.Find("gameWonDialog_dim").ActiveInHierarchy());
    // Without the dialog this button would lead away from the table, so staying on the game screen
    // shows that the press was held back.
    p.Click("menuButton");
    p.run->Step(2);
    EXPECT_EQ(p.Screen(), screens::GAME);
  }
  {
    SCOPED_TRACE("the joker dialog over the hand");
    const GameState table = SmallTable();
    Options o;
    o.saved = &table;
    Program p(o);
    p.Settle();
    p.Get<OkDialogControlller>("jokerRewardDialog").Show();
    p.run->Step();
    // The same card is tapped twice, under the dialog and after Cancel. The second tap shows that
    // the first failed because of the dialog and not because of the card.
    p.Tap(p.State().players[0].handCards[0]);
    EXPECT_EQ(p.Driver().Selection().selectedCard, nullptr);
    p.Click("jokerRewardCancel");
    p.run->RunFor(0.5f);
    EXPECT_FALSE(p.Find("jokerRewardDialog_dim").ActiveInHierarchy());
    p.Tap(p.State().players[0].handCards[0]);
    EXPECT_NE(p.Driver().Selection().selectedCard, nullptr);
  }
}

// Upright, the buttons of the tips and of the end dialogs are a finger's height.
TEST(Dialogs, UprightTheTipsAndEndDialogButtonsSuitAFinger) {
  for (const Vec2 window : {Vec2{720, 1280}, Vec2{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y)));
    const GameState table = EndingTable(End::Won);
    Options o;
    o.saved = &table;
    o.window = window;
    Program p(o);
    const float dp = theme::PixelsPerDp(window);
    for (const char* button : {"tutorialNext", "tutorialSkip", "gameWonDialog_playAgain", "gameWonDialog_menu", "jokerRewardOk"}) {
      GameObject& b = p.Find(button);
      // Measured as drawn once its dialog is open.
      GameObject* panel = b.Parent();
      // These dialogs are closed and their panels scaled to zero, so a button would measure
      // nothing. The panel is set to full size for one frame, measured, and put back before the
      // next button.
      const Vec3 hidden = panel->LocalScale();
      panel->SetLocalScale({1, 1, 1});
      p.run->Step();
      const Rect box = p.ScreenBox(b);
      EXPECT_GE(box.height / dp, theme::MIN_BUTTON_DP) << button;
      EXPECT_TRUE(Inside(box, Rect{0, 0, window.x, window.y})) << button;
      panel->SetLocalScale(hidden);
    }
  }
}

// Keys reach the table only once no dialog holds it.
TEST(Dialogs, TheTipsHoldTheTableForKeysTooUntilSkipped) {
  {
    Options o;
    o.tips = true;
    Program p(o);
    ASSERT_TRUE(p.run->RunUntil([&] { return p.Find("tutorialDialog").LocalScale().x >= 1.0f; }, 4));
    EXPECT_TRUE(DialogDim::AnyUp());
    // The same key is pressed under the tips and again after Skip. That it selects a card the
    // second time shows that the key works and that the tips had held it.
    p.run->PressKey(Key::Num1);
    p.run->Step();
    EXPECT_EQ(p.Driver().Selection().selectedCard, nullptr);
    p.Click("tutorialSkip");
    p.run->RunFor(0.4f);
    EXPECT_FALSE(DialogDim::AnyUp());
    p.run->PressKey(Key::Num1);
    p.run->Step();
    EXPECT_NE(p.Driver().Selection().selectedCard, nullptr);
    // Leaves a dialog open on purpose when the scope ends. DialogDim::AnyUp is asked without a
    // world, so a dialog that did not sign off with its screen would still block the next one,
    // which the check after the scope would show.
    p.Get<OkDialogControlller>("jokerRewardDialog").Show();
    p.run->Step();
    EXPECT_TRUE(DialogDim::AnyUp());
  }
  EXPECT_FALSE(DialogDim::AnyUp()) << "a dialog that goes with its screen holds nothing";
}

// At the instant speed nothing moves that tells nothing: the end dialogs stand at full size with
// their total in the frame they are shown, and no cards are thrown.
TEST(InstantSpeed, TheEndDialogsStandAtFullSizeWithTheirTotalOnTheirFirstFrame) {
  for (End end : {End::Won, End::Lost}) {
    SCOPED_TRACE(DialogOf(end));
    const GameState table = EndingTable(end);
    Options o;
    o.saved = &table;
    o.beforeStart = [](PreferenceStore& prefs) { GameSettingsController::AnimationSpeed(prefs, GameSettingsController::Speed::Instant); };
    Program p(o);
    // The helper stops as soon as the game has ended, and no frame is run after it. Scale and
    // points are therefore read before a growing dialog or a running count could have finished.
    PlayToTheEnd(p, end);
    const std::string name = DialogOf(end);
    GameObject& dialog = p.Find(name);
    EXPECT_FLOAT_EQ(dialog.LocalScale().x, 1.0f) << "the dialog grows in";
    EXPECT_FLOAT_EQ(dialog.LocalScale().y, 1.0f);
    EXPECT_EQ(p.Get<TextLabel>(name + "_points").Text(), std::to_string(p.State().players[0].score)) << "the points count up";
    EXPECT_FALSE(p.Get<GameEndDialogController>(name).Counting());
    // A few frames in which thrown cards would have appeared, before the list is searched for
    // them.
    p.run->Step(3);
    for (const auto& obj : p.world->Objects())
      EXPECT_NE(obj->Name().rfind(name + "_piece", 0), 0u) << "cards fly at the instant speed";
  }
}

// The score is one of the things that move without telling anything: at the instant speed its wheels
// stand at the new points as soon as the counter takes them, where at the normal speed they roll.
TEST(InstantSpeed, TheScoreWheelsStandAtTheNewPointsAtOnce) {
  // The normal speed is the counter-check: wheels found rolling there show that the moment of
  // measuring is early enough to catch a roll.
  for (const auto speed : {GameSettingsController::Speed::Instant, GameSettingsController::Speed::Normal}) {
    const bool instant = speed == GameSettingsController::Speed::Instant;
    SCOPED_TRACE(instant ? "instant" : "normal");
    const GameState table = SmallTable();
    Options o;
    o.saved = &table;
    o.beforeStart = [speed](PreferenceStore& prefs) { GameSettingsController::AnimationSpeed(prefs, speed); };
    Program p(o);
    p.Settle();
    p.Tap(p.State().players[0].handCards[0]);  // the 1
    p.Tap(*p.Driver().discardPiles[0]);
    // Past the card's flight and the counter's next look at the score, well short of a roll.
    p.run->RunUntil([&] { return !p.Driver().MoveRunning(); }, 5);
    p.run->RunFor(0.5f);
    // Laying the 1 brings one point. Without a change of score the wheels would stand still at
    // either speed.
    ASSERT_EQ(p.State().players[0].score, 1);
    AnimatedCounterController& counter = *p.Driver().scoreController;
    ASSERT_FALSE(counter._digitAnimators.empty());
    bool rolling = false;
    // One wheel in motion is enough, since a small gain may turn only the last digit.
    for (const DigitAnimator* wheel : counter._digitAnimators) rolling = rolling || wheel->animating;
    EXPECT_EQ(rolling, !instant) << "the score's wheels " << (rolling ? "still roll" : "did not roll");
  }
}

// The computer's moves carry what happened: at the instant speed they still come one at a time,
// each on the table for a while, and "Your turn" stands at once.
TEST(InstantSpeed, TheComputerStepsComeOneAtATimeAtAPaceToFollow) {
  Options o;
  o.beforeStart = [](PreferenceStore& prefs) {
    GameSettingsController::AnimationSpeed(prefs, GameSettingsController::Speed::Instant);
    prefs.SetInt(GameConfigController::NUMBER_OF_PLAYERS_KEY, 4);
  };
  Program p(o);
  p.Settle();
  ASSERT_EQ(p.State().players.size(), 4u);
  p.Tap(p.State().players[0].handCards[0]);
  // A hand card on a help pile ends the human's turn and starts the computers' round.
  p.Tap(*p.Driver().players[0]->helpPile_0);
  // Taken after the human's move, so the list below begins with the first step that follows it.
  // The JSON text stands for the whole state, and any difference counts as a step.
  std::string last = ToJson(p.State());
  std::vector<double> changes;
  TextLabel& line = p.Get<TextLabel>("tableHint");
  bool grew = false;
  p.run->RunUntil(
      [&] {
        const std::string now = ToJson(p.State());
        if (now != last) {
          changes.push_back(p.world->Time().time);
          last = now;
        }
        // Watched during the whole wait, as a line that grows in is below full scale only for a
        // few frames and would look right by the end.
        if (!line.Text().empty() && line.Object().LocalScale().x < 0.99f) grew = true;
        return !p.Driver().AiRoundRunning();
      },
      60);
  ASSERT_FALSE(p.Driver().AiRoundRunning());
  ASSERT_GE(changes.size(), 4u) << "three computer players made fewer steps than that";
  // A change is noticed only at the next check after it happens, so a gap can look slightly short;
  // the 0.02 seconds allow for that.
  for (size_t i = 1; i < changes.size(); ++i)
    EXPECT_GE(changes[i] - changes[i - 1], GameController::INSTANT_STEP_SECONDS - 0.02) << "step " << i << " came too soon";
  p.run->Step(2);
  EXPECT_EQ(line.Text(), I18n::GetI18nString("your_turn"));
  EXPECT_FLOAT_EQ(line.Object().LocalScale().x, 1.0f);
  EXPECT_FALSE(grew) << "the turn's line grew in";
}

#include <gtest/gtest.h>

#include "../runtime/RuntimeFixtures.h"
#include "SmallTables.h"
#include "app/ScreenNumbers.h"
#include "app/ScreenSetups.h"
#include "game/StateJson.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "stats/GlobalPlayerStatsController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;

namespace {
// The real game screen on the headless backend, with a fresh preference store.
struct Table {
  TempFolder folder;
  LogCapture log;
  std::unique_ptr<World> world;
  std::unique_ptr<HeadlessRunner> run;

  explicit Table(const GameState* saved = nullptr) {
    InitPreferences(folder.Path());
    Preferences().SetInt(TUTORIAL_TIPS_KEY, 1);  // the first game's tips would cover the table
    if (saved) Preferences().SetString(GameController::STATE_KEY, *GameController::SerializeState(*saved));
    world = std::make_unique<World>();
    world->SetWindowSize({1280, 800});
    run = std::make_unique<HeadlessRunner>(*world);
    RegisterScreens(*world);
    world->GetScreens().Open(screens::GAME);
    run->Step();
  }
  ~Table() {
    run.reset();
    world.reset();
    ShutdownPreferences();
  }
  GameController& Driver() { return *GameController::instance; }
  GameState& State() { return Driver().gameState; }
  CardController2& View(const CardPtr& card) { return *Driver().cardElements.at(card->id); }
  PlayerController& Seat(int i) { return *Driver().players[static_cast<size_t>(i)]; }
  void Tap(const CardPtr& card) { run->TapObject(View(card).Object()); }
  void Tap(PileController& pile) { run->TapObject(pile.Object()); }
  // Lets the table settle: animations played, the computer round over.
  void Settle(float seconds = 2.0f) {
    run->RunFor(seconds);
    run->RunUntil([&] { return !Driver().AiRoundRunning() && GetWorld().Tweens().Playing() == 0; }, 120);
  }
  World& GetWorld() { return *world; }
  bool Logged(const std::string& text) const {
    for (const auto& e : log.Entries())
      if (e.text == text) return true;
    return false;
  }
};

}  // namespace

TEST(GameScreen, NoCardInTheFirstSecondThenEveryCardFliesFromTheGameStock) {
  Table t;
  t.run->RunFor(0.9f);
  EXPECT_TRUE(t.Driver().cardElements.empty());
  EXPECT_TRUE(Preferences().HasKey(GameController::STATE_KEY));  // a new game is stored at once
  EXPECT_EQ(t.State().players.size(), 4u);
  EXPECT_EQ(*t.State().players[1].name, "Brannik");
  t.run->RunFor(0.15f);
  ASSERT_FALSE(t.Driver().cardElements.empty());
  const Vec3 stock = t.Driver().gameStockPile->Object().Position();
  CardController2& first = t.View(t.State().players[0].handCards[0]);
  EXPECT_NEAR(first.Object().Position().x, stock.x, 3.0f);  // just left the game stock
  t.Settle();
  size_t onTable = t.State().cardStock.size() + t.State().usedCards.size();
  for (const auto& p : t.State().players) {
    onTable += p.stockPile.size() + p.handCards.size();
    for (const auto& h : p.helpPiles) onTable += h.size();
  }
  EXPECT_EQ(t.Driver().cardElements.size(), onTable);
  // Hands are laid out in their row, the human player's faces up and the others' backs.
  PileController& hand = *t.Seat(0).handCards;
  EXPECT_NEAR(first.Object().Position().y, hand.Object().Position().y, 0.01f);
  EXPECT_FALSE(first.showBackside);
  EXPECT_TRUE(t.View(t.State().players[1].handCards[0]).showBackside);
  EXPECT_FALSE(t.View(t.State().players[1].stockPile.back()).showBackside);
  EXPECT_EQ(t.Driver().undoButton->LocalScale().y, 0.0f);
}

TEST(GameScreen, AHumanMoveScoresAndARefusedOneStillTakesAnUndoPoint) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  PileController& pile0 = *t.Driver().discardPiles[0];
  const CardPtr five = t.State().players[0].handCards[1];
  t.Tap(five);
  EXPECT_EQ(CardController2::selectedCard, &t.View(five));
  t.Tap(pile0);  // a 5 does not fit an empty pile
  EXPECT_EQ(t.Driver().history.size(), 1u);
  EXPECT_EQ(CardController2::selectedCard, nullptr);
  t.Settle();
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);

  const CardPtr one = t.State().players[0].handCards[0];
  t.Tap(one);
  t.Tap(pile0);
  EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
  EXPECT_EQ(t.State().players[0].score, 1);
  EXPECT_EQ(t.Driver().history.size(), 2u);
  t.run->RunFor(0.6f);  // the card has landed: the points fly
  bool flying = false;
  for (const auto& o : t.GetWorld().Objects())
    if (const auto* label = o->GetComponent<TextLabel>(); label && label->Text() == "+1") flying = true;
  EXPECT_TRUE(flying);
  EXPECT_EQ(t.Driver().undoButton->LocalScale().y, 1.0f);
  t.Settle();
}

TEST(GameScreen, AHelpPileEndsTheTurnAndTheComputerPlaysWithPauses) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  const CardPtr nine = t.State().players[0].handCards[2];
  t.Tap(nine);
  const double before = t.GetWorld().Time().time;
  t.Tap(*t.Seat(0).helpPile_0);
  EXPECT_EQ(t.State().players[0].helpPiles[0].size(), 1u);
  EXPECT_TRUE(t.Driver().AiRoundRunning());
  EXPECT_TRUE(t.Driver().history.empty());
  t.run->RunUntil([&] { return !t.Driver().AiRoundRunning(); }, 60);
  // Nothing of the computer player's fits: it closes its turn with one card on a help pile.
  EXPECT_EQ(t.State().playerOnTurn, 0);
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);  // refilled for the new turn
  size_t aiHelp = 0;
  for (const auto& h : t.State().players[1].helpPiles) aiHelp += h.size();
  EXPECT_EQ(aiHelp, 1u);
  // At least one pause per redraw: the opening one, the closing card's and the hand-back.
  EXPECT_GE(t.GetWorld().Time().time - before, 3 * 0.25);
}

TEST(GameScreen, ThreeUndosGoBackToTheStartOfTheTurn) {
  GameState gs = SmallTable({12, 4, 3, 2, 1});
  Table t(&gs);
  t.Settle();
  const std::string start = ToJson(t.State());
  PileController& pile0 = *t.Driver().discardPiles[0];
  for (int move = 0; move < 3; ++move) {
    t.Tap(t.State().players[0].stockPile.back());
    t.Tap(pile0);
    t.Settle(0.8f);
  }
  EXPECT_EQ(t.State().discardPiles[0].size(), 3u);
  EXPECT_EQ(t.State().players[0].score, 11 + 22 + 33);
  for (int undo = 0; undo < 3; ++undo) t.Driver().UndoMove();
  t.Settle(0.8f);
  EXPECT_EQ(ToJson(t.State()), start);
  t.Driver().UndoMove();  // nothing left: the state stays, the line is still logged
  EXPECT_EQ(ToJson(t.State()), start);
  EXPECT_TRUE(t.Logged("Undo move"));
}

TEST(GameScreen, LeavingMidTurnResumesFromBeforeTheLatestMove) {
  GameState gs = SmallTable();
  std::string beforeMove;
  {
    Table t(&gs);
    t.Settle();
    beforeMove = ToJson(t.State());
    t.Tap(t.State().players[0].handCards[0]);
    t.Tap(*t.Driver().discardPiles[0]);
    t.Settle(0.8f);
    t.GetWorld().GetScreens().Open(screens::GAME);  // the way back in, as from the menu
    t.run->Step(2);
    EXPECT_EQ(ToJson(t.State()), beforeMove);
  }
}

TEST(GameScreen, AComputerWinEndsTheGameWithTheLostDialog) {
  GameState gs = SmallTable({12, 7}, {1});
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].handCards[2]);
  t.Tap(*t.Seat(0).helpPile_0);
  t.Settle();
  EXPECT_TRUE(t.Driver().GameEnded());
  EXPECT_EQ(t.State().WinnerPlayerIndex(), 1);
  EXPECT_FALSE(Preferences().HasKey(GameController::STATE_KEY));
  const PlayerStats stats = GlobalPlayerStatsController::GetPlayerStats().value();
  EXPECT_EQ(stats.gamesStarted, 1);
  EXPECT_EQ(stats.gamesLost, 1);
  GameObject* lost = t.GetWorld().Find("gameLostDialog");
  ASSERT_NE(lost, nullptr);
  EXPECT_FLOAT_EQ(lost->LocalScale().x, 1.0f);
  EXPECT_EQ(t.GetWorld().Find("gameLostDialog_winner")->GetComponent<TextLabel>()->Text(), "Brannik");
  // The table takes no more moves.
  t.Tap(t.State().players[0].handCards[0]);
  EXPECT_EQ(CardController2::selectedCard, nullptr);
}

TEST(GameScreen, TheHumanWinsByLayingTheLastStockCard) {
  GameState gs = SmallTable({1});
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].stockPile.back());
  t.Tap(*t.Driver().discardPiles[2]);
  t.Settle();
  EXPECT_TRUE(t.Driver().GameEnded());
  const PlayerStats stats = GlobalPlayerStatsController::GetPlayerStats().value();
  EXPECT_EQ(stats.gamesWon, 1);
  EXPECT_EQ(stats.scorePoints, 11);
  EXPECT_FLOAT_EQ(t.GetWorld().Find("gameWonDialog")->LocalScale().x, 1.0f);
  // The finished game is neither stored again nor counted twice by a further touch.
  t.Tap(*t.Driver().discardPiles[0]);
  t.Driver().UndoMove();
  t.Settle(0.5f);
  EXPECT_EQ(GlobalPlayerStatsController::GetPlayerStats().value().gamesWon, 1);
  EXPECT_FALSE(Preferences().HasKey(GameController::STATE_KEY));
}

TEST(GameScreen, DraggingACardOntoAPileIsTheSameMoveAndElsewhereItGoesBack) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  auto windowPoint = [&](const GameObject& o) {
    const auto c = o.WorldCorners();
    const Vec2 s = t.GetWorld().LayerToScreen({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0}, Layer::World);
    return Vec2{s.x, t.GetWorld().WindowSize().y - s.y};
  };
  const CardPtr one = t.State().players[0].handCards[0];
  const Vec2 from = windowPoint(t.View(one).Object());
  const Vec2 to = windowPoint(t.Driver().discardPiles[1]->Object());
  t.run->Drag(from.x, from.y, to.x, to.y);
  EXPECT_EQ(t.State().discardPiles[1].size(), 1u);
  EXPECT_EQ(t.Driver().history.size(), 1u);  // the same undo point as a touch
  t.Settle();

  // Let go over the empty table: the card goes back to its place in the hand.
  const CardPtr five = t.State().players[0].handCards[0];
  const Vec3 home = t.View(five).Object().Position();
  const Vec2 start = windowPoint(t.View(five).Object());
  t.run->Drag(start.x, start.y, start.x, start.y - 250);
  t.Settle();
  EXPECT_EQ(t.State().players[0].handCards.size(), 4u);
  EXPECT_NEAR(t.View(five).Object().Position().y, home.y, 0.01f);
  EXPECT_EQ(CardController2::selectedCard, nullptr);
}

TEST(GameScreen, ADoubleTapOnTheOwnStockPileLaysItsTopCardAtOnce) {
  GameState gs = SmallTable({12, 1});
  Table t(&gs);
  t.Settle();
  PileController& stock = *t.Seat(0).stockPile;
  t.Tap(t.State().players[0].stockPile.back());
  t.Tap(t.State().players[0].stockPile.back());  // within the double-tap time
  EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
  EXPECT_EQ(t.State().players[0].stockPile.size(), 1u);
  EXPECT_TRUE(t.Driver().history.empty());  // the quick play takes no undo point
  EXPECT_EQ(stock.cards->size(), 1u);
}

/*
 * Plays the game screen headlessly through touches, drags, holds, keys and scripts, and checks the
 * driver's state, the views, the saved game and the player's statistics against each other. A test
 * builds a Table, often from a small prepared game, settles it so that the cards are dealt, makes
 * its moves and lets game time run. A move on a settled table changes the state at once while its
 * card still flies, so checks before the next Settle see the move itself and checks after it see
 * what followed, such as a cleared pile or the computer round. The saved game is read both from
 * the live preference store and from its file, because only the file outlives a killed program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "GameTable.h"
#include "SmallTables.h"
#include "app/ScreenTable.h"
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
// Adds to GameTable the waiting, the holding and the two views of the saved game that these tests
// share.
struct Table : GameTable {
  // Each argument may be null: saved is a game to resume, beforeOpen sets preferences ahead of the
  // screen's opening, and storedFile is the whole text of a preference file as an earlier run left
  // it. With none of them a new game is dealt.
  explicit Table(const GameState* saved = nullptr, const std::function<void(PreferenceStore&)>& beforeOpen = nullptr,
                 const std::string* storedFile = nullptr)
      : GameTable(saved, beforeOpen, storedFile) {}
  // Gives the view of a seat, while State().players holds its data under the same index. Seat 0 is
  // the human player; i must be a seat of the current game.
  PlayerController& Seat(int i) { return *Driver().players[static_cast<size_t>(i)]; }
  // Lets the table settle: animations played, the computer round over.
  void Settle(float seconds = 2.0f) {
    // The fixed stretch comes first because a freshly opened table has neither a computer round
    // nor a tween for about a second, so the condition below could hold before any card is dealt.
    // The default of 2 seconds reaches past that point.
    run->RunFor(seconds);
    // Both conditions are needed: the computer round pauses between its cards, when there may be
    // no tween playing, and cards can still fly once the round is over.
    run->RunUntil([&] { return !Driver().AiRoundRunning() && GetWorld().Tweens().Playing() == 0; }, 120);
  }
  World& GetWorld() { return *world; }
  bool Logged(const std::string& text) const { return Count(text) > 0; }
  // Presses on a card and keeps the finger there for this long.
  void Hold(const CardPtr& card, float seconds) {
    // The point is taken once, so the pointer goes up exactly where it went down, even if the hold
    // has meanwhile played the card away.
    const Vec2 at = world->WindowPointOf(View(card).Object());
    world->GetInput().PointerDown(at.x, at.y);
    // The tests use 0.2 seconds for a press that still counts as a tap and 0.6 for one that plays
    // the card. The limit lies between the two, so other durations should keep clear of it.
    run->RunFor(seconds);
    world->GetInput().PointerUp(at.x, at.y);
    run->Step();
  }
  // The game as stored now.
  std::string Stored() const {
    // Reading the game and writing it again gives the same form as ToJson of the live state, so
    // the two can be compared as strings. A game that is absent or does not parse becomes
    // "(none)", which matches no state.
    const auto text = Store().GetString(GameController::STATE_KEY, "");
    const auto state = GameController::Deserialize(text);
    return state ? ToJson(*state) : std::string("(none)");
  }
  // The game as the file holds it once the writer thread is idle: what a kill then would leave.
  std::string OnDisk() {
    // The file is written on another thread; without this wait the copy could hold the table from
    // before the latest save.
    Store().WaitIdle();
    // A second store on a folder of its own has to read the file, so the result cannot come from
    // what the live store keeps in memory. The copy needs the store's own file name to be found
    // there.
    TempFolder copy;
    std::filesystem::copy_file(Store().FilePath(), copy / std::string(PreferenceStore::FILE_NAME));
    const auto state = GameController::Deserialize(PreferenceStore(copy.Path()).GetString(GameController::STATE_KEY, ""));
    return state ? ToJson(*state) : std::string("(none)");
  }
};

}  // namespace

// The state of a new game exists, and is saved, before there is a single view: cardElements stays
// empty until the deal begins after about one second.
TEST(GameScreen, NoCardInTheFirstSecondThenEveryCardFliesFromTheGameStock) {
  Table t;
  t.run->RunFor(0.9f);
  EXPECT_TRUE(t.Driver().cardElements.empty());
  EXPECT_TRUE(t.Store().HasKey(GameController::STATE_KEY));  // a new game is stored at once
  EXPECT_EQ(t.State().players.size(), 4u);
  EXPECT_EQ(*t.State().players[1].name, "Brannik");
  // 0.9 + 0.15 = 1.05 seconds: just past the start of the deal, and so early in the flight that
  // the first card is still within 3 units of the game stock.
  t.run->RunFor(0.15f);
  ASSERT_FALSE(t.Driver().cardElements.empty());
  const Vec3 stock = t.Driver().gameStockPile->Object().Position();
  CardController2& first = t.View(t.State().players[0].handCards[0]);
  EXPECT_NEAR(first.Object().Position().x, stock.x, 3.0f);  // just left the game stock
  t.Settle();
  // Counts the cards of the state to compare with the views, so a card without a view or a view
  // too many shows. The discard piles are left out because nothing lies on them in a new game.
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
  // A computer player's top stock card lies open, unlike its hand.
  EXPECT_FALSE(t.View(t.State().players[1].stockPile.back()).showBackside);
  // The undo button is hidden by a y scale of 0 while there is nothing to take back; the next test
  // sees it at 1 after a move.
  EXPECT_EQ(t.Driver().undoButton->LocalScale().y, 0.0f);
}

// The undo point is taken for the attempt, not for its success: the history holds one entry after
// the refused 5 and two after the accepted 1, while the hand and the score change only with the
// second.
TEST(GameScreen, AHumanMoveScoresAndARefusedOneStillTakesAnUndoPoint) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  PileController& pile0 = *t.Driver().discardPiles[0];
  const CardPtr five = t.State().players[0].handCards[1];
  t.Tap(five);
  EXPECT_EQ(t.Driver().Selection().selectedCard, &t.View(five));
  t.Tap(pile0);  // a 5 does not fit an empty pile
  EXPECT_EQ(t.Driver().history.size(), 1u);
  // A refused move drops the selection too, so the next tap on a card selects it afresh.
  EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
  t.Settle();
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);

  const CardPtr one = t.State().players[0].handCards[0];
  t.Tap(one);
  t.Tap(pile0);
  EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
  // A card from the hand scores its own value, here 1, which is also the text of the label looked
  // for below.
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

// Laying a card on a help pile closes the human turn: the history is emptied, so the move cannot
// be taken back, and the computer round starts at once.
TEST(GameScreen, AHelpPileEndsTheTurnAndTheComputerPlaysWithPauses) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  const CardPtr nine = t.State().players[0].handCards[2];
  t.Tap(nine);
  // Game time just before the closing tap. Three pauses of a quarter of a second make the lower
  // bound at the end 0.75 seconds.
  const double before = t.GetWorld().Time().time;
  t.Tap(*t.Seat(0).helpPile_0);
  EXPECT_EQ(t.State().players[0].helpPiles[0].size(), 1u);
  EXPECT_TRUE(t.Driver().AiRoundRunning());
  EXPECT_TRUE(t.Driver().history.empty());
  t.run->RunUntil([&] { return !t.Driver().AiRoundRunning(); }, 60);
  // Nothing of the computer player's fits: it closes its turn with one card on a help pile.
  EXPECT_EQ(t.State().playerOnTurn, 0);
  // Five cards less the 9 laid away leaves four, and one is drawn when the turn comes back.
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);  // refilled for the new turn
  size_t aiHelp = 0;
  for (const auto& h : t.State().players[1].helpPiles) aiHelp += h.size();
  EXPECT_EQ(aiHelp, 1u);
  // At least one pause per redraw: the opening one, the closing card's and the hand-back.
  EXPECT_GE(t.GetWorld().Time().time - before, 3 * 0.25);
}

// Wraps the callbacks the screen has connected, so the order is recorded while the screen still
// reacts as usual.
TEST(GameScreen, TheDriverTellsATurnAndTheLeavingAsEventsInTheirOrder) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  std::vector<std::string> heard;
  GameEvents& events = t.Driver().events;
  // Each event is recorded on its way to what the screen connected.
  const auto tell = [&heard](const char* name, std::function<void()>& event) {
    // The capture copies the old callback before the assignment replaces it; captured by
    // reference, the wrapper would call itself without end.
    event = [&heard, name, next = event] {
      heard.emplace_back(name);
      // An event the screen left unconnected is an empty function, and calling that would throw.
      if (next) next();
    };
  };
  tell("turnPassed", events.turnPassed);
  tell("roundEnded", events.roundEnded);
  tell("humanTurnStarted", events.humanTurnStarted);
  tell("tableClosed", events.tableClosed);
  // This event takes a continuation and returns a value, so it does not fit the helper above. Both
  // are handed through unchanged, because the way to the menu depends on them.
  events.leaving = [&heard, next = events.leaving](std::function<void()> done) {
    heard.emplace_back("leaving");
    return next(std::move(done));
  };
  t.Tap(t.State().players[0].handCards[2]);
  t.Tap(*t.Seat(0).helpPile_0);
  t.run->RunUntil([&] { return !t.Driver().AiRoundRunning(); }, 60);
  EXPECT_EQ(heard, (std::vector<std::string>{"turnPassed", "roundEnded", "humanTurnStarted"}));
  // Cleared so that the second list holds only what leaving the table tells.
  heard.clear();
  t.Driver().ShowMainMenu();
  t.run->Step(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"tableClosed", "leaving"}));
  EXPECT_EQ(t.GetWorld().GetScreens().Current(), screens::MAIN_MENU) << "no interstitial shown: the menu at once";
}

// Undo goes back one move at a time and restores the whole state, score and stock pile included,
// which comparing the JSON checks in one go.
TEST(GameScreen, ThreeUndosGoBackToTheStartOfTheTurn) {
  // The last value is the top of the stock pile, so 1, 2 and 3 come off in turn and build up
  // discard pile 0.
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
  // A stock card scores eleven times its value, where a hand card scores just its value: 11 for
  // the 1, 22 for the 2 and 33 for the 3, together 66.
  EXPECT_EQ(t.State().players[0].score, 11 + 22 + 33);
  // The three calls follow each other without a frame between them, so each has to restore the
  // state at once and cannot wait for the cards to fly back.
  for (int undo = 0; undo < 3; ++undo) t.Driver().UndoMove();
  t.Settle(0.8f);
  EXPECT_EQ(ToJson(t.State()), start);
  t.Driver().UndoMove();  // nothing left: the state stays, the line is still logged
  EXPECT_EQ(ToJson(t.State()), start);
  EXPECT_TRUE(t.Logged("Undo move"));
}

TEST(GameScreen, LeavingMidTurnResumesWithTheLatestMove) {
  // Left during the move's animation, once it has landed, and after an undo: the table comes back
  // as the player last saw it.
  struct Case {
    const char* name;
    float waitAfterMove;
    bool undo;
  };
  for (const Case& c : {Case{"during the animation", 0.1f, false}, Case{"after it landed", 0.8f, false},
                        Case{"after taking it back", 0.8f, true}}) {
    SCOPED_TRACE(c.name);
    GameState gs = SmallTable();
    Table t(&gs);
    t.Settle();
    const std::string beforeMove = ToJson(t.State());
    t.Tap(t.State().players[0].handCards[0]);
    t.Tap(*t.Driver().discardPiles[0]);
    t.run->RunFor(c.waitAfterMove);
    if (c.undo) {
      t.Driver().UndoMove();
      t.Settle(0.8f);
    }
    const std::string left = ToJson(t.State());
    // Also guards the test itself: had the taps moved nothing, the state would equal beforeMove in
    // the first two cases as well, and resuming it would prove little.
    EXPECT_EQ(left == beforeMove, c.undo);
    // Opening the game screen while it is the current one builds it anew from the store, so
    // anything not saved by now is lost.
    t.GetWorld().GetScreens().Open(screens::GAME);  // the way back in, as from the menu
    // Two frames are enough since the state is loaded well before the deal begins; no view is
    // needed to compare it.
    t.run->Step(2);
    EXPECT_EQ(ToJson(t.State()), left);
  }
}

TEST(GameScreen, TheClosingMoveSurvivesLeavingDuringAndAfterTheComputerRound) {
  // The hand card laid on a help pile ends the turn; leaving while the computer plays, or once the
  // turn has come back, must not put that card back into the hand.
  for (const bool roundOver : {false, true}) {
    SCOPED_TRACE(roundOver ? "after the round" : "during the round");
    GameState gs = SmallTable();
    Table t(&gs);
    t.Settle();
    // The id is kept rather than the card, because the reopened table reads its cards from the
    // store as new objects and only the id ties them to the old ones.
    const int closing = t.State().players[0].handCards[2]->id;
    t.Tap(t.State().players[0].handCards[2]);
    t.Tap(*t.Seat(0).helpPile_0);
    if (roundOver) {
      t.Settle();
      ASSERT_EQ(t.State().playerOnTurn, 0);
    } else {
      // A tenth of a second is shorter than one pause of the computer round, so the turn has
      // passed on but has not come back.
      t.run->RunFor(0.1f);
      ASSERT_NE(t.State().playerOnTurn, 0);
    }
    const std::string left = ToJson(t.State());
    t.GetWorld().GetScreens().Open(screens::GAME);
    t.run->Step(2);
    const auto& help = t.State().players[0].helpPiles[0];
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back()->id, closing);
    // The whole state is compared only when the round is over; during it the test asks just for
    // the closing card.
    if (roundOver) {
      EXPECT_EQ(ToJson(t.State()), left);
    }
  }
}

// The computer player's whole stock is a 1, which fits an empty discard pile, so it wins in its
// first turn once the human player lays a card on a help pile.
TEST(GameScreen, AComputerWinEndsTheGameWithTheLostDialog) {
  GameState gs = SmallTable({12, 7}, {1});
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].handCards[2]);
  t.Tap(*t.Seat(0).helpPile_0);
  t.Settle();
  EXPECT_TRUE(t.Driver().GameEnded());
  EXPECT_EQ(t.State().WinnerPlayerIndex(), 1);
  // The end of a game removes it from the store; otherwise the next start would resume a finished
  // game.
  EXPECT_FALSE(t.Store().HasKey(GameController::STATE_KEY));
  const PlayerStats stats = GlobalPlayerStatsController::GetPlayerStats(t.Store()).value();
  EXPECT_EQ(stats.gamesStarted, 1);
  EXPECT_EQ(stats.gamesLost, 1);
  GameObject* lost = t.GetWorld().Find("gameLostDialog");
  ASSERT_NE(lost, nullptr);
  // A dialog at full scale is completely open, so this checks more than its existence.
  EXPECT_FLOAT_EQ(lost->LocalScale().x, 1.0f);
  EXPECT_EQ(t.GetWorld().Find("gameLostDialog_winner")->GetComponent<TextLabel>()->Text(), "Brannik");
  // The table takes no more moves.
  t.Tap(t.State().players[0].handCards[0]);
  EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
}

TEST(GameScreen, TheHumanWinsByLayingTheLastStockCard) {
  GameState gs = SmallTable({1});
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].stockPile.back());
  t.Tap(*t.Driver().discardPiles[2]);
  t.Settle();
  EXPECT_TRUE(t.Driver().GameEnded());
  const PlayerStats stats = GlobalPlayerStatsController::GetPlayerStats(t.Store()).value();
  EXPECT_EQ(stats.gamesWon, 1);
  // The winning card's own points are in the total: the 1 from the stock gives 11.
  EXPECT_EQ(stats.scorePoints, 11);
  EXPECT_FLOAT_EQ(t.GetWorld().Find("gameWonDialog")->LocalScale().x, 1.0f);
  // The finished game is neither stored again nor counted twice by a further touch (on the
  // player's own piles: the end dialog lies over the middle of the table).
  t.Tap(*t.Seat(0).helpPile_0);
  t.Driver().UndoMove();
  t.Settle(0.5f);
  EXPECT_EQ(GlobalPlayerStatsController::GetPlayerStats(t.Store()).value().gamesWon, 1);
  EXPECT_FALSE(t.Store().HasKey(GameController::STATE_KEY));
}

// A drag runs through the same move as select and tap, with one undo point, and a drop on no pile
// changes nothing in the state.
TEST(GameScreen, DraggingACardOntoAPileIsTheSameMoveAndElsewhereItGoesBack) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  // Middle of an object in window coordinates, taken from two opposite corners. Screen y grows
  // upwards and window y downwards, hence the subtraction: in a window 800 high, a screen y of 300
  // becomes 500.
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
  // Less y in window coordinates is further up, away from the hand and towards the middle of the
  // table.
  t.run->Drag(start.x, start.y, start.x, start.y - 250);
  t.Settle();
  EXPECT_EQ(t.State().players[0].handCards.size(), 4u);
  EXPECT_NEAR(t.View(five).Object().Position().y, home.y, 0.01f);
  EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
}

// Tap and hold share the press on a card: a short press toggles the selection, and only a long one
// plays the card without a pile being named.
TEST(GameScreen, ATapTwiceDeselectsAndOnlyAHoldPlaysTheTopCardWithAnUndoPoint) {
  for (const bool help : {false, true}) {
    SCOPED_TRACE(help ? "a help pile" : "the stock pile");
    // The card under test is a 1 on top of its pile, which fits an empty discard pile. In the help
    // pile case the stock ends in a 7, so that the 1 comes from the help pile alone.
    GameState gs = help ? SmallTable({12, 7}) : SmallTable({12, 1});
    if (help) gs.players[0].helpPiles[2].push_back(gs.CreateNewCard(1));
    Table t(&gs);
    t.Settle();
    const CardList& pile = help ? t.State().players[0].helpPiles[2] : t.State().players[0].stockPile;
    const CardPtr top = pile.back();
    t.Tap(top);
    t.Tap(top);  // at once, within any double-tap time: the second tap takes the selection back
    EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
    EXPECT_TRUE(t.State().discardPiles[0].empty());
    t.Settle(0.5f);

    const std::string before = ToJson(t.State());
    t.Hold(top, 0.2f);  // too short: a tap
    EXPECT_EQ(t.Driver().Selection().selectedCard, &t.View(top));
    // Takes back the selection the short press made, so the long one starts with nothing selected.
    t.Tap(top);
    t.Hold(top, 0.6f);
    // The hold names no target: with the discard piles all empty, the 1 lands on the first of
    // them.
    EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
    EXPECT_EQ(t.State().discardPiles[0].back()->id, top->id);
    EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
    // An assertion and not an expectation, because the next line reads the last entry, which must
    // not be done on an empty history.
    ASSERT_EQ(t.Driver().history.size(), 1u);  // the same undo point as any other move
    EXPECT_EQ(ToJson(t.Driver().history.back()), before);
    t.Settle();
    t.Driver().UndoMove();
    t.Settle(0.8f);
    EXPECT_EQ(ToJson(t.State()), before);
  }
}

// Five ways of making a move have to pass through the same step that saves the table and takes the
// undo point, exactly once each.
TEST(GameScreen, EveryKindOfMoveTakesAnUndoPointAndIsStoredBeforeItIsMade) {
  enum class How { Touch, Refused, Drag, Hold, HelpPile };
  struct Case {
    const char* name;
    How how;
  };
  for (const Case& c : {Case{"a touch on a discard pile", How::Touch}, Case{"a refused touch", How::Refused},
                        Case{"a drag", How::Drag}, Case{"holding the stock top", How::Hold},
                        Case{"a help pile", How::HelpPile}}) {
    SCOPED_TRACE(c.name);
    GameState gs = SmallTable({12, 1});
    Table t(&gs);
    t.Settle();
    const std::string before = ToJson(t.State());
    // The log may already hold saves from opening the table, so the check below counts only what
    // comes on top of them.
    const int saves = t.Count("Save state ");
    PlayerState& me = t.State().players[0];
    switch (c.how) {
      case How::Touch:
        t.Tap(me.handCards[0]);
        t.Tap(*t.Driver().discardPiles[0]);
        break;
      case How::Refused:
        t.Tap(me.handCards[1]);
        // The second hand card is a 5, which does not fit an empty pile; the attempt still costs
        // one save and one undo point.
        t.Tap(*t.Driver().discardPiles[0]);
        break;
      case How::Drag: {
        const Vec2 from = t.GetWorld().WindowPointOf(t.View(me.handCards[0]).Object());
        const Vec2 to = t.GetWorld().WindowPointOf(t.Driver().discardPiles[1]->Object());
        t.run->Drag(from.x, from.y, to.x, to.y);
        break;
      }
      case How::Hold: t.Hold(me.stockPile.back(), 0.6f); break;
      case How::HelpPile:
        t.Tap(me.handCards[2]);
        t.Tap(*t.Seat(0).helpPile_1);
        break;
    }
    EXPECT_EQ(t.Count("Save state "), saves + 1);
    if (c.how == How::HelpPile) {
      // The turn is over: nothing to take back, and the stored game already holds the closing move.
      EXPECT_TRUE(t.Driver().history.empty());
      EXPECT_NE(t.Stored(), before);
      EXPECT_EQ(t.Stored(), ToJson(t.State()));
    } else {
      ASSERT_EQ(t.Driver().history.size(), 1u);
      EXPECT_EQ(ToJson(t.Driver().history.back()), before);
      // Only the refused move leaves the table as it was; the other three must have changed it, or
      // the undo point would prove nothing.
      EXPECT_EQ(ToJson(t.State()) == before, c.how == How::Refused);
    }
    t.Settle();
    // The move the player saw applied (and, after the help pile, the computer players' round) is
    // in the file.
    EXPECT_EQ(t.OnDisk(), ToJson(t.State()));
  }
}

// An emptied hand is filled up within the turn: one card is laid, five are drawn, and seat 0 stays
// on turn.
TEST(GameScreen, TheLastHandCardBringsFiveNewOnesInTheSameMove) {
  GameState gs = SmallTable();
  gs.players[0].handCards.resize(1);  // only the 1 is left
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].handCards[0]);
  t.Tap(*t.Driver().discardPiles[3]);
  EXPECT_EQ(t.State().discardPiles[3].size(), 1u);
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);
  EXPECT_EQ(t.State().playerOnTurn, 0);
  t.Settle();
}

TEST(GameScreen, APileTheHumanBringsToTwelveIsClearedOnceSeenAndTheTableStored) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "by holding the stock top" : "by a selected hand card");
    // The 12 is the top of the stock, for the case that holds it. Pile 1 is filled from 1 to 11
    // below, so a 12 is the one value that completes it.
    GameState gs = SmallTable({7, 12});
    for (int v = 1; v <= 11; ++v) gs.discardPiles[1].push_back(gs.CreateNewCard(v));
    // For the other case the 12 also has to be in the hand, where it replaces the last card.
    if (!hold) gs.players[0].handCards[4] = gs.CreateNewCard(12);
    Table t(&gs);
    t.Settle();
    const size_t used = t.State().usedCards.size();
    if (hold) {
      t.Hold(t.State().players[0].stockPile.back(), 0.6f);
    } else {
      t.Tap(t.State().players[0].handCards[4]);
      t.Tap(*t.Driver().discardPiles[1]);
    }
    // The twelfth card is in the state at once, but the pile is cleared only later, so that the
    // player sees it complete.
    EXPECT_EQ(t.State().discardPiles[1].size(), 12u);  // seen full first
    t.Settle();
    EXPECT_TRUE(t.State().discardPiles[1].empty());
    // The whole pile moves to the used cards, the one just laid included.
    EXPECT_EQ(t.State().usedCards.size(), used + 12);
    // A save made with the move itself would still hold the full pile, so equality here needs a
    // further save after the clearing.
    EXPECT_EQ(t.Stored(), ToJson(t.State()));
  }
}

TEST(GameScreen, AFourPlayerRoundPlaysSeatsOneTwoThreeThenGivesTheTurnBack) {
  GameState gs = SmallTable();
  // Grows the small table by two empty seats, which the loop then gives a name, a stock and a
  // hand.
  gs.players.resize(4);
  for (size_t seat = 2; seat < 4; ++seat) {
    gs.players[seat].name = "P" + std::to_string(seat);
    for (int v : {11, 4}) gs.players[seat].stockPile.push_back(gs.CreateNewCard(v));
    // Neither the 10s nor the 4 on top of the stock fits an empty discard pile, so these seats can
    // only close their turn on a help pile.
    for (int v : {10, 10, 10, 10, 10}) gs.players[seat].handCards.push_back(gs.CreateNewCard(v));
  }
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].handCards[2]);
  t.Tap(*t.Seat(0).helpPile_0);
  std::vector<int> order;
  t.run->RunUntil([&] {
    // Notes the seat on turn whenever it changes. This stands before the test for the end, so the
    // hand-back to seat 0 is still recorded when the round is over.
    if (order.empty() || order.back() != t.State().playerOnTurn) order.push_back(t.State().playerOnTurn);
    return !t.Driver().AiRoundRunning();
  }, 60);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(t.State().players[0].handCards.size(), 5u);
}

TEST(GameScreen, NoCardCanBeSelectedDuringTheComputerRound) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  t.Tap(t.State().players[0].handCards[2]);
  t.Tap(*t.Seat(0).helpPile_0);
  ASSERT_TRUE(t.Driver().AiRoundRunning());
  int tries = 0;
  // At most 20 passes. If the round ends first, the second condition is not evaluated and tries
  // keeps the number of passes made.
  while (t.Driver().AiRoundRunning() && tries++ < 20) {
    t.Tap(t.State().players[0].handCards[0]);
    EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
    t.Tap(t.State().players[0].stockPile.back());
    EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
  }
  // At least three passes must have found the round running, or the loop would have checked next
  // to nothing.
  EXPECT_GT(tries, 2);
  t.Settle();
  t.Tap(t.State().players[0].handCards[0]);
  EXPECT_NE(t.Driver().Selection().selectedCard, nullptr);  // the own turn again
}

// The follow-up comes while the winning card still flies, before the end of the game has been
// handled. Each of the moves would be legal in a running game, so only the decided win can stop
// it.
TEST(GameScreen, AWinWithAFastFollowUpIsCountedOnce) {
  enum class FollowUp { HelpPile, DiscardPile, Undo, Hold };
  for (const FollowUp follow : {FollowUp::HelpPile, FollowUp::DiscardPile, FollowUp::Undo, FollowUp::Hold}) {
    SCOPED_TRACE(static_cast<int>(follow));
    GameState gs = SmallTable({1});
    // Once the winning 1 lies on discard pile 2, this 2 would fit on it, which gives the hold a
    // card it could play.
    gs.players[0].helpPiles[0].push_back(gs.CreateNewCard(2));
    Table t(&gs);
    t.Settle();
    t.Tap(t.State().players[0].stockPile.back());
    t.Tap(*t.Driver().discardPiles[2]);  // the last stock card: the game is won
    switch (follow) {
      case FollowUp::HelpPile:
        t.Tap(t.State().players[0].handCards[2]);
        t.Tap(*t.Seat(0).helpPile_1);
        break;
      case FollowUp::DiscardPile:
        t.Tap(t.State().players[0].handCards[0]);
        t.Tap(*t.Driver().discardPiles[0]);
        break;
      case FollowUp::Undo: t.Driver().UndoMove(); break;
      case FollowUp::Hold: t.Hold(t.State().players[0].helpPiles[0].back(), 0.6f); break;
    }
    t.Settle();
    const PlayerStats stats = t.Stats();
    EXPECT_EQ(stats.gamesStarted, 1);
    EXPECT_EQ(stats.gamesWon, 1);
    // Still the 11 of the winning card: a hand 1 laid after it would have made 12.
    EXPECT_EQ(stats.scorePoints, 11);
    // The end of the game removes the saved state, so a single removal shows that the end ran
    // once.
    EXPECT_EQ(t.Count("Delete state"), 1);
    EXPECT_TRUE(t.State().discardPiles[0].empty());
    EXPECT_EQ(t.State().players[0].handCards.size(), 5u);
    EXPECT_FALSE(t.Store().HasKey(GameController::STATE_KEY));
  }
}

// An empty stock pile in a loaded game means it is over, whoever is on turn. The end is then
// handled on opening, and neither the key nor a later touch may count it again.
TEST(GameScreen, AResumedGameThatIsAlreadyOverEndsOnceAndTheHelperKeyDoesNotCrash) {
  struct Case {
    const char* name;
    std::vector<int> humanStock, aiStock;
    bool won;
  };
  for (const Case& c : {Case{"the human stock is empty", {}, {11, 3}, true},
                        Case{"seat 1's stock is empty, seat 0 on turn", {12, 7}, {}, false}}) {
    SCOPED_TRACE(c.name);
    GameState gs = SmallTable(c.humanStock, c.aiStock);
    Table t(&gs);
    t.Settle();
    EXPECT_TRUE(t.Driver().GameEnded());
    t.run->PressKey(Key::F9);  // the computer would play the human seat
    t.Settle();
    // A move after the end, on the player's own piles (the end dialog lies over the middle).
    t.Tap(t.State().players[0].handCards[0]);
    t.Tap(*t.Seat(0).helpPile_0);
    t.Settle();
    const PlayerStats stats = t.Stats();
    EXPECT_EQ(stats.gamesStarted, 1);
    EXPECT_EQ(stats.gamesWon, c.won ? 1 : 0);
    EXPECT_EQ(stats.gamesLost, c.won ? 0 : 1);
    EXPECT_FALSE(t.Store().HasKey(GameController::STATE_KEY));
    EXPECT_FLOAT_EQ(t.GetWorld().Find(c.won ? "gameWonDialog" : "gameLostDialog")->LocalScale().x, 1.0f);
  }
}

// The live driver is found through GameController::instance. A second one has to report itself and
// leave that pointer, the saved game and the running table alone.
TEST(GameScreen, ASecondDriverDoesNothingAfterItsError) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  GameController& first = t.Driver();
  const int saves = t.Count("Save state ");
  const std::string stored = t.Store().GetString(GameController::STATE_KEY, "");
  GameObject& other = t.GetWorld().CreateObject("secondController");
  other.AddComponent<GameController>(t.Store());
  // Runs past the first second, after which a working driver would begin to deal.
  t.run->RunFor(1.5f);
  bool reported = false;
  for (const auto& e : t.log.Entries()) reported = reported || e.text.find("Second call") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(GameController::instance, &first);
  EXPECT_EQ(t.Count("Save state "), saves);
  EXPECT_EQ(t.Store().GetString(GameController::STATE_KEY, ""), stored);
  // The live driver still plays.
  t.Tap(t.State().players[0].handCards[0]);
  t.Tap(*t.Driver().discardPiles[0]);
  EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
  t.Settle();
}

// The views draw the copy each redraw hands them: the live table changing in between (a card
// taken off the stock pile, a card's value changed in place) shows only with the next redraw.
TEST(GameScreen, TheTableShowsWhatTheLastRedrawHandedItNotTheLiveStateInBetween) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  TextLabel& stockCount = *t.Seat(0).stockPile->labelCardCounter;
  CardController2& first = t.View(t.State().players[0].handCards[0]);
  // Copies of the texts, taken before the state changes under the views.
  const std::string count = stockCount.Text(), face = first.textCenter->Text();
  // These two lines change the state behind the driver's back, so no redraw follows from them.
  t.State().players[0].stockPile.pop_back();
  t.State().players[0].handCards[0]->value = 7;
  t.run->Step(3);
  EXPECT_EQ(stockCount.Text(), count);
  EXPECT_EQ(first.textCenter->Text(), face);
  // The redraw hands the views a new copy, and now both changes have to show.
  t.Driver().SynchWithBackend();
  t.Settle();
  EXPECT_EQ(stockCount.Text(), std::to_string(t.State().players[0].stockPile.size()));
  EXPECT_EQ(first.textCenter->Text(), "7");
}

// Touches made during a flight are queued and judged in order, each against the table its
// predecessors left. Pile 0 goes from 1 to 1, 2; the stock's 1 then finds a pile that wants a 3,
// and the 9 finds pile 2 empty.
TEST(GameScreen, FastMovesDuringAnAnimationAreAppliedInOrderOrRefused) {
  GameState gs = SmallTable({12, 1});
  gs.players[0].handCards[1] = gs.CreateNewCard(2);  // hand 1, 2, 9, 9, 9
  Table t(&gs);
  t.Settle();
  PlayerState& me = t.State().players[0];
  // The cards are held themselves because their places in the hand shift as the moves are carried
  // out.
  const CardPtr one = me.handCards[0], two = me.handCards[1], nine = me.handCards[2], stockOne = me.stockPile.back();
  // Each touch comes while the card before is still flying.
  t.Tap(one);
  t.Tap(*t.Driver().discardPiles[0]);
  t.Tap(two);
  t.Tap(*t.Driver().discardPiles[0]);
  t.Tap(stockOne);
  t.Tap(*t.Driver().discardPiles[0]);  // a 1 on a pile of two: refused when its turn comes
  t.Tap(nine);
  t.Tap(*t.Driver().discardPiles[2]);  // refused too
  EXPECT_TRUE(t.Driver().MoveRunning());
  t.Settle();
  EXPECT_EQ(t.State().discardPiles[0].size(), 2u);
  EXPECT_EQ(t.State().discardPiles[0][1]->id, two->id);
  EXPECT_EQ(t.State().players[0].stockPile.back()->id, stockOne->id);
  // Each refused card shook once, and only those.
  EXPECT_EQ(t.View(stockOne).shakes, 1);
  EXPECT_EQ(t.View(nine).shakes, 1);
  EXPECT_EQ(t.View(two).shakes, 0);
  EXPECT_EQ(t.Driver().history.size(), 4u);  // every attempt took its undo point
  // Only the two accepted hand cards score, each its own value.
  EXPECT_EQ(t.State().players[0].score, 1 + 2);
  EXPECT_FALSE(t.Driver().MoveRunning());
}

TEST(GameScreen, LeavingAtEveryWaitOfTheFlowOpensTheMenu) {
  enum class When { DuringAMove, DuringTheComputerRound, DuringTheFirstSecond, AfterTheEnd };
  for (const When when : {When::DuringAMove, When::DuringTheComputerRound, When::DuringTheFirstSecond, When::AfterTheEnd}) {
    SCOPED_TRACE(static_cast<int>(when));
    // A stock of a single 1 lets one move decide the game for the last case.
    GameState gs = when == When::AfterTheEnd ? SmallTable({1}) : SmallTable();
    Table t(&gs);
    // The first second must not be settled away in the case that leaves during it.
    if (when != When::DuringTheFirstSecond) t.Settle();
    switch (when) {
      case When::DuringAMove:
        t.Tap(t.State().players[0].handCards[0]);
        t.Tap(*t.Driver().discardPiles[0]);
        break;
      case When::DuringTheComputerRound:
        t.Tap(t.State().players[0].handCards[2]);
        t.Tap(*t.Seat(0).helpPile_0);
        t.run->RunFor(0.3f);
        break;
      case When::DuringTheFirstSecond: t.run->RunFor(0.5f); break;
      case When::AfterTheEnd:
        t.Tap(t.State().players[0].stockPile.back());
        t.Tap(*t.Driver().discardPiles[0]);
        t.run->RunFor(0.1f);
        break;
    }
    t.run->PressKey(Key::Escape);
    // The second press finds the leaving already under way and must neither stop it nor start
    // another.
    t.run->PressKey(Key::Escape);  // a second time at once
    t.run->Step(5);
    EXPECT_EQ(t.GetWorld().GetScreens().Current(), screens::MAIN_MENU);
    EXPECT_EQ(GameController::instance, nullptr);
    // Time goes on in the menu, so that waits the table had begun, its first second included,
    // would run out here if they had outlived the driver.
    t.run->RunFor(1.5f);
  }
}

TEST(GameScreen, AnEarnedJokerIsKeptUntilTheTableTakesItAndLoggedWhenTheGameIsOver) {
  enum class When { DialogUp, ComputerRound, GameOver };
  for (const When when : {When::DialogUp, When::ComputerRound, When::GameOver}) {
    SCOPED_TRACE(static_cast<int>(when));
    // The computer player's stock of one 1 ends the game in the round that the help pile move
    // starts.
    GameState gs = when == When::GameOver ? SmallTable({12, 7}, {1}) : SmallTable();
    Table t(&gs);
    t.Settle();
    switch (when) {
      case When::DialogUp: t.Driver().ShowJokerRewardDialog(); break;
      case When::ComputerRound:
      case When::GameOver:
        t.Tap(t.State().players[0].handCards[2]);
        t.Tap(*t.Seat(0).helpPile_0);
        ASSERT_TRUE(t.Driver().AiRoundRunning());
        break;
    }
    if (when == When::GameOver) t.Settle();
    // Stands for the reward of a watched video, called directly and so without any ad.
    t.Driver().GiveJokerReward();
    if (when == When::DialogUp) {
      // The joker comes at once, under the dialog, and is stored with the table.
      EXPECT_EQ(t.State().players[0].handCards.size(), 6u);
      EXPECT_EQ(t.State().players[0].handCards.back()->value, 0);
      // The search text has to follow the spelling of the key in the saved JSON.
      EXPECT_NE(t.Stored().find("\"jocker\":true"), std::string::npos) << "no joker in the saved game";
      continue;
    }
    if (when == When::ComputerRound) {
      EXPECT_EQ(t.State().players[0].handCards.size(), 4u) << "given during the computer's turn";
      t.Settle();
      ASSERT_EQ(t.State().playerOnTurn, 0);
      // Four cards are left after the closing move; the new turn fills them up to five, and the
      // kept joker makes six.
      EXPECT_EQ(t.State().players[0].handCards.size(), 6u) << "the kept joker was not given with the next turn";
      EXPECT_EQ(t.State().players[0].handCards.back()->value, 0);
      EXPECT_NE(t.Stored().find("\"jocker\":true"), std::string::npos) << "no joker in the saved game";
      continue;
    }
    EXPECT_TRUE(t.Driver().GameEnded());
    // The game ended before the hand was refilled, so it keeps the four cards, and the joker is
    // logged instead of given.
    EXPECT_EQ(t.State().players[0].handCards.size(), 4u);
    EXPECT_TRUE(t.Logged("The earned joker cannot be given: the game is over"));
  }
}

TEST(GameScreen, AMoveCostsTheFrameNoWriteOfThePreferenceFile) {
  GameState gs = SmallTable({12, 1});
  Table t(&gs);
  t.Settle();
  // Lets the writes left over from opening the table finish, so that the hook sees only those
  // after the move.
  t.Store().WaitIdle();
  std::mutex mutex;
  std::vector<std::thread::id> writers;
  t.Store().SetOnWritten([&] {
    // The hook runs on whichever thread did the write, which is what this test wants to know.
    const std::lock_guard lock(mutex);
    writers.push_back(std::this_thread::get_id());
  });
  t.Tap(t.State().players[0].handCards[0]);
  t.Tap(*t.Driver().discardPiles[0]);
  ASSERT_EQ(t.State().discardPiles[0].size(), 1u);
  t.Settle();
  t.Store().WaitIdle();
  // Taken off once the writer is idle, so writers can be read below without the lock and the hook
  // does not outlive the variables it refers to.
  t.Store().SetOnWritten(nullptr);
  // Without a write the loop below would pass having checked nothing.
  ASSERT_FALSE(writers.empty());
  for (const std::thread::id& writer : writers) EXPECT_NE(writer, std::this_thread::get_id()) << "written by the main thread";
  EXPECT_EQ(t.OnDisk(), ToJson(t.State()));
}

TEST(GameScreen, AKillAtAnyPointOfAGamesEndLeavesItCountedExactlyOnce) {
  // The preference file is all that outlives a kill. Every state it passes through at the end of
  // a game (each write is atomic) is taken as the file a killed program left; the program started
  // on it finishes what is left of the game, and the game must be counted once.
  for (const bool humanWins : {true, false}) {
    SCOPED_TRACE(humanWins ? "the human player wins" : "a computer player wins");
    const GameState start = humanWins ? SmallTable({1}) : SmallTable({12, 7}, {1});
    // The last move: the stock's 1 on a discard pile, or a hand card on a help pile that lets
    // the computer player lay its last stock card.
    auto lastMove = [humanWins](Table& t) {
      if (humanWins) {
        t.Tap(t.State().players[0].stockPile.back());
        t.Tap(*t.Driver().discardPiles[2]);
      } else {
        t.Tap(t.State().players[0].handCards[2]);
        t.Tap(*t.Seat(0).helpPile_0);
      }
    };
    std::vector<std::string> files;
    {
      Table t(&start);
      t.Settle();
      // Brings the file up to date, so that entry 0 is the table just before the last move.
      t.Store().Flush();
      files.push_back(ReadText(t.Store().FilePath()));
      // Keeps the text of the file after each write. The hook fills the same list from the
      // writer's side, so this thread stays off it until the store is idle again.
      t.Store().SetOnWritten([&] { files.push_back(ReadText(t.Store().FilePath())); });
      lastMove(t);
      t.Settle();
      t.Store().WaitIdle();
      t.Store().SetOnWritten(nullptr);
      ASSERT_TRUE(t.Driver().GameEnded());
      ASSERT_EQ(t.Stats().gamesStarted, 1);
    }
    ASSERT_GE(files.size(), 2u);
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE("killed after write " + std::to_string(i) + " of the game's end");
      const std::string& left = files[i];
      Table t(nullptr, nullptr, &left);
      t.Settle();
      // The quotes make this a search for the key itself. A file without it is from after the game
      // was removed: a new game is dealt on it, and the statistics must already hold the result.
      const bool resumed = left.find(std::string("\"") + GameController::STATE_KEY + "\"") != std::string::npos;
      // A file from before the last move brings back an open game with the human player on turn,
      // so the move is made again. In the other cases Settle has already finished what was left.
      if (resumed && !t.Driver().GameEnded() && t.State().playerOnTurn == 0) {
        lastMove(t);
        t.Settle();
      }
      // Without a saved game the table has just dealt a new one, which is not over.
      if (resumed) {
        EXPECT_TRUE(t.Driver().GameEnded());
      }
      const PlayerStats stats = t.Stats();
      EXPECT_EQ(stats.gamesStarted, 1) << left;
      EXPECT_EQ(humanWins ? stats.gamesWon : stats.gamesLost, 1) << left;
    }
  }
}

// The move is saved as soon as it is made, though the end of the game is handled only after the
// card has landed. A start on that file finds an empty stock pile and completes the win.
TEST(GameScreen, AKillWhileTheWinningCardFliesKeepsTheWinForTheNextStart) {
  const GameState start = SmallTable({1});
  std::string left;
  {
    Table t(&start);
    t.Settle();
    t.Tap(t.State().players[0].stockPile.back());
    t.Tap(*t.Driver().discardPiles[2]);
    t.run->Step(3);
    ASSERT_FALSE(t.Driver().GameEnded()) << "the card was to be still on its way";
    t.Store().Flush();
    // Read before the table is torn down, so nothing the teardown might write gets into the text.
    left = ReadText(t.Store().FilePath());
  }
  // The program is killed here; the next start finds the file as it was.
  Table t(nullptr, nullptr, &left);
  t.Settle();
  EXPECT_TRUE(t.State().players[0].stockPile.empty()) << "the winning move was lost";
  EXPECT_TRUE(t.Driver().GameEnded());
  EXPECT_EQ(t.Stats().gamesWon, 1);
  EXPECT_FALSE(t.Store().HasKey(GameController::STATE_KEY));
}

TEST(GameScreen, StoredChoicesOutsideTheSlidersAreClampedWithOneLineEachAndDealANormalGame) {
  // The stored value, then the game it should lead to. The rows together give the ranges: 2 to 4
  // players, 5 to 30 stock cards, difficulty 0 to 1; a stock size of 500 becomes 30. Choices a row
  // does not set show their defaults: 4 players, 15 cards and 0.5.
  struct Case {
    const char* key;
    float value;
    size_t players;
    size_t stock;
    float difficulty;
  } cases[] = {
      {"NumberOfPlayers", 7, 4, 15, 0.5f}, {"NumberOfPlayers", 1, 2, 15, 0.5f}, {"NumberOfPlayers", -3, 2, 15, 0.5f},
      {"StockPileSize", 0, 4, 5, 0.5f},    {"StockPileSize", -5, 4, 5, 0.5f},   {"StockPileSize", 500, 4, 30, 0.5f},
      {"Difficulty", 3.5f, 4, 15, 1.0f},   {"Difficulty", -1, 4, 15, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    Table t(nullptr, [&](PreferenceStore& prefs) {
      // Difficulty is stored as a float and the two counts as integers, so each has to be written
      // with its own type.
      if (std::string(c.key) == "Difficulty")
        prefs.SetFloat(c.key, c.value);
      else
        prefs.SetInt(c.key, static_cast<int32_t>(c.value));
    });
    t.Settle();
    EXPECT_FALSE(t.Logged("Start of a component on gameController failed: std::bad_alloc"));
    ASSERT_EQ(t.State().players.size(), c.players);
    for (const PlayerState& p : t.State().players) EXPECT_EQ(p.stockPile.size(), c.stock);
    EXPECT_FLOAT_EQ(t.State().difficulty, c.difficulty);
    EXPECT_EQ(t.Driver().cardElements.size() > 0, true);
    // A stock size of 0 taken as it stands would deal empty stock piles, which count as a finished
    // game.
    EXPECT_FALSE(t.Driver().GameEnded()) << "a game never played was ended";
    // A game that was only dealt does not count as started.
    EXPECT_EQ(t.Stats().gamesStarted, 0);
    int lines = 0;
    for (const auto& e : t.log.Entries())
      if (e.text.find(c.key) != std::string::npos && e.text.find("outside") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
  }
}

// The script's hold command follows the same limit as a finger on the card, and takes either an
// object's name or a point in the window.
TEST(GameScreen, AScriptedHoldPlaysTheStockTopAndAShortOneOnlySelectsIt) {
  GameState gs = SmallTable({12, 1});
  Table t(&gs);
  t.Settle();
  const CardPtr top = t.State().players[0].stockPile.back();
  const std::string name = t.View(top).Object().Name();
  std::istringstream shortHold("hold " + name + " 0.2\n");
  EXPECT_EQ(t.run->RunScript(shortHold), 0);
  EXPECT_EQ(t.Driver().Selection().selectedCard, &t.View(top)) << "a short hold is a tap";
  EXPECT_TRUE(t.State().discardPiles[0].empty());

  // Read before the script starts, since its text needs the coordinates as numbers.
  const Vec2 at = t.world->WindowPointOf(t.View(top).Object());
  // The tap first takes back the selection left by the short hold, the long hold then plays the
  // card, and the wait lets it land.
  std::istringstream hold("tap " + name + "\nhold " + std::to_string(at.x) + " " + std::to_string(at.y) + " 0.6\nwait 1\n");
  EXPECT_EQ(t.run->RunScript(hold), 0);
  ASSERT_EQ(t.State().discardPiles[0].size(), 1u);
  EXPECT_EQ(t.State().discardPiles[0].back()->id, top->id);
  EXPECT_EQ(t.State().players[0].stockPile.size(), 1u);
}

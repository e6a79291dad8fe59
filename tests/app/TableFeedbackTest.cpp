// How the table answers the player: the selected card and the piles that take it, refusals, keys,
// suggestions and the animation speed, all through the real game screen on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "GameTable.h"
#include "SmallTables.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "game/GameAI.h"
#include "game/StateJson.h"
#include "i18n/TextTable.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "settings/GameSettingsController.h"
#include "stats/GlobalPlayerStatsController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;
using Speed = GameSettingsController::Speed;

namespace {
struct Options {
  Speed speed = Speed::Normal;
  bool soundEffects = true;
};

// The game screen with the table's feel set as the test asks.
struct Table : GameTable {
  explicit Table(const GameState* saved, Options options = {})
      : GameTable(saved, [options](PreferenceStore& prefs) {
          GameSettingsController::AnimationSpeed(prefs, options.speed);
          GameSettingsController::SoundEffectsOn(prefs, options.soundEffects);
        }) {}
  PlayerState& Me() { return State().players[0]; }
  PlayerController& Seat() { return *Driver().players[0]; }
  PileController& Discard(size_t k) { return *Driver().discardPiles[k]; }
  void Press(runtime::Key key) { run->PressKey(key); }
  void Settle(float seconds = 2.0f) {
    run->RunFor(seconds);
    run->RunUntil([&] { return !Driver().AiRoundRunning() && !Driver().MoveRunning() && world->Tweens().Playing() == 0; }, 120);
  }
  int Sounds(const std::string& name) const {
    const auto& played = world->GetAudio().Played();
    return static_cast<int>(std::count(played.begin(), played.end(), name));
  }
  std::string Stored() const { return Store().GetString(GameController::STATE_KEY, ""); }
  // Every pile the player may lay on, by name, with whether it is lit now.
  std::vector<std::pair<std::string, bool>> Lights() {
    std::vector<std::pair<std::string, bool>> lit;
    for (size_t k = 0; k < 4; ++k) lit.emplace_back("discard " + std::to_string(k), Discard(k).Lit());
    for (size_t h = 0; h < 4; ++h) lit.emplace_back("help " + std::to_string(h), Seat().HelpPile(h)->Lit());
    return lit;
  }
};

// A table with a discard pile started: 1, 2, 3 on the first pile; the player holds 1, 4, 5, 9, J,
// has a 7 on the stock pile and a 2 on the first help pile.
GameState StartedTable() {
  GameState gs = SmallTable();
  for (int v : {1, 2, 3}) gs.discardPiles[0].push_back(gs.CreateNewCard(v));
  gs.players[0].handCards.clear();
  for (int v : {1, 4, 5, 9}) gs.players[0].handCards.push_back(gs.CreateNewCard(v));
  gs.players[0].handCards.push_back(gs.CreateNewCard(0));
  gs.players[0].helpPiles[0].push_back(gs.CreateNewCard(2));
  return gs;
}

// What the rules say: the discard piles this card fits, and the help piles for a hand card.
std::vector<std::pair<std::string, bool>> Legal(const GameState& gs, const CardPtr& card, bool fromHand) {
  std::vector<std::pair<std::string, bool>> legal;
  for (size_t k = 0; k < 4; ++k) legal.emplace_back("discard " + std::to_string(k), GameState::CanDisposeCard(*card, gs.discardPiles[k]));
  for (size_t h = 0; h < 4; ++h) legal.emplace_back("help " + std::to_string(h), fromHand);
  return legal;
}
}  // namespace

TEST(TableFeedback, TheSelectedCardIsRaisedAndOutlinedAndExactlyTheLegalPilesLight) {
  struct Case {
    const char* name;
    CardPtr (*card)(GameState&);
    bool fromHand;
  };
  const Case cases[] = {
      {"hand 1: every empty pile", [](GameState& gs) { return gs.players[0].handCards[0]; }, true},
      {"hand 4: the started pile", [](GameState& gs) { return gs.players[0].handCards[1]; }, true},
      {"hand 9: no discard pile", [](GameState& gs) { return gs.players[0].handCards[3]; }, true},
      {"hand joker: every discard pile", [](GameState& gs) { return gs.players[0].handCards[4]; }, true},
      {"stock 7: nothing", [](GameState& gs) { return gs.players[0].stockPile.back(); }, false},
      {"help pile 2: no help pile", [](GameState& gs) { return gs.players[0].helpPiles[0].back(); }, false},
  };
  GameState gs = StartedTable();
  Table t(&gs);
  t.Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CardPtr card = c.card(t.State());
    CardController2& view = t.View(card);
    const float restY = view.Object().Position().y;
    t.Tap(card);
    ASSERT_TRUE(view.IsCardSelected());
    EXPECT_GE(view.Object().Position().y - restY, 0.35f * view.Height());  // clearly out of its row
    EXPECT_EQ(t.Lights(), Legal(t.State(), card, c.fromHand));
    t.Tap(card);  // put back: nothing stays lit
    EXPECT_FALSE(view.IsCardSelected());
    EXPECT_NEAR(view.Object().Position().y, restY, 1e-4f);
    for (const auto& [pile, lit] : t.Lights()) EXPECT_FALSE(lit) << pile;
  }
}

TEST(TableFeedback, ThePilesLightWhileACardIsDraggedAndGoDarkWhenItIsLetGo) {
  GameState gs = StartedTable();
  Table t(&gs);
  t.Settle();
  const CardPtr four = t.Me().handCards[1];
  const Vec2 from = t.world->WindowPointOf(t.View(four).Object());
  const Vec2 to = t.world->WindowPointOf(t.Discard(0).Object());
  t.world->GetInput().PointerDown(from.x, from.y);
  t.run->Step();
  for (int i = 1; i <= 5; ++i) {
    t.world->GetInput().PointerMove(from.x + (to.x - from.x) * static_cast<float>(i) / 5, from.y + (to.y - from.y) * static_cast<float>(i) / 5);
    t.run->Step();
  }
  EXPECT_EQ(t.Lights(), Legal(t.State(), four, true));
  t.world->GetInput().PointerUp(to.x, to.y);
  t.run->Step(2);
  for (const auto& [pile, lit] : t.Lights()) EXPECT_FALSE(lit) << pile;
  t.Settle();
  EXPECT_EQ(t.State().discardPiles[0].size(), 4u);  // the 4 was laid
}

TEST(TableFeedback, ARefusedMoveShakesTheCardBackWithTheRefusalSoundUnlessSoundsAreOff) {
  for (bool sounds : {true, false}) {
    SCOPED_TRACE(sounds ? "sound effects on" : "sound effects off");
    GameState gs = SmallTable();
    Table t(&gs, {Speed::Normal, sounds});
    t.Settle();
    const CardPtr five = t.Me().handCards[1];
    CardController2& view = t.View(five);
    const Vec3 rest = view.Object().Position();
    t.Tap(five);
    t.Tap(t.Discard(0));  // a 5 does not start a pile
    t.run->Step(3);
    EXPECT_EQ(view.shakes, 1);
    EXPECT_TRUE(view.Shaking());
    EXPECT_EQ(t.Sounds("refuse"), sounds ? 1 : 0);
    t.Settle();
    EXPECT_FALSE(view.Shaking());
    EXPECT_NEAR(view.Object().Position().x, rest.x, 1e-4f);  // back exactly where it lay
    EXPECT_NEAR(view.Object().Position().y, rest.y, 1e-4f);
    EXPECT_EQ(t.Me().handCards.size(), 5u);
  }
}

// Without motion the wobble would tell nothing: the card keeps its place while the sound and the
// reason line tell of the refusal.
TEST(TableFeedback, AtTheInstantSpeedARefusedCardKeepsStill) {
  GameState gs = SmallTable();
  Table t(&gs, {Speed::Instant, true});
  t.Settle();
  const CardPtr five = t.Me().handCards[1];
  CardController2& view = t.View(five);
  const Vec3 rest = view.Object().Position();
  TextLabel& line = *t.world->Find("tableHint")->GetComponent<TextLabel>();
  t.Tap(five);
  t.Tap(t.Discard(0));  // a 5 does not start a pile
  float farthest = 0;
  for (int frame = 0; frame < 30; ++frame) {
    t.run->Step();
    farthest = std::max(farthest, std::fabs(view.Object().Position().x - rest.x));
  }
  EXPECT_EQ(view.shakes, 1);
  EXPECT_FALSE(view.Shaking());
  EXPECT_LT(farthest, 1e-4f) << "the refused card moved sideways";
  EXPECT_NEAR(view.Object().Position().y, rest.y, 1e-4f);
  EXPECT_EQ(t.Sounds("refuse"), 1);
  EXPECT_NE(line.Text().find('5'), std::string::npos) << "the reason line reads: " << line.Text();
}

TEST(TableFeedback, AJokerShowsJUntilItLandsAndThePointsAppearAboveTheCard) {
  GameState gs = StartedTable();
  Table t(&gs);
  t.Settle();
  const CardPtr joker = t.Me().handCards[4];
  CardController2& view = t.View(joker);
  t.Tap(joker);
  t.Tap(t.Discard(0));
  t.run->Step(2);
  EXPECT_EQ(joker->value, 4);  // the rules gave it the pile's value at once
  EXPECT_TRUE(view.Flying());
  EXPECT_EQ(view.textCenter->Text(), "J");
  t.run->RunUntil([&] { return !view.Flying(); }, 2);
  EXPECT_EQ(view.textCenter->Text(), "4");
  const GameObject* points = nullptr;
  // The first frame of the points' flight.
  ASSERT_TRUE(t.run->RunUntil(
      [&] {
        for (const auto& o : t.world->Objects())
          if (const auto* label = o->GetComponent<TextLabel>(); label && label->Text() == "+1" && o->Parent()) points = o.get();
        return points != nullptr;
      },
      2));
  // It starts above the card, clear of the number in its middle.
  const Vec3 card = view.Object().Position();
  EXPECT_GT(points->Position().y, card.y + 0.5f * view.Height());
  t.Settle();
}

TEST(TableFeedback, EveryKindOfMoveCanBeMadeWithKeysAndTakesItsUndoPoint) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    // What the move did to the table.
    bool (*done)(const GameState&);
    bool turnEnds;
  };
  const Case cases[] = {
      {"hand card on a chosen discard pile", {Key::Num1, Key::Num7},
       [](const GameState& gs) { return gs.discardPiles[1].size() == 1 && gs.players[0].handCards.size() == 4; }, false},
      {"hand card on the first pile that takes it", {Key::Num2, Key::Return},
       [](const GameState& gs) { return gs.discardPiles[0].size() == 4 && gs.discardPiles[0].back()->value == 4; }, false},
      {"help pile top on a chosen discard pile", {Key::Q, Key::Num6},
       [](const GameState& gs) { return gs.discardPiles[0].size() == 4 && gs.players[0].helpPiles[0].empty(); }, false},
      {"help pile top with Space", {Key::Q, Key::Space},
       [](const GameState& gs) { return gs.players[0].helpPiles[0].empty(); }, false},
      {"stock top with Enter", {Key::S, Key::Return},
       [](const GameState& gs) { return gs.players[0].stockPile.size() == 1; }, false},
      {"hand card on a help pile ends the turn", {Key::Num4, Key::W},
       [](const GameState& gs) { return gs.players[0].helpPiles[1].size() == 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState gs = StartedTable();
    // A 1 on the stock pile, so that the stock has a move too; the help pile's 2 waits for a 1.
    gs.players[0].stockPile.back()->value = 1;
    gs.players[0].helpPiles[0].back()->value = 4;
    Table t(&gs);
    t.Settle();
    const int saves = t.Count("Save state ");
    for (Key key : c.keys) {
      t.Press(key);
      t.run->Step();
    }
    EXPECT_EQ(t.Count("Save state "), saves + 1);  // the undo point, stored before the move
    EXPECT_EQ(t.Count("Key refused: that card does not go there") + t.Count("Key refused: no card is chosen"), 0);
    if (c.turnEnds) {
      EXPECT_TRUE(t.Driver().AiRoundRunning());
      EXPECT_TRUE(c.done(t.State()));
      t.Settle();
      continue;
    }
    EXPECT_TRUE(c.done(t.State()));
    EXPECT_EQ(t.Driver().history.size(), 1u);
    t.Settle();
    t.Press(Key::U);  // and back
    t.Settle();
    EXPECT_EQ(ToJson(t.State()), ToJson(*GameController::Deserialize(*GameController::SerializeState(gs))));
  }
}

TEST(TableFeedback, KeysThatCannotMoveAreRefusedVisiblyAndChangeNothing) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  // Nothing chosen: a pile key has nothing to lay.
  t.Press(Key::Num6);
  t.run->Step();
  EXPECT_EQ(t.Count("Key refused: no card is chosen"), 1);
  EXPECT_EQ(t.Sounds("refuse"), 1);
  // A 9 fits no discard pile: Enter refuses it where it lies, with no undo point.
  t.Press(Key::Num3);
  t.Press(Key::Return);
  t.run->Step();
  EXPECT_EQ(t.Count("Key refused: no discard pile takes the card"), 1);
  EXPECT_EQ(t.View(t.Me().handCards[2]).shakes, 1);
  EXPECT_TRUE(t.Driver().history.empty());
  t.Settle();
  // The refused card stays chosen: the player may put it elsewhere. During the computer round the
  // keys shake the card they name and the table stays as it is.
  EXPECT_EQ(t.Driver().Selection().selectedCard, &t.View(t.Me().handCards[2]));
  t.Press(Key::W);
  t.run->Step();
  ASSERT_TRUE(t.Driver().AiRoundRunning());
  const std::string during = ToJson(t.State());
  for (Key key : {Key::Num1, Key::S, Key::Return, Key::Num6, Key::H}) {
    t.Press(key);
    t.run->Step();
  }
  EXPECT_EQ(ToJson(t.State()), during);
  EXPECT_GE(t.Count("Key refused: the table takes no move now"), 2);  // 1 and S
  EXPECT_EQ(t.Count("Hint refused: the table takes no move now"), 1);
  EXPECT_EQ(t.View(t.Me().handCards[0]).shakes, 1);
  t.Settle();
  EXPECT_EQ(t.State().playerOnTurn, 0);
}

TEST(TableFeedback, KeyMovesDuringAnAnimationAreAppliedInOrderAndNoneAfterTheGameIsWon) {
  // The last stock card is the 1: the first move wins; the keys after it must not reach the table.
  GameState gs = SmallTable({1});
  Table t(&gs);
  t.Settle();
  for (Key key : {Key::S, Key::Num6, Key::Num1, Key::Num7, Key::Num2, Key::Num8}) t.Press(key);
  t.run->Step();
  t.Settle();
  EXPECT_TRUE(t.Driver().GameEnded());
  EXPECT_EQ(t.Stats().gamesWon, 1);
  EXPECT_EQ(t.State().discardPiles[0].size(), 1u);
  EXPECT_TRUE(t.State().discardPiles[1].empty());
  EXPECT_EQ(t.Me().handCards.size(), 5u);
  EXPECT_GE(t.Count("Key refused: the table takes no move now"), 2);
}

TEST(TableFeedback, AHintLightsALegalMoveOfTheComputersChooserAndChangesNothing) {
  GameState gs = StartedTable();
  Table t(&gs);
  t.Settle();
  const std::string table = ToJson(t.State());
  const std::string stored = t.Stored();
  t.Press(Key::H);
  t.run->Step();
  const auto& hint = t.Driver().ShownHint();
  ASSERT_TRUE(hint.has_value());
  // The chooser builds towards the stock's 7: the 4 goes on the pile of 1, 2, 3.
  EXPECT_EQ(hint->card->value, 4);
  EXPECT_EQ(hint->target, &t.Discard(0));
  EXPECT_TRUE(t.View(hint->card).Hinted());
  EXPECT_TRUE(t.Discard(0).Hinted());
  EXPECT_TRUE(t.Discard(0).Lit());
  EXPECT_EQ(ToJson(t.State()), table);
  EXPECT_EQ(t.Stored(), stored);
  EXPECT_TRUE(t.Driver().history.empty());
  EXPECT_EQ(t.Count("Save state "), 1);  // only the one of the screen's start
  // The hint goes out by itself, and the button does the same as the key.
  t.run->RunFor(static_cast<float>(GameController::HINT_SECONDS) + 0.1f);
  EXPECT_FALSE(t.Driver().ShownHint().has_value());
  EXPECT_FALSE(t.Discard(0).Lit());
  t.run->TapObject(*t.world->Find("hintButton"));
  ASSERT_TRUE(t.Driver().ShownHint().has_value());
  // Enter with no card chosen makes the suggested move.
  t.Press(Key::Return);
  t.run->Step();
  EXPECT_EQ(t.State().discardPiles[0].size(), 4u);
  EXPECT_FALSE(t.Discard(0).Hinted());
  t.Settle();
}

TEST(TableFeedback, AHintOfTheClosingMoveNamesAHelpPileAndMenuDuringItLeaves) {
  // Nothing fits: the chooser's answer is the closing move, a hand card on a help pile.
  GameState gs = SmallTable({12, 7});
  for (auto& c : gs.players[0].handCards) c->value = 9;
  Table t(&gs);
  t.Settle();
  // The closing move picks its card with dice: the hint's own, never the computer players'.
  GameAI::Seed(21);
  t.Driver().ShowHint();
  EXPECT_EQ(GameAI::Rnd().Next(0, 1 << 30), RandomGenerator(21).Next(0, 1 << 30));
  const auto& hint = t.Driver().ShownHint();
  ASSERT_TRUE(hint.has_value());
  EXPECT_TRUE(ContainsCard(t.Me().handCards, hint->card->id));
  bool helpPile = false;
  for (size_t h = 0; h < 4; ++h) helpPile = helpPile || hint->target == t.Seat().HelpPile(h);
  EXPECT_TRUE(helpPile);
  t.Press(Key::Escape);
  t.run->Step(3);
  EXPECT_EQ(t.world->GetScreens().Current(), screens::MAIN_MENU);
}

TEST(TableFeedback, EverySpeedPlaysTheSameEventsInTheSameOrderAndInstantWaitsOnlyOnTheComputer) {
  // One human move, the end of the turn, the computer's round: the log of what happened is the same
  // at every speed; only the game time differs.
  struct Run {
    std::vector<std::string> events;
    double seconds;
  };
  auto play = [](Speed speed) {
    GameAI::Seed(7);
    GameState gs = SmallTable({12, 7}, {11, 2});
    gs.players[1].handCards[0]->value = 1;  // the computer has a move before it closes
    Table t(&gs, {speed, true});
    t.Settle();
    t.State().SeedRandom(11);  // a resumed table draws with a fresh generator: the refill must match
    const double start = t.world->Time().time;
    // From here on: the first game of a run also sets up the ads, which the later ones skip.
    const size_t logged = t.log.Entries().size();
    t.Press(Key::Num1);
    t.Press(Key::Num6);
    t.run->Step();
    t.Press(Key::Num3);
    t.Press(Key::Q);
    t.run->Step();
    t.run->RunUntil([&] { return !t.Driver().AiRoundRunning() && !t.Driver().MoveRunning(); }, 60);
    Run r{{}, t.world->Time().time - start};
    const auto entries = t.log.Entries();
    for (size_t i = logged; i < entries.size(); ++i) r.events.push_back(entries[i].text);
    r.events.push_back(ToJson(t.State()));
    return r;
  };
  const Run normal = play(Speed::Normal), fast = play(Speed::Fast), instant = play(Speed::Instant);
  // The moves' undo points, the turn's end, the computer's steps and the final table.
  ASSERT_GE(normal.events.size(), 5u);
  EXPECT_EQ(fast.events, normal.events);
  EXPECT_EQ(instant.events, normal.events);
  RecordProperty("seconds_normal_fast_instant",
                 std::to_string(normal.seconds) + " " + std::to_string(fast.seconds) + " " + std::to_string(instant.seconds));
  EXPECT_LT(fast.seconds, 0.7 * normal.seconds);
  // Instant moves nothing, but the computer's steps still show one at a time for a person to follow:
  // the round takes its steps' time and no more than the normal speed's.
  EXPECT_LT(instant.seconds, normal.seconds) << instant.seconds << " s against " << normal.seconds << " s";
  EXPECT_GE(instant.seconds, 2 * GameController::INSTANT_STEP_SECONDS) << "the computer's steps flash by";
  EXPECT_GT(normal.seconds, 1.5);
}

TEST(TableFeedback, AtInstantSpeedAWholeGameTakesLessThanThreeSecondsOfGameTimePerTurn) {
  // A whole game, the computer's chooser playing every seat through the real driver (the helper key).
  GameAI::Seed(3);
  GameState gs = GameState::GenerateNewState(3, 10, 0.5f);
  for (size_t i = 0; i < gs.players.size(); ++i) gs.players[i].name = "Seat " + std::to_string(i);
  Table t(&gs, {Speed::Instant, true});
  t.Settle(1.2f);
  const double start = t.world->Time().time;
  t.Press(Key::F9);
  int humanTurns = 0;
  bool wasOnTurn = true;
  ASSERT_TRUE(t.run->RunUntil(
      [&] {
        const bool onTurn = t.State().playerOnTurn == 0;
        if (onTurn && !wasOnTurn) ++humanTurns;
        wasOnTurn = onTurn;
        return t.Driver().GameEnded();
      },
      600));
  const double seconds = t.world->Time().time - start;
  const int turns = (humanTurns + 1) * 3;  // every round: the human seat and two computer seats
  ASSERT_GT(humanTurns, 0);
  RecordProperty("game_seconds_per_turn", std::to_string(seconds / turns));
  // The computer's steps are paced for a person to follow (a few a turn); nothing else waits.
  EXPECT_LT(seconds / turns, 3.0) << seconds << " s for about " << turns << " turns";
  EXPECT_GT(seconds / turns, GameController::INSTANT_STEP_SECONDS / 2) << "the computer's turns flash by";
}

TEST(TableFeedback, ThePointerRestingOnACardThePlayerMayTakeShowsItOnTheDesktopOnly) {
  struct Case {
    const char* name;
    PlatformKind platform;
    bool onTurn;
    bool shown;
  };
  const Case cases[] = {
      {"desktop, the player's turn", PlatformKind::Desktop, true, true},
      {"phone: a finger leaves no pointer behind", PlatformKind::Android, true, false},
      {"desktop, the computer's turn", PlatformKind::Desktop, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState gs = SmallTable();
    if (!c.onTurn) gs.playerOnTurn = 1;
    Table t(&gs);
    t.world->GetPlatform().kind = c.platform;
    if (c.onTurn) {
      t.Settle();
    } else {
      ASSERT_TRUE(t.run->RunUntil([&] { return t.Driver().AiRoundRunning() && !t.Driver().cardElements.empty(); }, 5));
    }
    CardController2& five = t.View(t.Me().handCards[1]);
    CardController2& stockTop = t.View(t.Me().stockPile.back());
    const Vec2 at = t.world->WindowPointOf(five.Object());
    t.world->GetInput().PointerMove(at.x, at.y);
    t.run->Step(2);
    EXPECT_EQ(five.Hovered(), c.shown);
    EXPECT_FALSE(stockTop.Hovered());
    // The pointer moves on: the card no longer shows it.
    const Vec2 away = t.world->WindowPointOf(stockTop.Object());
    t.world->GetInput().PointerMove(away.x, away.y);
    t.run->Step(2);
    EXPECT_FALSE(five.Hovered());
    EXPECT_EQ(stockTop.Hovered(), c.shown);
  }
}

TEST(TableFeedback, KeysDoNothingToTheTableBehindADialog) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  t.Driver().ShowJokerRewardDialog();
  t.run->RunFor(0.5f);
  for (Key key : {Key::Num1, Key::Num6, Key::S, Key::U}) {
    t.Press(key);
    t.run->Step();
  }
  EXPECT_EQ(t.Count("Key refused: a dialog is open"), 4);
  EXPECT_EQ(t.Driver().Selection().selectedCard, nullptr);
  EXPECT_TRUE(t.State().discardPiles[0].empty());
  // Return belongs to the dialog: it presses the dialog's default button, not a table move.
  t.Press(Key::Return);
  t.run->RunFor(0.5f);
  EXPECT_EQ(t.Count("Key refused: a dialog is open"), 4);
  EXPECT_TRUE(t.State().discardPiles[0].empty());
  EXPECT_LT(t.world->Find("jokerRewardDialog")->LocalScale().x, 0.01f) << "Return did not answer the dialog";
}

TEST(TableFeedback, MenuDuringAShakeLeavesAtOnce) {
  GameState gs = SmallTable();
  Table t(&gs);
  t.Settle();
  t.Press(Key::Num2);  // the 5
  t.Press(Key::Num6);  // refused: it shakes
  t.run->Step();
  ASSERT_TRUE(t.View(t.Me().handCards[1]).Shaking());
  t.Press(Key::Escape);
  t.run->Step(3);
  EXPECT_EQ(t.world->GetScreens().Current(), screens::MAIN_MENU);
}

TEST(TableFeedback, TheRulesListEveryKeyOfKeyboardPlayInEveryLanguage) {
  for (Language language : {Language::German, Language::English, Language::French, Language::Russian}) {
    SCOPED_TRACE(LanguageName(language));
    const std::string rules = I18n::GetI18nString("help_text", language);
    const size_t keys = rules.rfind("<size=26>");
    ASSERT_NE(keys, std::string::npos);
    const std::string section = rules.substr(keys);
    const char* escape = language == Language::French ? "Échap" : "Esc";
    for (const char* key : {"1", "5", " S ", "Q, W, E", " R ", "6, 7, 8", " 9 ", "U ", "H ", escape})
      EXPECT_NE(section.find(key), std::string::npos) << key;
  }
}

/*
 * Drives the program's screens headlessly by tapping named objects and stepping frames, then
 * compares labels, stored preferences, game state and recorded requests with what is expected.
 * Apart from the screen table test, the tests build a Program, which fills a temporary preference
 * store, registers the screens and opens the first one before the test clicks on. Preferences a
 * test needs go in through a callback that runs before any screen exists. Restart rebuilds the
 * world and the store over the same folder, so only what was saved carries over. The rank tests
 * point the leaderboard address at a local recording server and first clear the rank held outside
 * any store.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "../runtime/RuntimeFixtures.h"
#include "../stats/TestServers.h"
#include "SmallTables.h"
#include "ads/ConsentDialogController.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "i18n/TextTable.h"
#include "play/GameConfigController.h"
#include "play/GameController.h"
#include "runtime/Audio.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/ColorPicker.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/TextField.h"
#include "settings/GameSettingsController.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/LeaderboardStats.h"
#include "stats/StatisticsController.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;

namespace {
// The whole program on the headless backend, started at its first screen. The preference folder
// outlives a restart, as it does on a device.
struct Program {
  // Declared first, so it is destroyed last: the folder is still there while the store, the world
  // and the runner go away.
  TempFolder folder;
  LogCapture log;
  std::unique_ptr<World> world;
  std::unique_ptr<HeadlessRunner> run;
  std::string language;
  // Read again by each Start. A test can assign a new address and call Restart to let the same
  // player meet another server.
  std::string leaderboard;

  // The store of the program's run, in the folder that is kept across restarts.
  std::optional<PreferenceStore> store;

  // beforeStart runs for this first start only; Restart passes none, so seeded values are not
  // written a second time over what the program has stored since.
  explicit Program(std::function<void(PreferenceStore&)> beforeStart = {}, std::string lang = "en",
                   std::string leaderboardUrl = std::string(GlobalPlayerStatsController::DEFAULT_SERVER_URL))
      : language(std::move(lang)), leaderboard(std::move(leaderboardUrl)) {
    Start(beforeStart);
  }
  ~Program() { Stop(); }
  PreferenceStore& Store() { return *store; }

  // The order matters. The store gets its defaults first, then the test's callback, which can
  // therefore overwrite or delete them, and only then are the screens registered and the first one
  // opened, so that it finds the final preferences and the chosen language. Two frames pass before
  // the caller looks at anything.
  void Start(const std::function<void(PreferenceStore&)>& beforeStart = {}) {
    store.emplace(folder.Path());
    // This call takes no store, so the colour it drops is kept outside this object and would
    // otherwise carry over from an earlier Program or from before a restart. Afterwards a tint can
    // only come from the preferences.
    GameSettingsController::ForgetSavedColor();
    store->SetInt(TUTORIAL_TIPS_KEY, 1);  // the first game's tips would cover the table
    store->SetInt(xol::ConsentDialogController::CONSENT_KEY, 1);  // and the consent notice the menu
    if (beforeStart) beforeStart(*store);
    world = std::make_unique<World>();
    world->GetPlatform().languageOverride = language;
    world->SetWindowSize({1280, 800});
    run = std::make_unique<HeadlessRunner>(*world);
    Services services{.preferences = *store};
    services.addresses.leaderboard = leaderboard;
    RegisterScreens(*world, std::move(services));
    world->GetScreens().Open(FirstScreen(*world));
    run->Step(2);
  }
  // An empty world means the program is already stopped, which lets the destructor follow an
  // explicit Stop. The order is the reverse of Start: the runner was built on the world, and the
  // world's screens were given the store, so each goes before the thing it uses.
  void Stop() {
    if (!world) return;
    run.reset();
    world.reset();
    store.reset();
  }
  // Builds a new world, so references taken earlier from Find, Get, Driver or Store are dangling
  // afterwards and must be fetched again. The folder, the log and the language stay.
  void Restart() {
    Stop();
    Start();
  }

  // Shown or hidden, by name.
  GameObject& Find(const std::string& name) {
    // Names are compared exactly, and with duplicates the first object in the world's order wins.
    // A missing name throws, which fails the test with the name in the message.
    for (const auto& o : world->Objects())
      if (o->Name() == name) return *o;
    throw std::runtime_error("no object " + name);
  }
  template <typename T>
  T& Get(const std::string& name) {
    T* c = Find(name).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + name);
    return *c;
  }
  std::string Text(const std::string& name) { return Get<TextLabel>(name).Text(); }
  // Asks about the whole chain of parents, so an object under a hidden parent counts as hidden. A
  // name that does not exist throws instead of returning false.
  bool Shown(const std::string& name) { return Find(name).ActiveInHierarchy(); }
  // The two frames after the tap let its effect happen, such as a change of screen, so callers
  // read the new state directly after a click.
  void Click(const std::string& name) {
    run->TapObject(Find(name));
    run->Step(2);
  }
  void Back() {
    run->PressKey(BACK_KEY);
    run->Step(2);
  }
  int Screen() const { return world->GetScreens().Current(); }
  GameController& Driver() { return *GameDriver(*world); }
  // The fixed run comes first because the condition may already hold before an AI round or a tween
  // has begun. Only then does it wait until no AI round runs and no tween plays, with 120 as the
  // limit.
  void Settle(float seconds = 2.0f) {
    run->RunFor(seconds);
    run->RunUntil([&] { return !Driver().AiRoundRunning() && world->Tweens().Playing() == 0; }, 120);
  }
  // For results that come over the network and so need real time as well as frames. Each of up to
  // 600 rounds steps one frame and sleeps 5 ms, so it gives up after roughly three seconds or
  // more. The condition is asked once more at the end for the result, so it must bear being called
  // repeatedly.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      run->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
};

// Compares the full text of an entry, not a part of it. The log belongs to the Program and not to
// one run, so lines from before a Restart are found too.
bool Logged(const Program& p, const std::string& text) {
  for (const auto& e : p.log.Entries())
    if (e.text == text) return true;
  return false;
}

// Stores the game under the key the program itself reads, so the menu finds it as a saved game.
// The serialized result is dereferenced unchecked, so the state passed in must be one that can be
// serialized.
void Save(PreferenceStore& prefs, const GameState& gs) {
  prefs.SetString(GameController::STATE_KEY, *GameController::SerializeState(gs));
}
}  // namespace

TEST(MenuScreens, TheProgramStartsAtTheMenuAndAFirstConfigurationShowsTheDefaults) {
  Program p;
  EXPECT_EQ(p.Screen(), screens::MAIN_MENU);
  EXPECT_FALSE(p.Shown("resumeGameButton")) << "no saved game, no resume";
  p.Click("newGameButton");
  ASSERT_EQ(p.Screen(), screens::CONFIGURATION);
  EXPECT_EQ(p.Get<Slider>("numberOfPlayersSlider").Value(), 4);
  EXPECT_FLOAT_EQ(p.Get<Slider>("difficultySlider").Value(), 0.5f);
  EXPECT_EQ(p.Get<Slider>("stockPileSizeSlider").Value(), 15);
  EXPECT_EQ(p.Get<TextField>("playerNameField").Text(), "Player");
  EXPECT_EQ(p.Text("numberOfPlayersLabel"), "4");
  EXPECT_EQ(p.Text("pileSizeLabel"), "15");
}

// An empty stored value means the key must be gone after playing, not that it holds an empty text.
// The name at the table is listed separately because a blank entry still plays under the default
// name.
struct NameCase {
  const char* typed;
  std::optional<std::string> stored;
  const char* atTheTable;
};

class PlayerNameOnPlay : public testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameOnPlay, IsStoredAsTypedOrRemovedWhenBlank) {
  const NameCase c = GetParam();
  // An old name is stored first, so the blank cases show that playing removes the key; without it,
  // a key that was never written would pass as well.
  Program p([](PreferenceStore& prefs) { prefs.SetString(GameConfigController::PLAYER_NAME_KEY, "Old name"); });
  p.Click("newGameButton");
  p.Get<TextField>("playerNameField").SetText(c.typed);
  // The nearest whole number would be 14, yet the label, the stored preference and the dealt stock
  // pile must agree on 15.
  p.Get<Slider>("stockPileSizeSlider").SetValue(14.2f);
  p.Get<Slider>("numberOfPlayersSlider").SetValue(3);
  p.Get<Slider>("difficultySlider").SetValue(0.8f);
  p.run->Step();
  EXPECT_EQ(p.Text("pileSizeLabel"), "15");
  EXPECT_EQ(p.Text("numberOfPlayersLabel"), "3");
  p.Click("playButton");
  ASSERT_EQ(p.Screen(), screens::GAME);

  PreferenceStore& prefs = p.Store();
  EXPECT_EQ(prefs.HasKey(GameConfigController::PLAYER_NAME_KEY), c.stored.has_value());
  if (c.stored) {
    EXPECT_EQ(prefs.GetString(GameConfigController::PLAYER_NAME_KEY), *c.stored);
  }
  EXPECT_EQ(prefs.GetInt(GameConfigController::STOCK_PILE_SIZE_KEY), 15);
  EXPECT_EQ(prefs.GetInt(GameConfigController::NUMBER_OF_PLAYERS_KEY), 3);
  EXPECT_FLOAT_EQ(prefs.GetFloat(GameConfigController::DIFFICULTY_KEY), 0.8f);
  const GameState& gs = p.Driver().gameState;
  ASSERT_EQ(gs.players.size(), 3u);
  EXPECT_EQ(gs.players[0].name, c.atTheTable);
  EXPECT_EQ(gs.players[0].stockPile.size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerNameOnPlay,
                         testing::Values(NameCase{"   ", std::nullopt, "Player"}, NameCase{"", std::nullopt, "Player"},
                                         NameCase{" Ann ", " Ann ", " Ann "}));

// With no stored name, the field is filled from the device language and playing stores that text
// under the name key. The last part seeds a name under a German device and expects it to win over
// the German default.
TEST(MenuScreens, ANameNeverTypedIsTheDeviceLanguagesDefaultAndIsStoredOnPlay) {
  for (const auto& [code, name] : {std::pair{"de", "Spieler"}, std::pair{"ru", "Игрок"}, std::pair{"en", "Player"}}) {
    Program p({}, code);
    p.Click("newGameButton");
    EXPECT_EQ(p.Get<TextField>("playerNameField").Text(), name) << code;
    p.Click("playButton");
    ASSERT_EQ(p.Screen(), screens::GAME);
    EXPECT_EQ(p.Store().GetString(GameConfigController::PLAYER_NAME_KEY), name);
    EXPECT_EQ(p.Driver().gameState.players[0].name, name);
  }
  Program typed([](PreferenceStore& prefs) { prefs.SetString(GameConfigController::PLAYER_NAME_KEY, "Ann"); }, "de");
  typed.Click("newGameButton");
  EXPECT_EQ(typed.Get<TextField>("playerNameField").Text(), "Ann") << "a typed name stays";
}

TEST(ScreenTable, EveryScreenIsRegisteredOnceWithACaptionInAllFourLanguages) {
  runtime::World world;
  FreshStore prefs;
  RegisterScreens(world, {.preferences = prefs.store});
  std::set<int> numbers;
  std::string missing;
  for (const ScreenRow& screen : ScreenRows()) {
    // Inserting into the set fails for a number it already holds, which is how two rows for one
    // screen are noticed.
    EXPECT_TRUE(numbers.insert(screen.number).second) << "screen " << screen.number << " has two rows";
    EXPECT_TRUE(world.GetScreens().IsRegistered(screen.number)) << screen.number;
    for (Language language : {Language::German, Language::French, Language::English, Language::Russian}) {
      const std::string text = I18n::GetI18nString(screen.captionKey, language);
      // An empty text or the key itself coming back counts as a missing translation. The gaps are
      // collected into one string, so a single failure lists them together instead of stopping at
      // the first.
      if (text.empty() || text == screen.captionKey) missing += " " + std::string(LanguageName(language)) + ":" + screen.captionKey;
    }
  }
  EXPECT_EQ(missing, "");
}

TEST(MenuScreens, NewGameThenBackKeepsTheSavedGameAndPlayReplacesIt) {
  Program p([](PreferenceStore& prefs) { Save(prefs, SmallTable()); });
  EXPECT_TRUE(p.Shown("resumeGameButton"));
  p.Click("newGameButton");
  // Moves the slider away from its default without playing. The choice must be dropped on leaving,
  // which the missing key below shows.
  p.Get<Slider>("stockPileSizeSlider").SetValue(20);
  p.Back();
  ASSERT_EQ(p.Screen(), screens::MAIN_MENU);
  EXPECT_TRUE(p.Shown("resumeGameButton"));
  EXPECT_FALSE(p.Store().HasKey(GameConfigController::STOCK_PILE_SIZE_KEY)) << "leaving stores nothing";

  p.Click("newGameButton");
  p.Click("menuButton");
  ASSERT_EQ(p.Screen(), screens::MAIN_MENU);
  EXPECT_TRUE(p.Shown("resumeGameButton"));
  // The first player's name tells the two games apart: Ann belongs to the seeded table, Player to
  // a new game with the default name. Neither the back key nor the menu button may replace the
  // saved one; only Play does.
  EXPECT_EQ(GameController::LoadState(p.Store())->players[0].name, "Ann");

  p.Click("newGameButton");
  p.Click("playButton");
  ASSERT_EQ(p.Screen(), screens::GAME);
  EXPECT_EQ(p.Driver().gameState.players.size(), 4u) << "a new game from the stored choices";
  EXPECT_EQ(GameController::LoadState(p.Store())->players[0].name, "Player");
}

TEST(MenuScreens, ResumeContinuesTheGameAndAFinishedGameOffersNoResume) {
  // The first player begins with two stock cards. One is played before leaving and one after
  // resuming, so the second empties the pile and wins.
  Program p([](PreferenceStore& prefs) { Save(prefs, SmallTable({2, 1})); });
  p.Click("resumeGameButton");
  ASSERT_EQ(p.Screen(), screens::GAME);
  p.Settle();
  // Plays a card with two taps, first the card and then the discard pile, and waits for the table
  // to come to rest. The driver is fetched on each call, so the helper also works after the game
  // screen has been left and resumed.
  auto tap = [&](const CardPtr& card, int pile) {
    p.run->TapObject(p.Driver().cardElements.at(card->id)->Object());
    p.run->TapObject(p.Driver().discardPiles[static_cast<size_t>(pile)]->Object());
    p.Settle(0.8f);
  };
  // Two moves, then leave: the game is stored once each move is made, so resuming finds both.
  tap(p.Driver().gameState.players[0].stockPile.back(), 0);
  tap(p.Driver().gameState.players[0].handCards[0], 1);
  p.Click("menuButton");
  ASSERT_EQ(p.Screen(), screens::MAIN_MENU);
  ASSERT_TRUE(p.Shown("resumeGameButton"));
  p.Click("resumeGameButton");
  p.Settle();
  // Taken only after resuming, so it refers to the resumed game and not to the one that was left.
  // It must not be used once the menu is opened again.
  const GameState& now = p.Driver().gameState;
  EXPECT_EQ(now.discardPiles[0].size(), 1u);
  EXPECT_EQ(now.discardPiles[1].size(), 1u);

  // The stock pile's last card wins the game; its dialog leads back to a menu without resume.
  ASSERT_EQ(now.players[0].stockPile.size(), 1u);
  tap(now.players[0].stockPile.back(), 0);
  p.Settle();
  ASSERT_TRUE(p.Driver().GameEnded());
  p.Click("gameWonDialog_menu");
  ASSERT_EQ(p.Screen(), screens::MAIN_MENU);
  EXPECT_FALSE(p.Shown("resumeGameButton"));
}

TEST(MenuScreens, AnUnreadableSavedGameOffersNoResume) {
  // The key exists but its value does not load as a game, so the menu has to judge by the content
  // and not by the key's presence.
  Program p([](PreferenceStore& prefs) { prefs.SetString(GameController::STATE_KEY, "bm90IGEgZ2FtZQ=="); });
  EXPECT_FALSE(p.Shown("resumeGameButton"));
}

TEST(MenuScreens, TheBackKeyLeadsToTheMenuAndOnTheMenuEndsTheProgram) {
  for (int screen : {screens::CONFIGURATION, screens::STATISTICS, screens::SETTINGS, screens::RULES, screens::GAME}) {
    // A new Program for each screen, so no screen is reached with the history or the preferences
    // of the one before.
    Program p;
    p.world->GetScreens().Open(screen);
    p.run->Step(2);
    ASSERT_EQ(p.Screen(), screen);
    p.Back();
    EXPECT_EQ(p.Screen(), screens::MAIN_MENU) << "from screen " << screen;
  }
  Program p;
  // Checked before the key press, so the quit request seen afterwards can only come from it.
  EXPECT_FALSE(p.world->QuitRequested());
  p.Back();
  EXPECT_TRUE(p.world->QuitRequested());
}

TEST(StatisticsScreen, OldCountersAreMigratedShownAndRankedByTheServer) {
  RecordingServer server;
  LeaderboardStats rank;
  rank.points = 900;
  rank.place = 3;
  rank.overallPlaces = 57;
  rank.pointsUntilNextRank = 120;
  server.Script("GET /rest/leaderboard/v3/leaderboardStats", 200, ToJson(rank));
  const std::string leaderboard = server.Url();
  {
    Program p([](PreferenceStore& prefs) {
      // Only the old separate counters are seeded. The lost games are not among them and must be
      // derived: 12 played less 5 won gives 7, both on the label and in the new stored record.
      prefs.SetInt(StatisticsController::GAMES_TOTAL_KEY, 12);
      prefs.SetInt(StatisticsController::GAMES_WON_KEY, 5);
      prefs.SetInt(StatisticsController::TOTAL_SCORE_KEY, 900);
    }, "en", leaderboard);
    p.Click("statisticsButton");
    ASSERT_EQ(p.Screen(), screens::STATISTICS);
    EXPECT_EQ(p.Text("labelTotalGames"), "12");
    EXPECT_EQ(p.Text("labelGamesWon"), "5");
    EXPECT_EQ(p.Text("labelGamesLost"), "7");
    EXPECT_EQ(p.Text("labelTotalScore"), "900");
    const PlayerStats stored = GlobalPlayerStatsController::LocalPlayerStats(p.Store()).value();
    EXPECT_EQ(stored.clientId, std::to_string(StatisticsController::ClientId(p.Store())));
    EXPECT_EQ(stored.gamesLost, 7);
    // The rank comes from the server, so it is waited for. The labels after it belong to the same
    // answer and are read without further waiting.
    ASSERT_TRUE(p.PumpUntil([&] { return p.Text("worldRankPlace") == "3"; }));
    EXPECT_EQ(p.Text("pointsUntilLevelUp"), "120");
    EXPECT_EQ(p.Text("totalPlayers"), "57");
    EXPECT_EQ(p.Text("totalPlayersCaption"), "Total players");
  }
}

TEST(StatisticsScreen, AFreshInstallationRestoresItsRecordFromTheServer) {
  RecordingServer server;
  server.Script("GET /rest/leaderboard/v3/playerStats", 200,
                R"({"scorePoints":640,"advId":"","clientId":"dev","clientVersion":1,"gamesStarted":9,"gamesWon":4,)"
                R"("gamesLost":5,"lastActivityTimestamp":1700})");
  const std::string leaderboard = server.Url();
  {
    Program p({}, "en", leaderboard);
    p.Click("statisticsButton");
    EXPECT_TRUE(Logged(p, "Try to restore player stats from server"));
    EXPECT_EQ(p.Text("labelTotalGames"), "-") << "nothing known yet";
    ASSERT_TRUE(p.PumpUntil([&] { return p.Text("labelTotalGames") == "9"; }));
    EXPECT_EQ(p.Text("labelTotalScore"), "640");
    EXPECT_TRUE(Logged(p, "Player stats restored from server"));
    // The restored record must also be in the preferences, not just on the labels.
    EXPECT_EQ(GlobalPlayerStatsController::LocalPlayerStats(p.Store()).value().scorePoints, 640);
  }
}

TEST(SettingsScreen, APickedTintReachesTheBackgroundInTheSameFrameAndSurvivesARestart) {
  Program p;
  p.Click("settingsButton");
  ASSERT_EQ(p.Screen(), screens::SETTINGS);
  SpriteRenderer& background = p.Get<SpriteRenderer>("background");
  EXPECT_EQ(background.color, (Color{1, 1, 1, 1})) << "the default tint";
  EXPECT_EQ(background.picture, "Backgrounds/felt_green");

  // A touch near the top right of the saturation/value area: a strong red at the default hue.
  GameObject& area = p.Find("colorPicker_sv");
  const auto corners = area.WorldCorners();
  // Corners 0 and 2 lie diagonally opposite. Going 98 percent of the way from one to the other
  // stays just inside the area, so the touch still hits it while giving nearly full saturation and
  // value.
  const Vec3 point{corners[0].x + (corners[2].x - corners[0].x) * 0.98f, corners[0].y + (corners[2].y - corners[0].y) * 0.98f, 0};
  const Vec2 at = p.run->ToWindow(point, Layer::Overlay);
  p.world->GetInput().PointerDown(at.x, at.y);
  // Exactly one frame between the touch and the comparison. A second step would hide a background
  // that follows one frame late.
  p.run->Step();
  const Color picked = p.Get<ColorPicker>("colorPicker").GetColor();
  EXPECT_GT(picked.r, 0.95f);
  EXPECT_LT(picked.g, 0.05f);
  EXPECT_EQ(background.color, picked) << "in the frame of the touch";
  p.world->GetInput().PointerUp(at.x, at.y);
  p.run->Step();
  // Compared exactly, not approximately: the stored floats must come back unchanged, or the tint
  // after the restart would not equal the picked colour.
  EXPECT_EQ(p.Store().GetFloat(GameSettingsController::COLOR_R_KEY), picked.r);
  EXPECT_EQ(p.Store().GetFloat(GameSettingsController::COLOR_G_KEY), picked.g);
  EXPECT_EQ(p.Store().GetFloat(GameSettingsController::COLOR_A_KEY), 1.0f);

  p.Restart();
  EXPECT_EQ(p.Get<SpriteRenderer>("background").color, picked) << "the menu after a restart";
  p.Click("settingsButton");
  EXPECT_EQ(p.Get<ColorPicker>("colorPicker").GetColor(), picked);
}

TEST(SettingsScreen, PictureButtonsChooseTheTablePictureAndAnIndexOutsideTheListChangesNothing) {
  Program p;
  p.Click("settingsButton");
  p.Click("picture2");
  EXPECT_EQ(GameSettingsController::BackgroundImageIndex(p.Store()), 2);
  EXPECT_EQ(p.Get<SpriteRenderer>("background").picture, "Backgrounds/felt_red");

  GameSettingsController& settings = p.Get<GameSettingsController>("gameSettings");
  // Index 4 is accepted further down, so 5 is the first one past the end; -1 lies just before the
  // start and 99 far outside. None of them may change the stored choice of 2.
  for (int outside : {5, -1, 99}) settings.SelectImage(outside);
  p.run->Step();
  EXPECT_EQ(GameSettingsController::BackgroundImageIndex(p.Store()), 2);
  settings.SelectImage(4);
  p.run->Step();
  EXPECT_EQ(p.Get<SpriteRenderer>("background").picture, "Backgrounds/slate");
}

TEST(RulesScreen, ShowsTheRulesOfTheDeviceLanguageWithHeadingsLargerThanTheText) {
  // Spanish stands for a device language without rules of its own, which gets the English text.
  const std::pair<std::string, std::string> cases[] = {
      {"de", "Spielregeln</size>"}, {"ru", "Правила игры</size>"}, {"fr", "Règles du jeu</size>"}, {"es", "Game rules</size>"}};
  for (const auto& [language, heading] : cases) {
    Program p({}, language);
    p.Click("rulesButton");
    ASSERT_EQ(p.Screen(), screens::RULES);
    const TextLabel& rules = p.Get<TextLabel>("rulesText");
    const std::string& text = rules.Text();
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with a size tag.
    ASSERT_EQ(text.rfind("<size=", 0), 0u) << language;
    EXPECT_NE(text.find(heading), std::string::npos) << language;
    // The markup's sizes are pixels; the body's is its size in units times the pixels of a unit.
    const float body = rules.fontSize * p.world->OverlayScale() * rules.Object().LossyScale().y;
    // The tag's opening is six characters long, so the number starts at index 6, and stof stops
    // reading at the first character that is not part of it.
    const float title = std::stof(text.substr(6));
    const size_t section = text.find("\n\n<size=");
    ASSERT_NE(section, std::string::npos) << language;
    // The search string has eight characters, two line breaks and six for the tag, so adding 8 to
    // its position lands on the first digit of the section heading's size.
    const float sectionHeading = std::stof(text.substr(section + 8));
    EXPECT_GT(title, sectionHeading) << language;
    EXPECT_GT(sectionHeading, body * 1.1f) << language;
  }
}

TEST(RulesScreen, UprightTheTextGrowsToAReadableSizeAndTheHeadingsWithIt) {
  Program p({}, "en");
  p.world->SetWindowSize({1080, 2400});
  // The scale is set by hand along with the window size: 1080 / 1280 is about 0.84. Both are in
  // place before the rules screen opens, so its text is laid out for the upright window.
  p.world->SetOverlayScale(1080.0f / 1280.0f);
  p.run->Step(2);
  p.Click("rulesButton");
  ASSERT_EQ(p.Screen(), screens::RULES);
  p.run->Step(2);
  const TextLabel& rules = p.Get<TextLabel>("rulesText");
  const float body = rules.fontSize * p.world->OverlayScale() * rules.Object().LossyScale().y;
  // A width of 411.4 dp on 1080 pixels makes about 2.63 pixels per dp, so 15 dp are about 39.4
  // pixels. Half a pixel is allowed for rounding.
  EXPECT_GE(body, 15 * 1080 / 411.4f - 0.5f) << "at least 15 dp";
  const size_t section = rules.Text().find("\n\n<size=");
  ASSERT_NE(section, std::string::npos);
  EXPECT_GT(std::stof(rules.Text().substr(section + 8)), body * 1.1f);
}

TEST(GameScreenTips, TheFirstGameShowsTheFiveTipsOnceInTheDeviceLanguage) {
  for (const auto& [code, language] : {std::pair{"de", Language::German}, std::pair{"fr", Language::French}}) {
    // Start marks the tips as already shown, so the callback has to delete that key to get a first
    // game.
    Program p([](PreferenceStore& prefs) { prefs.DeleteKey(TUTORIAL_TIPS_KEY); }, code);
    p.world->GetScreens().Open(screens::GAME);
    p.run->RunFor(2.5f);
    GameObject& dialog = p.Find("tutorialDialog");
    ASSERT_FLOAT_EQ(dialog.LocalScale().x, 1.0f) << code;
    EXPECT_EQ(p.Text("tutorialText"), I18n::GetI18nString("tut_1", language));
    // Four clicks lead from the first tip to the fifth. The click after that closes the dialog,
    // which stays in the world at scale 0.
    for (int tip = 2; tip <= 5; ++tip) p.Click("tutorialNext");
    EXPECT_EQ(p.Text("tutorialText"), I18n::GetI18nString("tut_5", language));
    // Rules out a silent fall back to English, which comparing with the language's own lookup
    // alone would not notice.
    EXPECT_NE(p.Text("tutorialText"), I18n::GetI18nString("tut_5", Language::English)) << code;
    p.Click("tutorialNext");
    p.run->RunFor(0.5f);
    EXPECT_FLOAT_EQ(dialog.LocalScale().x, 0.0f);

    // A second game in the same program. The dialog is looked up again, since the earlier
    // reference belongs to the screen that was just replaced.
    p.world->GetScreens().Open(screens::GAME);
    p.run->RunFor(2.5f);
    EXPECT_FLOAT_EQ(p.Find("tutorialDialog").LocalScale().x, 0.0f) << "only the first game";
  }
}

TEST(SettingsScreen, TheStoredVolumeIsSetForAllSoundAtTheStart) {
  for (const auto& [stored, expected] : {std::pair<std::optional<float>, float>{std::nullopt, 1.0f}, {0.3f, 0.3f}}) {
    Program p([s = stored](PreferenceStore& prefs) {
      if (s) prefs.SetFloat(GameSettingsController::AUDIO_LEVEL_KEY, *s);
    });
    // A volume that neither case expects, so the value read afterwards must have been set by
    // Initialize. Without a stored level it is 1.
    p.world->GetAudio().SetVolume(0.77f);
    GameSettingsController::Initialize(p.Store(), *p.world);
    EXPECT_FLOAT_EQ(p.world->GetAudio().Volume(), expected);
  }
}

TEST(SettingsScreen, SpeedEffectsAndVolumeAreStoredAndKeptAcrossARestart) {
  using Speed = GameSettingsController::Speed;
  Program p;
  EXPECT_EQ(GameSettingsController::AnimationSpeed(p.Store()), Speed::Normal) << "a first start";
  EXPECT_TRUE(GameSettingsController::SoundEffectsOn(p.Store()));
  p.Click("settingsButton");
  p.Click("speedButton_speed_instant");
  EXPECT_EQ(p.Store().GetInt(GameSettingsController::ANIMATION_SPEED_KEY), 2);
  EXPECT_FLOAT_EQ(GameSettingsController::AnimationTimeFactor(p.Store()), 0.0f);
  p.Click("speedButton_speed_fast");
  EXPECT_EQ(GameSettingsController::AnimationSpeed(p.Store()), Speed::Fast);
  EXPECT_FLOAT_EQ(GameSettingsController::AnimationTimeFactor(p.Store()), 0.5f);
  p.Get<Slider>("volumeSlider").SetValue(0.4f);
  EXPECT_FLOAT_EQ(p.world->GetAudio().Volume(), 0.4f) << "heard at once";
  EXPECT_EQ(p.Text("soundEffectsButton_label"), "On");
  p.Click("soundEffectsButton");
  EXPECT_FALSE(GameSettingsController::SoundEffectsOn(p.Store()));
  EXPECT_EQ(p.Text("soundEffectsButton_label"), "Off");
  // Switching the effects off silences the output but leaves the stored level at 0.4. That is why
  // the volume can return to 0.4 after the restart, when the effects are switched on again.
  EXPECT_FLOAT_EQ(p.world->GetAudio().Volume(), 0.0f) << "effects off silence every sound";

  p.Restart();
  GameSettingsController::Initialize(p.Store(), *p.world);
  EXPECT_EQ(GameSettingsController::AnimationSpeed(p.Store()), Speed::Fast);
  EXPECT_FALSE(GameSettingsController::SoundEffectsOn(p.Store()));
  EXPECT_FLOAT_EQ(GameSettingsController::AudioVolume(p.Store()), 0.4f);
  EXPECT_FLOAT_EQ(p.world->GetAudio().Volume(), 0.0f) << "still silent after a restart";
  p.Click("settingsButton");
  EXPECT_FLOAT_EQ(p.Get<Slider>("volumeSlider").Value(), 0.4f);
  p.Click("soundEffectsButton");
  EXPECT_FLOAT_EQ(p.world->GetAudio().Volume(), 0.4f) << "effects on again at the stored volume";
}

TEST(SettingsScreen, AStoredSpeedOutsideTheListPlaysAtNormalSpeedWithALogLine) {
  // The known speeds are stored as 0 to 2, with instant as 2. So -1 and 3 are the nearest values
  // outside the list and 99 is one far away.
  for (int stored : {-1, 3, 99}) {
    Program p([stored](PreferenceStore& prefs) { prefs.SetInt(GameSettingsController::ANIMATION_SPEED_KEY, stored); });
    EXPECT_EQ(GameSettingsController::AnimationSpeed(p.Store()), GameSettingsController::Speed::Normal) << stored;
    EXPECT_FLOAT_EQ(GameSettingsController::AnimationTimeFactor(p.Store()), 1.0f);
    EXPECT_TRUE(Logged(p, "Unknown animation speed " + std::to_string(stored) + ", using normal"));
  }
}

namespace {
// The counts are fixed and agree with each other, 1 won and 2 lost out of 3; only the points vary.
// Tests recognise this record by the 3 on the total games label.
PlayerStats StoredRecord(int64_t points) {
  PlayerStats stats;
  stats.clientId = "me";
  stats.scorePoints = points;
  stats.gamesStarted = 3;
  stats.gamesWon = 1;
  stats.gamesLost = 2;
  return stats;
}
}  // namespace

namespace {
struct LanguageTexts {
  const char* language;
  const char* offline;
  const char* unavailable;
};
// Labels are compared with these texts exactly. The French one has a no-break space before its
// colon, and an ordinary space there would fail the comparison.
const LanguageTexts RANK_STATUS_TEXTS[] = {
    {"en", "Offline: the server cannot be reached.", "The leaderboard is unavailable for now. Please try again later."},
    {"de", "Offline: Der Server ist nicht erreichbar.",
     "Die Rangliste ist gerade nicht verfügbar. Versuche es später noch einmal."},
    {"fr", "Hors ligne\u00a0: le serveur est injoignable.",
     "Le classement est indisponible pour le moment. Réessayez plus tard."},
    {"ru", "Нет связи: сервер недоступен.", "Рейтинг сейчас недоступен. Попробуй позже."},
};

// How the rank request goes wrong: no server at all, or one whose answer cannot be used.
struct RankTrouble {
  const char* name;
  // When false, the tests use a local address meant to refuse the connection instead of the
  // server's own, so the status and the body play no part.
  bool reachable;
  int status;
  std::string body;
};
const RankTrouble RANK_TROUBLES[] = {
    {"no connection", false, 0, ""},
    {"status 500", true, 500, ""},
    {"empty body", true, 200, ""},
    {"broken JSON", true, 200, R"({"place":)"},
};
}  // namespace

// "Offline" only when nothing answered; a server that answered badly is "unavailable for now".
TEST(StatisticsScreen, TheRankSaysOfflineOnlyWithoutAConnectionAndUnavailableForABadAnswer) {
  for (const RankTrouble& trouble : RANK_TROUBLES) {
    RecordingServer server;
    server.Script("GET /rest/leaderboard/v3/leaderboardStats", trouble.status, trouble.body);
    const std::string leaderboard = trouble.reachable ? server.Url() : "http://127.0.0.1:9";
    for (const LanguageTexts& texts : RANK_STATUS_TEXTS) {
      SCOPED_TRACE(std::string(trouble.name) + ", " + texts.language);
      // The last rank is kept outside the store and would survive from an earlier Program. Without
      // clearing it, an old rank could stand where a dash is expected.
      GlobalPlayerStatsController::LocalLeaderboardStats(std::nullopt);
      // With two arguments this call writes the record, with one it reads it. Having a record, the
      // screen shows its 3 games whatever becomes of the rank request.
      Program p([](PreferenceStore& prefs) { GlobalPlayerStatsController::LocalPlayerStats(prefs, StoredRecord(80)); }, texts.language, leaderboard);
      p.Click("statisticsButton");
      EXPECT_EQ(p.Text("labelTotalGames"), "3");
      ASSERT_TRUE(p.PumpUntil([&] { return p.Shown("rankStatus"); }));
      EXPECT_EQ(p.Text("rankStatus"), trouble.reachable ? texts.unavailable : texts.offline);
      for (const char* rank : {"worldRankPlace", "pointsUntilLevelUp", "totalPlayers"}) EXPECT_EQ(p.Text(rank), "-") << rank;
    }
  }
}

// A first visit whose restore gets no answer stores nothing; a game ends and is not uploaded; at the
// next visit with the server back its record is restored with that game added, and only that goes up.
TEST(StatisticsScreen, ARestoreWithoutAnAnswerIsAskedAgainAndTakesInTheGamesPlayedMeanwhile) {
  const std::string serverRecord =
      R"({"scorePoints":90000,"advId":"dev","clientId":"dev","clientVersion":1,"gamesStarted":300,"gamesWon":120,)"
      R"("gamesLost":180,"lastActivityTimestamp":1700})";
  for (const RankTrouble& trouble : RANK_TROUBLES) {
    if (trouble.reachable && trouble.status == 200 && trouble.body.empty()) continue;  // an empty restore means "no record"
    SCOPED_TRACE(trouble.name);
    RecordingServer server;
    server.Script("GET /rest/leaderboard/v3/playerStats", trouble.status, trouble.body);
    const std::string leaderboard = trouble.reachable ? server.Url() : "http://127.0.0.1:9";
    GlobalPlayerStatsController::LocalLeaderboardStats(std::nullopt);
    // Reads the server's requests anew at each call, so the same helper serves both to show that
    // nothing was sent and to wait for the first upload.
    auto uploads = [&] {
      std::vector<std::string> bodies;
      for (const SeenRequest& r : server.Seen())
        if (r.method == "PUT") bodies.push_back(r.body);
      return bodies;
    };
    {
      Program p({}, "en", leaderboard);
      p.Click("statisticsButton");
      ASSERT_TRUE(p.PumpUntil([&] { return p.Shown("rankStatus"); }));
      EXPECT_EQ(p.Text("rankStatus"), trouble.reachable ? RANK_STATUS_TEXTS[0].unavailable : RANK_STATUS_TEXTS[0].offline);
      EXPECT_EQ(p.Text("labelTotalGames"), "-") << "nothing is known of this player yet";
      // Nothing may be stored after a failed restore. An empty record saved here would look like a
      // known player, and the next visit would have no reason to ask again.
      EXPECT_EQ(GlobalPlayerStatsController::LocalPlayerStats(p.Store()), std::nullopt);
      p.Click("menuButton");

      // A game of 150 points ends, recorded as the driver records it.
      PlayerStats record = GlobalPlayerStatsController::GetPlayerStats(p.Store()).value();
      // Starts from the record the game would continue with, which exists even though none is
      // stored yet, and adds one won game of 150 points.
      record.gamesStarted += 1;
      record.gamesWon += 1;
      record.scorePoints += 150;
      GlobalPlayerStatsController::SaveStats(p.Store(), record);
      // That something does not happen can only be shown by waiting. The condition is purely a
      // matter of time, and half a second lies well within what PumpUntil allows.
      const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      p.PumpUntil([&] { return std::chrono::steady_clock::now() > settled; });
      EXPECT_EQ(uploads(), std::vector<std::string>{}) << "an upload would replace the server's record";

      server.Script("GET /rest/leaderboard/v3/playerStats", 200, serverRecord);
      // Needed for the case without a connection, whose address leads nowhere. The new one takes
      // effect only through the Restart that follows.
      p.leaderboard = server.Url();
      p.Restart();
      p.Click("statisticsButton");
      // The server's record plus the game played meanwhile: 300 + 1 = 301 games, 90000 + 150 =
      // 90150 points and 120 + 1 = 121 wins.
      ASSERT_TRUE(p.PumpUntil([&] { return p.Text("labelTotalGames") == "301"; }));
      EXPECT_EQ(p.Text("labelTotalScore"), "90150");
      EXPECT_EQ(p.Text("labelGamesWon"), "121");
      ASSERT_TRUE(p.PumpUntil([&] { return !uploads().empty(); }));
      const auto bodies = uploads();
      ASSERT_EQ(bodies.size(), 1u);
      // Checks only the beginning of the upload, where the points stand, and leaves the remaining
      // fields open.
      EXPECT_TRUE(bodies[0].starts_with(R"({"scorePoints":90150,)")) << bodies[0];
    }
  }
}

TEST(StatisticsScreen, AServerWithoutARecordShowsNoRankAndARankedAnswerShowsItWithoutAWord) {
  struct Case {
    int32_t place, overall;
    bool ranked;
  };
  // A place counts only from 1 up to the number of places. 1 of 0, 0 of 0 and 5 of 4 break that
  // and must read as no rank, though the server answered properly; 2 of 9 is a real rank.
  for (const Case c : {Case{1, 0, false}, Case{0, 0, false}, Case{5, 4, false}, Case{2, 9, true}}) {
    SCOPED_TRACE(std::to_string(c.place) + " of " + std::to_string(c.overall));
    RecordingServer server;
    LeaderboardStats rank;
    rank.points = 80;
    rank.place = c.place;
    rank.overallPlaces = c.overall;
    rank.pointsUntilNextRank = 30;
    server.Script("GET /rest/leaderboard/v3/leaderboardStats", 200, ToJson(rank));
    const std::string leaderboard = server.Url();
    GlobalPlayerStatsController::LocalLeaderboardStats(std::nullopt);
    {
      Program p([](PreferenceStore& prefs) { GlobalPlayerStatsController::LocalPlayerStats(prefs, StoredRecord(80)); }, "en", leaderboard);
      p.Click("statisticsButton");
      if (c.ranked) {
        ASSERT_TRUE(p.PumpUntil([&] { return p.Text("worldRankPlace") == "2"; }));
        EXPECT_EQ(p.Text("totalPlayers"), "9");
        EXPECT_FALSE(p.Shown("rankStatus"));
      } else {
        ASSERT_TRUE(p.PumpUntil([&] { return p.Shown("rankStatus"); }));
        EXPECT_EQ(p.Text("rankStatus"), "No world rank yet: it comes once you have more than 100 points.");
        for (const char* label : {"worldRankPlace", "pointsUntilLevelUp", "totalPlayers"}) EXPECT_EQ(p.Text(label), "-") << label;
      }
    }
  }
}

TEST(SettingsScreen, EachChoiceReachesTheFileWhenMadeAndADragIsOneWrite) {
  Program p;
  p.Click("settingsButton");
  ASSERT_EQ(p.Screen(), screens::SETTINGS);
  int writes = 0;
  // Counts the writes that reach the file. The counter is set back before each step, so each
  // expected number stands for one user action.
  p.Store().SetOnWritten([&] { ++writes; });
  // What a kill now would leave: the file alone, read by a store of its own.
  auto onDisk = [&](auto read) {
    TempFolder copy;
    // Reads a copy through a separate store, so values held only in the running program's memory
    // are not seen and the original file is left alone.
    std::filesystem::copy_file(p.Store().FilePath(), copy / std::string(PreferenceStore::FILE_NAME));
    PreferenceStore disk(copy.Path());
    return read(disk);
  };
  // A drag across an object's rectangle, from a fifth to four fifths of its width.
  auto dragAcross = [&](const std::string& name, float height) {
    const auto corners = p.Find(name).WorldCorners();
    auto at = [&](float fx) {
      return p.run->ToWindow({corners[0].x + (corners[2].x - corners[0].x) * fx, corners[0].y + (corners[2].y - corners[0].y) * height, 0},
                             Layer::Overlay);
    };
    const Vec2 from = at(0.2f), to = at(0.8f);
    // The pointer moves in 12 steps, so storing at each movement would show up as several writes
    // instead of one.
    p.run->Drag(from.x, from.y, to.x, to.y, 12);
    p.run->Step(2);
  };

  p.Click("picture2");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(onDisk([](PreferenceStore& d) { return d.GetInt(GameSettingsController::BACKGROUND_IMAGE_INDEX_KEY, -1); }), 2);

  writes = 0;
  dragAcross("volumeSlider", 0.5f);
  const float volume = p.Get<Slider>("volumeSlider").Value();
  // The drag ends at four fifths of the width. The tolerance leaves room for a handle whose travel
  // is not exactly the object's rectangle.
  EXPECT_NEAR(volume, 0.8f, 0.1f);
  EXPECT_EQ(writes, 1) << "a drag of the volume";
  // The fallback of -1 is no possible volume, so a key missing from the file fails here and cannot
  // pass as a stored value.
  EXPECT_FLOAT_EQ(onDisk([](PreferenceStore& d) { return d.GetFloat(GameSettingsController::AUDIO_LEVEL_KEY, -1); }), volume);

  writes = 0;
  dragAcross("colorPicker_sv", 0.9f);
  const Color picked = p.Get<ColorPicker>("colorPicker").GetColor();
  EXPECT_EQ(writes, 1) << "a drag in the colour picker";
  EXPECT_EQ(onDisk([](PreferenceStore& d) {
              return Color{d.GetFloat(GameSettingsController::COLOR_R_KEY), d.GetFloat(GameSettingsController::COLOR_G_KEY),
                           d.GetFloat(GameSettingsController::COLOR_B_KEY), d.GetFloat(GameSettingsController::COLOR_A_KEY)};
            }),
            (Color{picked.r, picked.g, picked.b, 1}));

  writes = 0;
  p.Click("speedButton_speed_fast");
  p.Click("soundEffectsButton");
  EXPECT_EQ(writes, 2);
  // The effects are read with a fallback of 1, so the expected 0 can only come from the file. The
  // 1 beside it is the stored number of the fast speed.
  EXPECT_EQ(onDisk([](PreferenceStore& d) {
              return std::pair(d.GetInt(GameSettingsController::ANIMATION_SPEED_KEY), d.GetInt(GameSettingsController::SOUND_EFFECTS_KEY, 1));
            }),
            std::pair(1, 0));
  // The callback refers to a local counter that is destroyed before the Program. Taking it off
  // first keeps a write during shutdown from reaching a dead variable.
  p.Store().SetOnWritten(nullptr);
}

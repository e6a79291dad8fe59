/*
 * Checks when screens replace each other and what lives through the change. Each App registers
 * three screens whose builders make one object with a Marker, and the markers write their making
 * and ending to a shared event list. Open only asks for a change; the screen is swapped when the
 * runner steps a frame, so the checks come in pairs, before and after a step.
 */
#include <gtest/gtest.h>

#include "RuntimeFixtures.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
// Shared by the markers of whichever App is alive; the App constructor clears it, so events from
// an earlier test in the same process don't count.
std::vector<std::string> g_events;

struct Marker : Component {
  explicit Marker(std::string n) : name(std::move(n)) {}
  std::string name;
  void Awake() override { g_events.push_back(name + " made"); }
  void OnDestroy() override { g_events.push_back(name + " ended"); }
};

struct App {
  World world;
  HeadlessRunner run{world};
  App() {
    g_events.clear();
    for (int screen : {0, 1, 2}) {
      // The screen number is captured by value because the builder runs when its screen opens,
      // after this loop variable is gone.
      world.GetScreens().Register(screen, [screen](World& w) {
        w.CreateObject("screen" + std::to_string(screen)).AddComponent<Marker>("screen " + std::to_string(screen));
      });
    }
  }
};
}  // namespace

TEST(Screens, OpeningAScreenEndsTheCurrentOneAtTheEndOfTheFrame) {
  App app;
  app.world.GetScreens().Open(0);
  EXPECT_EQ(app.world.GetScreens().Current(), -1);
  app.run.Step();
  EXPECT_EQ(app.world.GetScreens().Current(), 0);
  EXPECT_NE(app.world.Find("screen0"), nullptr);

  app.world.GetScreens().Open(1);
  EXPECT_NE(app.world.Find("screen0"), nullptr);  // still there for the rest of the frame
  app.run.Step();
  EXPECT_EQ(app.world.Find("screen0"), nullptr);
  EXPECT_NE(app.world.Find("screen1"), nullptr);
  // The order matters: the old screen's objects are destroyed before the new screen's are made, so
  // the two never exist side by side.
  EXPECT_EQ(g_events, (std::vector<std::string>{"screen 0 made", "screen 0 ended", "screen 1 made"}));
}

TEST(Screens, SurvivorsStayAcrossScreenChanges) {
  App app;
  app.world.GetScreens().Open(0);
  app.run.Step();
  GameObject& keeper = app.world.CreateObject("GlobalPlayerStatsController");
  keeper.AddComponent<Marker>("keeper");
  keeper.KeepAcrossScreens();
  app.world.GetScreens().Open(2);
  app.run.Step();
  app.world.GetScreens().Open(1);
  app.run.Step();
  // Comparing addresses shows that this is the same object, not a new one of the same name, after
  // two screen changes.
  EXPECT_EQ(app.world.Find("GlobalPlayerStatsController"), &keeper);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "keeper ended"), 0);
}

TEST(Screens, ABackgroundLoadWaitsUntilReleased) {
  App app;
  app.world.GetScreens().Open(2);
  app.run.Step();
  auto load = app.world.GetScreens().LoadInBackground(1);
  app.run.Step(30);
  EXPECT_EQ(app.world.GetScreens().Current(), 2);
  EXPECT_FALSE(load->IsDone());
  // Without a release the load stays at 0.9, however many frames pass; the last tenth comes with
  // the screen change itself.
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  load->Release();
  app.run.Step();
  EXPECT_EQ(app.world.GetScreens().Current(), 1);
  EXPECT_TRUE(load->IsDone());

  // Opening another screen first drops a load that was never released.
  auto dropped = app.world.GetScreens().LoadInBackground(2);
  app.world.GetScreens().Open(0);
  app.run.Step();
  // A late release must do nothing; if the load were still pending, screen 2 would replace screen
  // 0 in the next two frames.
  dropped->Release();
  app.run.Step(2);
  EXPECT_EQ(app.world.GetScreens().Current(), 0);
}

TEST(Screens, AnUnknownScreenIsLoggedAndTheCurrentOneStays) {
  App app;
  LogCapture log;
  app.world.GetScreens().Open(0);
  app.run.Step();
  app.world.GetScreens().Open(9);
  app.run.Step();
  EXPECT_EQ(app.world.GetScreens().Current(), 0);
  EXPECT_NE(app.world.Find("screen0"), nullptr);
  // A single entry also shows that opening screen 0 normally logs nothing.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].text, "No screen 9 to open");
}

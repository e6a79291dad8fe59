/*
 * Plays small step scripts against a world and checks what reaches a component, how many frames
 * were run, and how the run ends. Steps go from a string stream into ScriptRunner, which asks its
 * host for frames, while touches and keys travel through the world to the recorder on a touchable
 * panel. One test swaps the counting host for HeadlessRunner. The last test needs no script: it
 * parses the scene dump as JSON and compares the fields.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDump.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/script/ScriptRunner.h"

using namespace runtime;

namespace {
// Notes every touch, key and text it is given.
struct Recorder : Component {
  // Kept in order of arrival and compared as a whole, so an extra or misplaced event fails a case
  // as surely as a lost one.
  std::vector<std::string> seen;
  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch& t) override { seen.push_back("down " + Where(t)); }
  // A run of moves is noted once, so the expected list for a drag does not depend on how many
  // moves it is split into.
  void OnTouchMove(const Touch&) override {
    if (seen.empty() || seen.back() != "move") seen.push_back("move");
  }
  void OnTouch(const Touch& t) override { seen.push_back("tap " + Where(t)); }
  // Keys are polled here rather than delivered, so a key is noted only if it goes down in a frame
  // that the host really runs.
  void Update() override {
    for (Key k : {Key::Escape, Key::F9})
      if (GetWorld().GetInput().GetKeyDown(k)) seen.push_back("key " + std::to_string(static_cast<int>(k)));
  }
  // Fractions are cut off, so the expected texts can hold whole pixels.
  static std::string Where(const Touch& t) {
    return std::to_string(static_cast<int>(t.screen.x)) + "," + std::to_string(static_cast<int>(t.screen.y));
  }
};

// A host without a window: it passes each frame straight to the world and counts it, which lets a
// case state its exact length in frames.
struct Frames : ScriptHost {
  World& world;
  int frames = 0, realFrames = 0;
  explicit Frames(World& w) : world(w) {}
  void RunFrame(double seconds, bool realTime) override {
    ++frames;
    realFrames += realTime ? 1 : 0;
    world.Frame(seconds);
  }
  // Always fails with a reason, which the runner is expected to put into its report after the line
  // number.
  bool Screenshot(const std::filesystem::path&, std::string& error) override {
    error = "no window";
    return false;
  }
  // The bad-step test sees the end of a script through this: QuitRequested turns true there
  // because the host quits the world.
  void ScriptEnded() override { world.Quit(); }
};
}  // namespace

// Script coordinates count down from the top and touches count up from the bottom: in a window 300
// high, y 20 arrives as 300 - 20 = 280. The panel is centred on 100,250 and measures 200 by 100,
// so it covers x 0 to 200 and y 200 to 300. A step that names it touches its centre. Waiting 0.5 s
// takes 30 frames, at 60 a second.
TEST(ScriptRunner, EachStepDoesWhatItSays) {
  struct Case {
    const char* steps;
    std::vector<std::string> seen;
    int frames;
  } cases[] = {
      {"click 50 20\n", {"down 50,280", "tap 50,280"}, 2},
      {"tap panel\n", {"down 100,250", "tap 100,250"}, 2},
      {"drag 10 10 150 90\n", {"down 10,290", "move", "tap 150,210"}, 12},
      {"key escape\nkey f9\n", {"key " + std::to_string(static_cast<int>(Key::Escape)), "key " + std::to_string(static_cast<int>(Key::F9))}, 2},
      {"# a comment\n\nwait 0.5\n", {}, 30},
      {"frames 7\n", {}, 7},
      {"click 300 250\n", {}, 2},  // outside the panel
      // Held for that long in game time: down, the frames of the hold, up.
      {"hold panel 0.5\n", {"down 100,250", "tap 100,250"}, 31},
      {"hold 50 20 0.1\n", {"down 50,280", "tap 50,280"}, 7},
  };
  // A new world for each case, so no input, event or frame count carries over.
  for (const Case& c : cases) {
    World world;
    world.SetWindowSize({400, 300});
    GameObject& panel = world.CreateObject("panel");
    panel.SetLayer(Layer::Overlay);
    panel.SetLocalPosition({100, 250, 0});
    panel.SetRect(200, 100);
    panel.SetTouchable(true);
    auto& recorder = panel.AddComponent<Recorder>();
    Frames host(world);
    std::istringstream in(c.steps);
    ScriptRunner runner(world, host, in);
    runner.RunAll();
    EXPECT_EQ(runner.ExitStatus(), 0) << c.steps;
    EXPECT_EQ(recorder.seen, c.seen) << c.steps;
    EXPECT_EQ(host.frames, c.frames) << c.steps;
  }
}

TEST(ScriptRunner, ABadStepEndsTheRunWithItsLineAndReason) {
  struct Case {
    const char* steps;
    std::string report;
  } cases[] = {
      {"wait 1\nfly away\n", "script line 2: unknown step 'fly'"},
      {"wait 5000\n", "script line 1: wait takes seconds from 0 to 3600"},
      {"sleep -1\n", "script line 1: sleep takes seconds from 0 to 3600"},
      {"click 10\n", "script line 1: click takes X Y"},
      {"tap nothing\n", "script line 1: no shown object 'nothing'"},
      {"key hyperspace\n", "script line 1: no key 'hyperspace'"},
      {"screenshot shot.png\n", "script line 1: no window"},
      {"until nothing 0.1\n", "script line 1: 'nothing' was not shown within 0.100000 s"},
      {"hold panel\n", "script line 1: hold takes NAME SECONDS or X Y SECONDS"},
      {"hold 10 20 soon\n", "script line 1: hold takes NAME SECONDS or X Y SECONDS"},
      {"hold nothing 1\n", "script line 1: no shown object 'nothing'"},
  };
  for (const Case& c : cases) {
    World world;
    Frames host(world);
    std::istringstream in(c.steps);
    ScriptRunner runner(world, host, in);
    std::vector<std::string> reports;
    // Set before RunAll, since the steps are read and reported on inside that call.
    runner.report = [&](const std::string& text) { reports.push_back(text); };
    runner.RunAll();
    EXPECT_EQ(runner.ExitStatus(), 2) << c.steps;
    // Comparing with a list of one also proves that nothing further is reported after the first
    // bad step.
    EXPECT_EQ(reports, std::vector<std::string>{c.report}) << c.steps;
    EXPECT_TRUE(world.QuitRequested()) << c.steps;
  }
}

TEST(ScriptRunner, RunsOnTheHeadlessRunnerToo) {
  World world;
  world.SetWindowSize({400, 300});
  GameObject& panel = world.CreateObject("panel");
  panel.SetLayer(Layer::Overlay);
  panel.SetLocalPosition({100, 250, 0});
  panel.SetRect(200, 100);
  panel.SetTouchable(true);
  auto& recorder = panel.AddComponent<Recorder>();
  HeadlessRunner run(world);
  std::istringstream steps("tap panel\nwait 0.1\n");
  EXPECT_EQ(run.RunScript(steps), 0);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"down 100,250", "tap 100,250"}));
  // The runner's own tap is the same gesture.
  run.TapObject(panel);
  EXPECT_EQ(recorder.seen.back(), "tap 100,250");
  // The same runner takes a second script, and a screenshot ends it with the bad-step status, as
  // it does with the windowless host above.
  std::istringstream shot("screenshot x.png\n");
  EXPECT_EQ(run.RunScript(shot), 2);
}

TEST(SceneDump, ListsEveryObjectAsJson) {
  World world;
  world.SetWindowSize({400, 300});
  GameObject& panel = world.CreateObject("panel");
  panel.SetLayer(Layer::Overlay);
  panel.SetLocalPosition({100, 250, -2});
  panel.SetRect(200, 100);
  GameObject& label = world.CreateObject("label", &panel);
  label.SetRect(100, 20);
  // Quotes, a line break and a tab must be escaped or the parser rejects the dump. The byte FF can
  // never occur in UTF-8, so it has to come out as the replacement character, EF BF BD.
  label.AddComponent<TextLabel>().SetText("Say \"hi\"\n\tthen \xFF go");
  GameObject& hidden = world.CreateObject("hidden");
  hidden.SetActive(false);
  GameObject& gone = world.CreateObject("gone");
  // No frame runs between this and the dump, so the dump must already leave the object out: three
  // of the four remain.
  world.Destroy(gone);

  const auto dump = nlohmann::json::parse(DumpScene(world));
  EXPECT_EQ(dump["window"], (nlohmann::json{{"width", 400}, {"height", 300}}));
  ASSERT_EQ(dump["objects"].size(), 3u);
  const auto& p = dump["objects"][0];
  EXPECT_EQ(p["name"], "panel");
  EXPECT_TRUE(p["parent"].is_null());
  EXPECT_EQ(p["layer"], "overlay");
  EXPECT_EQ(p["depth"], -2);
  EXPECT_EQ(p["visible"], true);
  // Measured in the window from its top left corner: left is 100 - 200 / 2 = 0, and top is 300 -
  // (250 + 100 / 2) = 0.
  EXPECT_EQ(p["rect"], (nlohmann::json{{"x", 0}, {"y", 0}, {"width", 200}, {"height", 100}}));
  EXPECT_TRUE(p["text"].is_null());
  const auto& l = dump["objects"][1];
  EXPECT_EQ(l["path"], "panel/label");
  EXPECT_EQ(l["parent"], "panel");
  EXPECT_EQ(l["visible"], true);
  EXPECT_EQ(l["text"], "Say \"hi\"\n\tthen \xEF\xBF\xBD go");
  const auto& h = dump["objects"][2];
  EXPECT_EQ(h["active"], false);
  EXPECT_EQ(h["activeInHierarchy"], false);
  EXPECT_TRUE(h["rect"].is_null());
  EXPECT_EQ(h["scale"], (nlohmann::json{{"x", 1}, {"y", 1}, {"z", 1}}));
}

/*
 * Opens and closes dialog panels on a headless world and checks their scale, labels and sounds at
 * chosen moments. Scale 0 stands for hidden and scale 1 for shown, with AnimatedScaler moving the
 * panel between them. The dialog controllers are added to the same panel object as the scaler and
 * the sound source. Many checks come in pairs, one shortly before an expected moment and one
 * shortly after, which pins down a duration without counting frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/AnimatedScaler.h"
#include "play/GameEndDialogController.h"
#include "play/OkDialogControlller.h"
#include "runtime/Audio.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {

constexpr const char* OPEN_SOUND = "dialog_open";

// A hidden dialog panel as a screen sets it up: scaler and sound on the panel, labels as children.
struct Panel {
  World world;
  HeadlessRunner run{world};
  GameObject& panel = world.CreateObject("panel");
  AnimatedScaler& scaler = panel.AddComponent<AnimatedScaler>();
  Panel() {
    // Starting from zero gives Show a way to grow.
    panel.SetLocalScale({0, 0, 0});
    panel.AddComponent<SoundSource>().sound = OPEN_SOUND;
  }
  // The label becomes a child of the panel, so it is found in the world as "panel/" and its name.
  TextLabel& Label(const char* name) {
    return world.CreateObject(name, &panel).AddComponent<TextLabel>();
  }
  // The tween lands on its target up to float rounding.
  void ExpectScale(Vec3 scale) const {
    EXPECT_FLOAT_EQ(panel.LocalScale().x, scale.x);
    EXPECT_FLOAT_EQ(panel.LocalScale().y, scale.y);
    EXPECT_FLOAT_EQ(panel.LocalScale().z, scale.z);
  }
  // Counts over everything played since the world was made, so the number adds up across several
  // shows.
  size_t SoundsPlayed() {
    size_t n = 0;
    for (const std::string& s : world.GetAudio().Played()) n += s == OPEN_SOUND;
    return n;
  }
};

}  // namespace

TEST(AnimatedScaler, ShowEasesOutToOneOverAnimTimeAndHideGoesToTheHideScale) {
  Panel p;
  p.scaler.animTime = 0.5f;
  p.scaler.hideScale = {0.2f, 0.2f, 1};
  p.scaler.Show();
  // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, where a linear tween would give 0.5.
  p.run.RunFor(0.25f);
  // The tweening package's out-quad: three quarters of the way at half time.
  EXPECT_NEAR(p.panel.LocalScale().x, 0.75f, 0.05f);
  p.run.RunFor(0.3f);
  p.ExpectScale(Vec3{1, 1, 1});

  p.scaler.Hide();
  // Hiding takes the same animTime: after 0.45 s of 0.5 s it must still be above the hide scale.
  p.run.RunFor(0.45f);
  EXPECT_GT(p.panel.LocalScale().x, 0.2f);
  p.run.RunFor(0.1f);
  p.ExpectScale(Vec3{0.2f, 0.2f, 1});
}

TEST(AnimatedScaler, DefaultsHideToNothingInAQuarterSecond) {
  Panel p;
  p.panel.SetLocalScale({1, 1, 1});
  p.scaler.Hide();
  // Unfinished at 0.2 s and finished at 0.3 s brackets the default of a quarter second.
  p.run.RunFor(0.2f);
  EXPECT_GT(p.panel.LocalScale().x, 0.0f);
  p.run.RunFor(0.1f);
  p.ExpectScale(Vec3{0, 0, 0});
}

TEST(OkDialogControlller, TextIsTheTextFieldsText) {
  Panel p;
  auto& dialog = p.panel.AddComponent<OkDialogControlller>();
  EXPECT_EQ(dialog.Text(), "");  // no text field yet: nothing to read, nothing to break
  // Without a field the text is dropped, not kept for a field set later.
  dialog.SetText("ignored");
  dialog.textField = &p.Label("text");
  dialog.SetText("After the video you get a joker");
  // Reads the label through the world, so a dialog that merely remembered its own string would not
  // pass.
  EXPECT_EQ(p.world.Find("panel/text")->GetComponent<TextLabel>()->Text(), "After the video you get a joker");
  EXPECT_EQ(dialog.Text(), "After the video you get a joker");
}

TEST(OkDialogControlller, ShowScalesUpAndPlaysTheSoundAQuarterSecondLater) {
  Panel p;
  auto& dialog = p.panel.AddComponent<OkDialogControlller>();
  dialog.Show();
  p.run.RunFor(0.2f);
  EXPECT_EQ(p.SoundsPlayed(), 0u);
  p.run.RunFor(0.1f);
  EXPECT_EQ(p.SoundsPlayed(), 1u);
  p.ExpectScale(Vec3{1, 1, 1});

  dialog.Hide();
  p.run.RunFor(0.3f);
  p.ExpectScale(Vec3{0, 0, 0});
}

TEST(OkDialogControlller, ShowingTwiceInARowEndsShownAndPlaysTheSoundTwice) {
  Panel p;
  auto& dialog = p.panel.AddComponent<OkDialogControlller>();
  dialog.Show();
  // One frame apart, the second Show comes while the first is still scaling and its sound is still
  // due. Neither sound replaces the other.
  p.run.Step();
  dialog.Show();
  p.run.RunFor(0.5f);
  p.ExpectScale(Vec3{1, 1, 1});
  EXPECT_EQ(p.SoundsPlayed(), 2u);
}

TEST(GameEndDialogController, ShowFillsTheLabelsItHasThenOpensWithItsSoundAndCountsThePointsUp) {
  struct Case {
    const char* name;
    bool hasWinnerLabel;
    int32_t points;
    const char* firstShown;  // as the dialog opens
    const char* shownPoints;
  };
  const std::vector<Case> cases = {
      {"game lost, with a winner label", true, 42, "0", "42"},
      {"game won, without one", false, 1280, "0", "1280"},
      {"no points: nothing to count", true, 0, "0", "0"},
      {"negative points are shown as given", true, -7, "-7", "-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p;
    auto& dialog = p.panel.AddComponent<GameEndDialogController>();
    dialog.playerPoints = &p.Label("points");
    // In the case without a label winnerName stays unset, and Show has to cope with that.
    if (c.hasWinnerLabel) dialog.winnerName = &p.Label("winner");
    dialog.Show("Anna", c.points);
    // Read before any frame has run: a count starts from 0, while -7 stands there at once because
    // it is not counted.
    EXPECT_EQ(dialog.playerPoints->Text(), c.firstShown);
    if (c.hasWinnerLabel) {
      EXPECT_EQ(dialog.winnerName->Text(), "Anna");
    }
    p.run.RunFor(0.3f);
    p.ExpectScale(Vec3{1, 1, 1});
    EXPECT_EQ(p.SoundsPlayed(), 1u);
    // Half way through the count the number is on its way, neither the start nor the end.
    p.run.RunFor(dialog.countSeconds * 0.4f);
    // Leaves out 0 and -7, which have no values in between to pass through.
    if (c.points > 10) {
      const int shown = std::stoi(dialog.playerPoints->Text());
      EXPECT_GT(shown, 0);
      EXPECT_LT(shown, c.points);
    }
    // With the 0.4 of countSeconds already run, this goes past the end of the count.
    p.run.RunFor(dialog.countSeconds);
    EXPECT_EQ(dialog.playerPoints->Text(), c.shownPoints);
    EXPECT_FALSE(dialog.Counting());
  }
}

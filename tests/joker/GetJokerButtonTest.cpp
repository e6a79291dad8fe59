/*
 * Drives the joker button through simulated time and checks when it asks for a video, when it
 * unfolds and when a press opens the reward dialog. JokerButton wires a real button and controller
 * to a fake video source, which the test switches between ready and not ready and which notes the
 * time of each request. One test puts the component that talks to the ad front in place of the
 * fake and reads the log instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/AdMediator.h"
#include "app/AdJokerVideos.h"
#include "play/GetJokerButtonController.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Button.h"

using namespace runtime;

namespace {

// The rewarded-video slot as the button sees it: ready or not, and when a load was asked for.
struct FakeVideos : JokerVideoSource {
  explicit FakeVideos(const World& w) : world(w) {}
  bool IsRewardedVideoLoaded() override { return loaded; }
  // Simulated time is recorded, so the gaps between requests can be checked without waiting.
  void FetchAsyncRewardedVideo() override { requests.push_back(world.Time().time); }
  const World& world;
  bool loaded = false;
  std::vector<double> requests;
};

// The joker button as the game screen wires it: a button whose press calls GetJoker, a caption.
struct JokerButton {
  // The members below are built from the world in this order, so it has to come first.
  World world;
  HeadlessRunner run{world};
  FakeVideos videos{world};
  GameObject& object = world.CreateObject("jokerButton");
  TextLabel& caption = world.CreateObject("caption", &object).AddComponent<TextLabel>();
  GetJokerButtonController& joker = object.AddComponent<GetJokerButtonController>();
  int dialogsOpened = 0;

  explicit JokerButton(bool useFront = false) {
    object.SetLocalPosition({200, 100, 0});
    object.SetRect(220, 58);
    object.SetTouchable(true);
    object.AddComponent<SpriteRenderer>();
    // The callbacks hold this, so the fixture must stay where it was constructed.
    object.AddComponent<Button>().onClick.push_back([this] { joker.GetJoker(); });
    joker.label = &caption;
    joker.onShowRewardDialog = [this] { ++dialogsOpened; };
    // The two branches have different pointer types; the cast gives them the common base.
    joker.videoSource = useFront ? static_cast<JokerVideoSource*>(&object.AddComponent<AdJokerVideos>()) : &videos;
  }
  // The vertical scale tells the state: 0 is collapsed, 1 is fully out.
  float Height() const { return object.LocalScale().y; }
  void Press() { run.TapObject(object); }
};

}  // namespace

TEST(GetJokerButton, WithoutAVideoItCollapsesAndAsksForOneAtMostOnceAMinute) {
  JokerButton b;
  b.run.Step();
  ASSERT_EQ(b.videos.requests.size(), 1u) << "the first pass asks at once";
  b.run.RunFor(0.3f);
  EXPECT_EQ(b.Height(), 0.0f);

  // With gaps just over a minute, the second and third requests fall near 60 and 121 seconds, and
  // a fourth would come only after 180.
  b.run.RunFor(125);
  ASSERT_EQ(b.videos.requests.size(), 3u);
  for (size_t i = 1; i < b.videos.requests.size(); ++i) {
    const double gap = b.videos.requests[i] - b.videos.requests[i - 1];
    EXPECT_GT(gap, 60.0);
    EXPECT_LE(gap, 60.6) << "the next check after a minute asks again";
  }

  // A ready video stops the asking and brings the button out within a check and a scaling.
  b.videos.loaded = true;
  b.run.RunFor(0.75f);
  EXPECT_EQ(b.Height(), 1.0f);
  // Longer than the minute between requests, so one that was still due would have shown up.
  b.run.RunFor(70);
  EXPECT_EQ(b.videos.requests.size(), 3u);
}

TEST(GetJokerButton, WithAVideoReadyItShowsTheCaptionAndAPressOpensTheRewardDialog) {
  struct Case {
    const char* language;
    const char* caption;
  } cases[] = {{"en", "Get joker"}, {"de", "Joker holen"}};
  for (const Case& k : cases) {
    JokerButton b;
    b.world.GetPlatform().languageOverride = k.language;
    // Starting collapsed proves that the button unfolds by itself.
    b.object.SetLocalScale({1, 0, 1});
    b.videos.loaded = true;
    b.run.RunFor(0.3f);
    EXPECT_EQ(b.caption.Text(), k.caption);
    EXPECT_EQ(b.Height(), 1.0f) << k.language;
    EXPECT_TRUE(b.videos.requests.empty()) << "a ready video is not asked for again";
    b.Press();
    EXPECT_EQ(b.dialogsOpened, 1) << k.language;
  }
}

TEST(GetJokerButton, WhileNotToBeShownItCollapsesAndIgnoresPresses) {
  JokerButton b;
  b.videos.loaded = true;
  b.run.RunFor(0.3f);
  ASSERT_EQ(b.Height(), 1.0f);

  b.joker.show = false;
  b.Press();  // still fully out: the press reaches the button, which refuses it
  EXPECT_EQ(b.dialogsOpened, 0);
  b.run.RunFor(0.75f);
  EXPECT_EQ(b.Height(), 0.0f);
  b.Press();
  // Called directly, past the button, to show that the controller itself refuses.
  b.joker.GetJoker();
  EXPECT_EQ(b.dialogsOpened, 0);

  // Nor does it ask for videos meanwhile.
  b.videos.loaded = false;
  b.run.RunFor(61);
  EXPECT_TRUE(b.videos.requests.empty());
}

TEST(GetJokerButton, TheGameScreensSourceAsksTheAdFrontForTheJokerSlot) {
  // Created before the world, so it also catches what is logged during set-up.
  LogCapture log;
  JokerButton b(true);
  auto& front = b.world.CreateObject("adMediator").AddComponent<xol::AdMediator::AdMediator>();
  front.rewardedVideos = {"joker"};
  b.run.RunFor(0.3f);
  std::vector<std::string> lines;
  // The front also starts fetching its configuration; only the joker slot's lines matter here.
  for (const LogEntry& e : log.Entries())
    if (e.text.find("joker") != std::string::npos) lines.push_back(e.text);
  // The exact list also shows that the slot is asked for just once in this time.
  EXPECT_EQ(lines, (std::vector<std::string>{"Fetch rewarded video for: joker", "No mediator for rewarded video initialized: joker"}));
  EXPECT_EQ(b.Height(), 0.0f) << "no video before the ad configuration has arrived";
  b.joker.GetJoker();
  EXPECT_EQ(b.dialogsOpened, 0);
}

TEST(GetJokerButton, WithoutASourceItStaysCollapsedAndOpensNothing) {
  JokerButton b;
  // The fake stays ready but is no longer connected, so its state must have no effect.
  b.joker.videoSource = nullptr;
  b.videos.loaded = true;
  b.run.RunFor(1);
  EXPECT_EQ(b.Height(), 0.0f);
  EXPECT_TRUE(b.videos.requests.empty());
  b.joker.GetJoker();
  EXPECT_EQ(b.dialogsOpened, 0);
}

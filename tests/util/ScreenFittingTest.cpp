/*
 * Checks the components that fit a scene to its camera and window. Each test builds a Scene,
 * attaches the component under test, steps a frame so that it can act, and compares the result
 * with what the camera shows. A change of window, camera or master element takes effect on the
 * next step, so every change is followed by one before anything is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Camera.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "util/BackgroundScaler.h"
#include "util/CameraRotationCompensator.h"
#include "util/CameraScaler.h"
#include "util/UIAnker.h"

using namespace runtime;
using namespace xol::core;

namespace {

constexpr float EPS = 1e-4f;

// A table screen seen through a main camera at depth -10.
struct Scene {
  World world;
  // Members are built in the order they are declared: the runner and the camera object need the
  // world, and the camera needs its object.
  HeadlessRunner run{world};
  GameObject& cameraObject = world.CreateObject("camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  explicit Scene(Vec2 window = {1600, 900}) {
    world.SetWindowSize(window);
    cameraObject.SetPosition({0, 0, -10});
  }
  // Subtracting two opposite viewport corners cancels the camera's position, so this works for a
  // camera that has moved.
  Vec2 ViewSize() const {
    const Vec3 a = camera.ViewportToWorldPoint({0, 0, 0});
    const Vec3 b = camera.ViewportToWorldPoint({1, 1, 0});
    return {b.x - a.x, b.y - a.y};
  }
};

}  // namespace

TEST(CameraScaler, KeepsTheWholeRectangleVisibleAndCentred) {
  struct Case {
    const char* name;
    Vec2 window;
    Vec2 rect;
    Vec2 view;  // the visible world area afterwards
  };
  // The side that runs out first sets the scale. A 32 by 9 rectangle in a 1600 by 900 window needs
  // the full width of 32, so the height becomes 32 * 9 / 16 = 18 and the orthographic size 9.
  const std::vector<Case> cases = {
      {"exactly the screen's shape fills the view", {1600, 900}, {16, 9}, {16, 9}},
      {"wider: bars at top and bottom", {1600, 900}, {32, 9}, {32, 18}},
      {"narrower: bars at the sides", {1600, 900}, {8, 9}, {16, 9}},
      {"an upright screen", {900, 1600}, {9, 8}, {9, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(c.window);
    GameObject& rect = s.world.CreateObject("visible");
    rect.SetRect(c.rect.x, c.rect.y);
    // Off centre on purpose: the camera must take over x and y but keep its own depth of -10.
    rect.SetPosition({3, -2, 0});
    auto& scaler = s.cameraObject.AddComponent<CameraScaler>();
    scaler.rectToBeVisible = &rect;
    s.run.Step();
    // The test never sets cam; the scaler has to find the camera itself.
    EXPECT_EQ(scaler.cam, &s.camera);
    EXPECT_NEAR(s.camera.orthographicSize, c.view.y / 2, EPS);
    EXPECT_NEAR(s.ViewSize().x, c.view.x, EPS);
    EXPECT_NEAR(s.ViewSize().y, c.view.y, EPS);
    EXPECT_EQ(s.cameraObject.Position(), (Vec3{3, -2, -10}));
  }
}

TEST(CameraScaler, FollowsAWindowResizeOnTheNextFrame) {
  Scene s({1600, 900});
  GameObject& rect = s.world.CreateObject("visible");
  rect.SetRect(16, 9);
  s.cameraObject.AddComponent<CameraScaler>().rectToBeVisible = &rect;
  s.run.Step();
  EXPECT_NEAR(s.camera.orthographicSize, 4.5f, EPS);
  s.world.SetWindowSize({900, 1600});
  s.run.Step();
  // The width is now the tight side: 16 units across 900 pixels make the height 16 * 16 / 9, about
  // 28.4.
  EXPECT_NEAR(s.ViewSize().x, 16, EPS);
  EXPECT_GT(s.ViewSize().y, 9);
}

TEST(BackgroundScaler, StretchesThePictureOverTheWholeViewOnEveryScreenShape) {
  Scene s({1600, 900});
  GameObject& background = s.world.CreateObject("background");
  background.SetRect(4, 2);
  background.AddComponent<SpriteRenderer>().picture = "Backgrounds/felt";
  auto& scaler = background.AddComponent<BackgroundScaler>();
  // The camera is already found when the component is added, before any frame has run.
  EXPECT_EQ(scaler.targetCamera, &s.camera);

  for (Vec2 window : {Vec2{1600, 900}, Vec2{900, 1600}, Vec2{1000, 1000}}) {
    SCOPED_TRACE(window.x / window.y);
    s.world.SetWindowSize(window);
    s.run.Step();
    const auto corners = background.WorldCorners();
    const Vec3 low = s.camera.ViewportToWorldPoint({0, 0, 0});
    const Vec3 high = s.camera.ViewportToWorldPoint({1, 1, 0});
    EXPECT_NEAR(corners[0].x, low.x, EPS);
    EXPECT_NEAR(corners[0].y, low.y, EPS);
    EXPECT_NEAR(corners[2].x, high.x, EPS);
    EXPECT_NEAR(corners[2].y, high.y, EPS);
    // The axes scale independently, so the picture's proportions are not kept. With the camera's
    // height of 10, a square window shows 10 by 10 units, which gives the 4 by 2 picture scales of
    // 2.5 and 5.
    EXPECT_NEAR(scaler.scaleX, (high.x - low.x) / 4, EPS);
    EXPECT_NEAR(scaler.scaleY, (high.y - low.y) / 2, EPS);
    EXPECT_EQ(background.LocalScale().z, 1.0f);
  }
  // The bounds still hold the unscaled size after three resizes. Measuring the already stretched
  // picture instead would make each new scale build on the last.
  EXPECT_NEAR(scaler.boundsToScale.width, 4, EPS);
  EXPECT_NEAR(scaler.boundsToScale.height, 2, EPS);
}

TEST(BackgroundScaler, FollowsACameraThatIsNotCentredOnThePicture) {
  Scene s({900, 1600});
  // Stretching alone can't pass here: the view is centred on (2, 1), so the picture has to move
  // there as well.
  s.cameraObject.SetPosition({2, 1, -10});
  GameObject& background = s.world.CreateObject("background");
  background.SetRect(4, 2);
  background.AddComponent<SpriteRenderer>().picture = "Backgrounds/felt";
  background.AddComponent<BackgroundScaler>();
  s.run.Step();
  const auto corners = background.WorldCorners();
  const Vec3 low = s.camera.ViewportToWorldPoint({0, 0, 0});
  const Vec3 high = s.camera.ViewportToWorldPoint({1, 1, 0});
  EXPECT_NEAR(corners[0].x, low.x, EPS);
  EXPECT_NEAR(corners[0].y, low.y, EPS);
  EXPECT_NEAR(corners[2].x, high.x, EPS);
  EXPECT_NEAR(corners[2].y, high.y, EPS);
}

TEST(CameraRotationCompensator, TurnsWithTheCameraOnTopOfItsOwnRotation) {
  Scene s;
  GameObject& element = s.world.CreateObject("element");
  element.SetRotation(Quat::FromDegreesZ(30));
  element.AddComponent<CameraRotationCompensator>();
  // The expected angles are 75, 120 and 30. Adding each camera angle to the element's current
  // rotation would give 75, 165 and 165, so the return to 0 shows that nothing piles up.
  for (float cameraDegrees : {45.0f, 90.0f, 0.0f}) {
    SCOPED_TRACE(cameraDegrees);
    s.cameraObject.SetRotation(Quat::FromDegreesZ(cameraDegrees));
    s.run.Step();
    EXPECT_NEAR(element.Rotation().DegreesZ(), 30 + cameraDegrees, 1e-3f);
  }
}

TEST(UIAnker, KeepsAWorldObjectUnderAnOverlayElement) {
  Scene s({1600, 900});
  s.world.SetOverlayScale(2);
  s.cameraObject.SetPosition({1, 1, -10});
  GameObject& master = s.world.CreateObject("joker_button");
  master.SetLayer(Layer::Overlay);
  master.SetPosition({400, 300, 0});  // screen pixels (800, 600)
  GameObject& follower = s.world.CreateObject("joker_pile");
  follower.SetPosition({5, 5, -3});
  auto& anchor = follower.AddComponent<UIAnker>();

  s.run.Step();
  EXPECT_EQ(follower.Position(), (Vec3{5, 5, -3}));  // no master yet: left alone

  anchor.masterElement = &master;
  s.run.Step();
  // Pixel (800, 600) is half across and two thirds up the window. The view is 10 units high around
  // (1, 1), so y is 1 + (2/3 - 1/2) * 10, while the follower's own depth stays.
  EXPECT_NEAR(follower.Position().x, 1.0f, EPS);
  EXPECT_NEAR(follower.Position().y, 1.0f + 5.0f / 3.0f, EPS);
  EXPECT_EQ(follower.Position().z, -3.0f);

  master.SetPosition({0, 0, 0});
  s.run.Step();
  // The overlay origin is the lower left corner of the view: half a view width left of the camera
  // and 5 units below it.
  EXPECT_NEAR(follower.Position().x, 1.0f - 5.0f * 16.0f / 9.0f, EPS);
  EXPECT_NEAR(follower.Position().y, -4.0f, EPS);

  // Its own camera, when given, wins over the main one.
  GameObject& otherCamera = s.world.CreateObject("other camera");
  otherCamera.SetPosition({100, 0, -10});
  anchor.camera = &otherCamera.AddComponent<Camera>();
  s.run.Step();
  EXPECT_NEAR(follower.Position().x, 100.0f - 5.0f * 16.0f / 9.0f, EPS);
}

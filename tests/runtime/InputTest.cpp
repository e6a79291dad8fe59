/*
 * Sends simulated taps, drags, text and keys through a headless runner and checks which component
 * receives them. A touch goes from a window point to the topmost touchable object, overlay before
 * world, and from there to a handler on that object or on a parent. Keys and text go to the
 * component that holds the focus, while key state can also be polled during a frame. The shared
 * table sets an 800 by 600 window and a camera showing 8 by 6 units, so one unit is 100 px
 * throughout.
 */
#include <gtest/gtest.h>

#include "runtime/Camera.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
// Counts the touch callbacks separately, so a test can tell a completed tap from a press and
// release that did not become one.
struct Tappable : Component {
  int taps = 0, downs = 0, ups = 0;
  Vec2 lastPoint;
  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch&) override { ++downs; }
  void OnTouchUp(const Touch&) override { ++ups; }
  void OnTouch(const Touch& t) override {
    ++taps;
    lastPoint = t.point;
  }
};

struct Table {
  World world;
  // The runner is built from the world, so the world must stay declared above it.
  HeadlessRunner run{world};
  Table() {
    world.SetWindowSize({800, 600});
    GameObject& cam = world.CreateObject("camera");
    cam.AddComponent<Camera>().orthographicSize = 3;  // the view is 8 by 6 world units
  }
  // Creates a touchable rectangle centred at the given position. Its z decides which object is on
  // top: the smaller value is nearer to the camera.
  Tappable& Make(const char* name, Vec3 at, float w, float h, Layer layer = Layer::World) {
    GameObject& o = world.CreateObject(name);
    o.SetLayer(layer);
    o.SetLocalPosition(at);
    o.SetRect(w, h);
    o.SetTouchable(true);
    return o.AddComponent<Tappable>();
  }
};
}  // namespace

TEST(Input, ATouchReachesTheTopmostObject) {
  Table t;
  Tappable& back = t.Make("back", {0, 0, -1}, 2, 2);
  Tappable& front = t.Make("front", {0, 0, -5}, 2, 2);
  // Nearest of the three, but its rectangle covers x from 2.5 to 3.5 and so misses the tap at 0.5.
  // Depth matters just among objects under the point.
  Tappable& aside = t.Make("aside", {3, 0, -9}, 1, 1);
  t.run.TapAt({0.5f, 0.5f, 0});
  EXPECT_EQ(front.taps, 1);
  EXPECT_EQ(back.taps, 0);
  // The point arrives in world units. The tolerance of 0.02 is two window pixels.
  EXPECT_NEAR(front.lastPoint.x, 0.5f, 0.02f);
  EXPECT_NEAR(front.lastPoint.y, 0.5f, 0.02f);

  // An inactive object no longer takes touches, so the same tap now falls through to the one
  // behind it.
  front.Object().SetActive(false);
  t.run.TapAt({0.5f, 0.5f, 0});
  EXPECT_EQ(back.taps, 1);
  t.run.TapAt({3, 0, 0});
  EXPECT_EQ(aside.taps, 1);
  t.run.TapAt({-3.5f, 2.5f, 0});  // nothing there
  EXPECT_EQ(back.taps + front.taps + aside.taps, 3);
}

TEST(Input, TheOverlayComesBeforeTheWorldAndBlocksIt) {
  Table t;
  // Its z brings it far in front, to show that no depth in the world can beat the overlay.
  Tappable& card = t.Make("card", {0, 0, -800}, 2, 2);
  // A panel without a handler over the window's middle (overlay units are pixels here).
  GameObject& panel = t.world.CreateObject("dialogPanel");
  panel.SetLayer(Layer::Overlay);
  panel.SetLocalPosition({400, 300, 0});
  panel.SetRect(200, 200);
  panel.SetTouchable(true);
  // A child without a position of its own sits at the panel's middle, right under the tap.
  GameObject& label = t.world.CreateObject("okLabel", &panel);
  label.SetRect(50, 20);
  label.SetTouchable(true);
  t.run.TapWindow(400, 300);
  EXPECT_EQ(card.taps, 0);
  // The hit is the child, drawn over its parent, although neither has a handler yet.
  EXPECT_EQ(t.world.HitTest({400, 300}), &label);

  // A handler on the panel takes touches on its children.
  Tappable& ok = panel.AddComponent<Tappable>();
  t.run.TapWindow(400, 300);
  EXPECT_EQ(ok.taps, 1);
  EXPECT_EQ(card.taps, 0);
  // Switching the panel off takes its label out of hit testing as well, so the card is reached at
  // last.
  panel.SetActive(false);
  t.run.TapWindow(400, 300);
  EXPECT_EQ(card.taps, 1);
}

TEST(Input, ATapNeedsDownAndUpOnTheSameObject) {
  Table t;
  Tappable& a = t.Make("a", {-2, 0, 0}, 1, 1);
  Tappable& b = t.Make("b", {2, 0, 0}, 1, 1);
  // Window pixels: world x -2 is at 200, x 2 at 600, y 0 at 300.
  t.run.Drag(200, 300, 600, 300);
  // The object pressed first also gets the release, even though the pointer ended over the other
  // one. It gets no tap, and the other object hears nothing of the drag.
  EXPECT_EQ(a.downs, 1);
  EXPECT_EQ(a.ups, 1);
  EXPECT_EQ(a.taps, 0);
  EXPECT_EQ(b.downs + b.taps, 0);
  t.run.TapWindow(600, 300);
  EXPECT_EQ(b.taps, 1);
}

TEST(Input, KeysAndTextGoToTheFrameAndTheFocus) {
  Table t;
  // Takes the focus when tapped and stores what it is sent without editing it. That is why
  // Backspace later leaves "Ann" unchanged and shows up in the key list.
  struct Field : Component {
    std::string text;
    std::vector<Key> keys;
    bool lost = false;
    bool backSeen = false;
    bool HandlesTouches() const override { return true; }
    void OnTouch(const Touch&) override { GetWorld().GetInput().SetFocus(this); }
    void OnTextInput(std::string_view s) override { text += s; }
    void OnKey(Key k) override { keys.push_back(k); }
    void OnFocusLost() override { lost = true; }
    // The key state lasts for one frame, so it is sampled on each update and remembered.
    void Update() override { backSeen = backSeen || GetWorld().GetInput().GetKeyDown(BACK_KEY); }
  };
  GameObject& o = t.world.CreateObject("name");
  o.SetRect(2, 1);
  o.SetTouchable(true);
  Field& field = o.AddComponent<Field>();
  // Nothing has the focus yet, so this text must not turn up in the field later.
  t.run.Type("ignored");
  t.run.TapAt({0, 0, 0});
  t.run.Type("Ann");
  t.run.PressKey(Key::Backspace);
  EXPECT_EQ(field.text, "Ann");
  EXPECT_EQ(field.keys, (std::vector<Key>{Key::Backspace}));
  EXPECT_FALSE(field.backSeen);
  // Escape also counts as the back key, which the field sees by polling.
  t.run.PressKey(Key::Escape);
  EXPECT_TRUE(field.backSeen);
  t.run.Step();
  EXPECT_FALSE(t.world.GetInput().GetKeyDown(Key::Escape));  // only in the frame it went down
  // The point is inside the view, which ends at (4, 3), but outside the field, which ends at (1,
  // 0.5).
  t.run.TapAt({3.5f, 2.5f, 0});                              // elsewhere: the focus goes
  EXPECT_TRUE(field.lost);
  EXPECT_EQ(t.world.GetInput().Focus(), nullptr);
}

TEST(Input, CameraConvertsBetweenScreenViewAndWorld) {
  Table t;
  Camera* cam = t.world.MainCamera();
  ASSERT_NE(cam, nullptr);
  // Moving the camera off the origin shows that its position takes part in the conversions.
  cam->Object().SetLocalPosition({10, 20, -10});
  EXPECT_FLOAT_EQ(cam->Aspect(), 800.0f / 600.0f);
  // The upper right corner of the view lies 4 units right and 3 units up from the camera, at (14,
  // 23).
  const Vec3 corner = cam->ViewportToWorldPoint({1, 1, 0});
  EXPECT_FLOAT_EQ(corner.x, 14);
  EXPECT_FLOAT_EQ(corner.y, 23);
  const Vec3 screen = cam->WorldToScreenPoint({10, 20, 0});
  EXPECT_FLOAT_EQ(screen.x, 400);
  EXPECT_FLOAT_EQ(screen.y, 300);
  // Converting the screen point back must return the world point it came from.
  const Vec3 back = cam->ScreenToWorldPoint(screen);
  EXPECT_FLOAT_EQ(back.x, 10);
  EXPECT_FLOAT_EQ(back.y, 20);
}

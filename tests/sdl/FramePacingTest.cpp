#include <gtest/gtest.h>

#include "runtime/World.h"
#include "runtime/sdl/SdlApp.h"

using namespace runtime;

namespace {
// Keeps the loop drawing, as a moving card does, and ends the run after a while of real time.
class KeepsMoving : public Component {
 public:
  double seconds = 0.5;
  int updates = 0;

 protected:
  void Update() override {
    ++updates;
    GetWorld().RequestFrames();
    if (GetWorld().Time().realTime >= seconds) GetWorld().Quit();
  }
};
}  // namespace

// SDL's software renderer says it waits for vsync but presents at once; the window's loop must
// keep to the display's rate anyway.
TEST(FramePacing, TheSoftwareRendererIsHeldToTheDisplayRate) {
  World world;
  auto& mover = world.CreateObject("mover").AddComponent<KeepsMoving>();
  SdlApp app(world);
  SdlAppOptions options;
  options.videoDriver = "offscreen";
  options.renderer = "software";
  options.sound = false;
  options.width = 320;
  options.height = 240;
  std::string error;
  ASSERT_TRUE(app.Open(options, error)) << error;
  world.RequestFrames();
  EXPECT_EQ(app.Run(), 0);
  // 0.5 s at 60 frames a second, with room for the first frames; unpaced it is thousands.
  EXPECT_GT(mover.updates, 5);
  EXPECT_LE(app.FramesDrawn(), 40u);
}

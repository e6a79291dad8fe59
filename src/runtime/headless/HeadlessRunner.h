#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <string>

#include "runtime/World.h"
#include "runtime/script/ScriptRunner.h"

namespace runtime {

// Runs a world without a window: frames of a fixed length, and touches and keys as a player would
// give them. Tests and tools use it to play any screen.
class HeadlessRunner : private ScriptHost {
 public:
  explicit HeadlessRunner(World& world, float frameSeconds = 1.0f / 60.0f) : world_(world), frame_(frameSeconds) {}

  void Step(int frames = 1);
  // Frames until at least this much real (and, at scale 1, game) time has passed.
  void RunFor(float seconds);
  // Frames until the condition holds; false when it did not within maxSeconds.
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);

  // A tap at a window pixel (origin top left): down in one frame, up in the next.
  void TapWindow(float x, float y);
  // A tap at a point of a layer: world units through the main camera, or overlay units.
  void TapAt(Vec3 point, Layer layer = Layer::World);
  // A tap on the middle of an object's rectangle (or its position without one).
  void TapObject(const GameObject& object);
  void Drag(float x1, float y1, float x2, float y2, int steps = 5);
  void PressKey(Key key);
  void Type(const std::string& text);

  // Runs script steps as the window's --script does; 0 when every step ran. Frames of a script are
  // 1/60 s long whatever this runner's own frame is.
  int RunScript(std::istream& steps);
  // Takes the screenshots of scripts (a window-less run has none unless a test draws one).
  std::function<bool(const std::filesystem::path&, std::string& error)> screenshot;

  float FrameSeconds() const { return frame_; }
  // The window pixel of a point of a layer, for touches a test drives itself.
  Vec2 ToWindow(Vec3 point, Layer layer) const;

 private:
  void RunFrame(double seconds, bool realTime) override;
  bool Screenshot(const std::filesystem::path& file, std::string& error) override;
  void ScriptEnded() override {}

  World& world_;
  float frame_;
};

}  // namespace runtime

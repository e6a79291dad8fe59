/*
 * Plays a world by calling its Frame with a fixed length, with no window or clock of its own.
 * Input goes to the world first and frames follow, so that the world can react to it; taps and
 * drags get Step as the callback that runs their frames. Each loop here also ends when the world
 * asks to quit.
 */
#include "runtime/headless/HeadlessRunner.h"

#include <chrono>
#include <thread>

#include "runtime/script/Gestures.h"

namespace runtime {

void HeadlessRunner::Step(int frames) {
  for (int i = 0; i < frames && !world_.QuitRequested(); ++i) world_.Frame(frame_);
}

void HeadlessRunner::RunFor(float seconds) {
  // The small margin keeps rounding in the summed frame times from costing an extra frame.
  const double end = world_.Time().realTime + seconds - 1e-6;
  while (world_.Time().realTime < end && !world_.QuitRequested()) world_.Frame(frame_);
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
  const double end = world_.Time().realTime + maxSeconds;
  // The condition is tested before the first frame, so one that already holds runs none, and again
  // after the last frame before giving up.
  while (!condition()) {
    if (world_.Time().realTime >= end || world_.QuitRequested()) return false;
    world_.Frame(frame_);
  }
  return true;
}

void HeadlessRunner::TapWindow(float x, float y) {
  TapGesture(world_, {x, y}, [this] { Step(); });
}

Vec2 HeadlessRunner::ToWindow(Vec3 point, Layer layer) const { return world_.LayerToWindow(point, layer); }

void HeadlessRunner::TapAt(Vec3 point, Layer layer) {
  const Vec2 w = ToWindow(point, layer);
  TapWindow(w.x, w.y);
}

void HeadlessRunner::TapObject(const GameObject& object) {
  const Vec2 w = world_.WindowPointOf(object);
  TapWindow(w.x, w.y);
}

void HeadlessRunner::Drag(float x1, float y1, float x2, float y2, int steps) {
  DragGesture(world_, {x1, y1}, {x2, y2}, steps, [this] { Step(); });
}

void HeadlessRunner::PressKey(Key key) {
  world_.GetInput().KeyDown(key);
  Step();
}

void HeadlessRunner::Type(const std::string& text) {
  world_.GetInput().TextInput(text);
  Step();
}

int HeadlessRunner::RunScript(std::istream& steps) {
  ScriptRunner runner(world_, *this, steps);
  runner.RunAll();
  return runner.ExitStatus();
}

void HeadlessRunner::RunFrame(double seconds, bool realTime) {
  // Sleeping only sets the pace; the world still advances by exactly the given seconds.
  if (realTime) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  world_.Frame(seconds);
}

bool HeadlessRunner::Screenshot(const std::filesystem::path& file, std::string& error) {
  if (screenshot) return screenshot(file, error);
  error = "no screenshot without a window: " + file.string();
  return false;
}

}  // namespace runtime

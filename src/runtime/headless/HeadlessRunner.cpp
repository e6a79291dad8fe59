#include "runtime/headless/HeadlessRunner.h"

namespace runtime {

void HeadlessRunner::Step(int frames) {
  for (int i = 0; i < frames && !world_.QuitRequested(); ++i) world_.Frame(frame_);
}

void HeadlessRunner::RunFor(float seconds) {
  const double end = world_.Time().realTime + seconds - 1e-6;
  while (world_.Time().realTime < end && !world_.QuitRequested()) world_.Frame(frame_);
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
  const double end = world_.Time().realTime + maxSeconds;
  while (!condition()) {
    if (world_.Time().realTime >= end || world_.QuitRequested()) return false;
    world_.Frame(frame_);
  }
  return true;
}

void HeadlessRunner::TapWindow(float x, float y) {
  world_.GetInput().PointerDown(x, y);
  Step();
  world_.GetInput().PointerUp(x, y);
  Step();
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
  world_.GetInput().PointerDown(x1, y1);
  Step();
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    world_.GetInput().PointerMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    Step();
  }
  world_.GetInput().PointerUp(x2, y2);
  Step();
}

void HeadlessRunner::PressKey(Key key) {
  world_.GetInput().KeyDown(key);
  Step();
}

void HeadlessRunner::Type(const std::string& text) {
  world_.GetInput().TextInput(text);
  Step();
}

}  // namespace runtime

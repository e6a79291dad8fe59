/*
 * Plays taps, holds and drags as pointer events on the world's Input, running a frame after each
 * press, drag move and release so that the game can react to one before the next comes.
 */
#include "runtime/script/Gestures.h"

#include "runtime/World.h"

namespace runtime {

void TapGesture(World& world, Vec2 at, const std::function<void()>& frame) { HoldGesture(world, at, 1, frame); }

void HoldGesture(World& world, Vec2 at, int frames, const std::function<void()>& frame) {
  Input& input = world.GetInput();
  input.PointerMove(at.x, at.y);
  input.PointerDown(at.x, at.y);
  for (int i = 0; i < frames; ++i) frame();
  input.PointerUp(at.x, at.y);
  frame();
}

void DragGesture(World& world, Vec2 from, Vec2 to, int steps, const std::function<void()>& frame) {
  Input& input = world.GetInput();
  input.PointerDown(from.x, from.y);
  frame();
  for (int i = 1; i <= steps; ++i) {
    // With 10 steps t runs 0.1, 0.2 and so on to 1, so the last move ends at the target.
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    input.PointerMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    frame();
  }
  input.PointerUp(to.x, to.y);
  frame();
}

}  // namespace runtime

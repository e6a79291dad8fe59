#pragma once

#include <functional>

#include "runtime/Math.h"

namespace runtime {

class World;

// Touches as a player gives them, in window pixels from the top left, with a frame after each part
// (frame runs one). The script runner and the headless runner both touch the game this way.
void TapGesture(World& world, Vec2 at, const std::function<void()>& frame);
// Pressed, kept down for `frames` frames without moving, released.
void HoldGesture(World& world, Vec2 at, int frames, const std::function<void()>& frame);
void DragGesture(World& world, Vec2 from, Vec2 to, int steps, const std::function<void()>& frame);

}  // namespace runtime

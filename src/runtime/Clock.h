#pragma once

#include <cstdint>

namespace runtime {

// The frame clock, read once at the start of each frame. Game time follows the time scale and stops
// while it is 0 (pauses, ads); real time keeps running for the interface.
struct Clock {
  // A long stall (a debugger, the app in the background) advances game time by at most this much.
  static constexpr float MAX_DELTA = 1.0f / 3.0f;

  double time = 0;          // scaled game seconds at the start of this frame
  float deltaTime = 0;      // scaled seconds since the previous frame
  float timeScale = 1;
  double realTime = 0;      // real seconds since the start
  float realDeltaTime = 0;  // real seconds since the previous frame
  int64_t frameCount = 0;

  // idleSeconds of realSeconds were an intended sleep and count in full.
  void Advance(double realSeconds, double idleSeconds = 0) {
    if (realSeconds < 0) realSeconds = 0;
    realDeltaTime = static_cast<float>(realSeconds);
    realTime += realSeconds;
    const float cap = MAX_DELTA + static_cast<float>(idleSeconds > 0 ? idleSeconds : 0);
    const float step = realDeltaTime < cap ? realDeltaTime : cap;
    deltaTime = step * (timeScale > 0 ? timeScale : 0);
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace runtime

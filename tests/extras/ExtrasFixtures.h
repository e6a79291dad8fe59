#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <type_traits>

#include "../runtime/RuntimeFixtures.h"
#include "extras/NewAppInformer.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "util/WallClock.h"

// The TZ environment set while it lives; the previous value afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// The wall clock stands where the test puts it (in universal time) while it lives.
class TestClock {
 public:
  using Instant = std::chrono::system_clock::time_point;

  TestClock() : TestClock(At(2026, 3, 10, 12)) {}
  explicit TestClock(Instant start) { Set(start); }
  ~TestClock() { xol::core::SetWallClockForTests(std::nullopt); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  static Instant At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} + seconds{second};
  }
  void Set(Instant now) {
    now_ = now;
    xol::core::SetWallClockForTests(now);
  }
  void Advance(std::chrono::system_clock::duration by) { Set(now_ + by); }
  Instant Now() const { return now_; }

 private:
  Instant now_;
};

inline size_t CountLogged(const std::vector<runtime::LogEntry>& entries, runtime::LogLevel level) {
  size_t n = 0;
  for (const auto& e : entries) n += e.level == level;
  return n;
}

inline bool WasLogged(const std::vector<runtime::LogEntry>& entries, const std::string& text) {
  for (const auto& e : entries)
    if (e.text == text) return true;
  return false;
}

// A screen of the game on the headless backend: a fixed time zone, a clock the test moves, a fresh
// preference store and the log in memory.
struct ExtrasScreen {
  LogCapture log;
  TimeZone zone;
  TestClock clock;
  FreshStore prefs;
  NoticeCheck noticeCheck;
  runtime::World world;
  runtime::HeadlessRunner run{world};

  explicit ExtrasScreen(const char* timeZone = "UTC0") : zone(timeZone) {}

  // A new element carrying one component of type T (handed the store or the notice check when it
  // asks for one), set up
  // by `setup` before it wakes, as a screen's layout does.
  template <typename T, typename F>
  T& Create(F&& setup, const std::string& name = "element") {
    T* made = nullptr;
    world.Build([&] {
      runtime::GameObject& object = world.CreateObject(name);
      if constexpr (std::is_constructible_v<T, runtime::PreferenceStore&>)
        made = &object.AddComponent<T>(prefs.store);
      else if constexpr (std::is_constructible_v<T, NoticeCheck&>)
        made = &object.AddComponent<T>(noticeCheck);
      else
        made = &object.AddComponent<T>();
      setup(*made);
    });
    return *made;
  }
};

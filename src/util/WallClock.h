#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace xol::core {

// Times stored by the game are counts of 100-nanosecond ticks since 0001-01-01T00:00, either in
// universal time or in the device's local time (then the count is of the local calendar and clock).
inline constexpr int64_t TICKS_PER_SECOND = 10'000'000;
inline constexpr int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
// 9999-12-31T23:59:59.9999999, the last tick a stored time may hold.
inline constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;

// A calendar date and clock time, years 1 to 9999.
struct CivilTime {
  int year = 1;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  bool operator==(const CivilTime&) const = default;
};

// One reading of the wall clock in one reckoning (universal or local).
struct WallTime {
  int64_t ticks = 0;
  CivilTime civil;

  // 1..366
  int DayOfYear() const;
};

// The instant the wall clock reads: the system clock, or the one set for tests.
std::chrono::system_clock::time_point WallClockNow();
WallTime UtcNow();
// By the TZ environment (read again at each call) and the system's zone data.
WallTime LocalNow();

// Every later reading gives this instant until it is set again; nullopt returns to the system clock.
void SetWallClockForTests(std::optional<std::chrono::system_clock::time_point> now);

// None for a date that does not exist or lies outside years 1 to 9999.
std::optional<int64_t> TicksFromCivil(const CivilTime& time);
// None outside 0..MAX_TICKS.
std::optional<WallTime> WallTimeFromTicks(int64_t ticks);
int DayOfYear(int year, int month, int day);
// Complete 24-hour periods from one time to a later one; negative (towards zero) when it is earlier.
int64_t WholeDaysBetween(int64_t fromTicks, int64_t toTicks);

}  // namespace xol::core

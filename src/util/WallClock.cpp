/*
 * Converts between instants, calendar dates and 100-nanosecond ticks. A clock reading is split
 * into whole seconds and leftover ticks; the C library turns the seconds into universal or local
 * fields, and those fields plus the leftover give the tick count. Both readings start from the
 * same replaceable instant, so a test can fix the time for both.
 */
#include "util/WallClock.h"

#include <time.h>

#include <ctime>

namespace xol::core {

using namespace std::chrono;

namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t DAYS_TO_UNIX_EPOCH = 719'162;

std::optional<system_clock::time_point>& TestNow() {
  static std::optional<system_clock::time_point> now;
  return now;
}

// The instant split into whole seconds since 1970 and the ticks within that second.
void Split(system_clock::time_point instant, int64_t& seconds, int64_t& fraction) {
  const auto since = duration_cast<duration<int64_t, std::ratio<1, TICKS_PER_SECOND>>>(instant.time_since_epoch());
  // Rounding down keeps the fraction from going negative before 1970: half a second before it
  // gives seconds -1 and fraction 5,000,000.
  const auto whole = floor<std::chrono::seconds>(since);
  seconds = whole.count();
  fraction = (since - whole).count();
}

CivilTime FromTm(const std::tm& tm) {
  // tm counts years from 1900 and months from 0. A leap second of 60 is held at 59, because
  // TicksFromCivil refuses 60.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

WallTime Reading(const CivilTime& civil, int64_t fraction) {
  const std::optional<int64_t> ticks = TicksFromCivil(civil);
  // Fields that TicksFromCivil refuses give 0 ticks, without the fraction.
  return {ticks ? *ticks + fraction : 0, civil};
}
}  // namespace

int WallTime::DayOfYear() const { return xol::core::DayOfYear(civil.year, civil.month, civil.day); }

system_clock::time_point WallClockNow() { return TestNow() ? *TestNow() : system_clock::now(); }

void SetWallClockForTests(std::optional<system_clock::time_point> now) { TestNow() = now; }

WallTime UtcNow() {
  int64_t seconds = 0, fraction = 0;
  Split(WallClockNow(), seconds, fraction);
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return Reading(FromTm(tm), fraction);
}

WallTime LocalNow() {
  int64_t seconds = 0, fraction = 0;
  Split(WallClockNow(), seconds, fraction);
  const time_t t = static_cast<time_t>(seconds);
  tzset();  // a changed TZ takes effect
  std::tm tm{};
  localtime_r(&t, &tm);
  return Reading(FromTm(tm), fraction);
}

std::optional<int64_t> TicksFromCivil(const CivilTime& c) {
  if (c.year < 1 || c.year > 9999 || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 ||
      c.second > 59)
    return std::nullopt;
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return std::nullopt;
  const year_month_day date{year{c.year}, month{static_cast<unsigned>(c.month)}, day{static_cast<unsigned>(c.day)}};
  // Catches days that pass the range checks but do not exist, such as 30 February.
  if (!date.ok()) return std::nullopt;
  const int64_t days = sys_days{date}.time_since_epoch().count() + DAYS_TO_UNIX_EPOCH;
  return days * TICKS_PER_DAY + ((c.hour * 60 + c.minute) * 60 + c.second) * TICKS_PER_SECOND;
}

std::optional<WallTime> WallTimeFromTicks(int64_t ticks) {
  if (ticks < 0 || ticks > MAX_TICKS) return std::nullopt;
  const int64_t days = ticks / TICKS_PER_DAY;
  // Ticks below a second are dropped here and live on only in out.ticks; second 3661 of a day
  // becomes 01:01:01.
  const int64_t secondOfDay = (ticks % TICKS_PER_DAY) / TICKS_PER_SECOND;
  const year_month_day date{sys_days{std::chrono::days{days - DAYS_TO_UNIX_EPOCH}}};
  WallTime out;
  out.ticks = ticks;
  out.civil = {static_cast<int>(date.year()),
               static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())),
               static_cast<int>(secondOfDay / 3600),
               static_cast<int>(secondOfDay / 60 % 60),
               static_cast<int>(secondOfDay % 60)};
  return out;
}

int DayOfYear(int y, int m, int d) {
  const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  const year_month_day first{year{y}, January, std::chrono::day{1}};
  // 1 March of a leap year lies 60 days after 1 January and so gives 61.
  return static_cast<int>((sys_days{date} - sys_days{first}).count()) + 1;
}

// 47 hours give 1, and 23 hours backwards give 0.
int64_t WholeDaysBetween(int64_t fromTicks, int64_t toTicks) { return (toTicks - fromTicks) / TICKS_PER_DAY; }

}  // namespace xol::core

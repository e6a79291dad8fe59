/*
 * Decides once, on creation, whether the rate button stays active. StaysVisible settles the
 * installation time first, then counts this start; an exception on the way hides the button.
 */
#include "extras/RateButton.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "extras/StoredTicks.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "util/WallClock.h"

using namespace xol::core;

void RateButton::Awake() {
  bool visible = false;
  try {
    visible = StaysVisible();
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("The rate button's schedule could not be read: ") + e.what());
  }
  if (!visible) Object().SetActive(false);
}

bool RateButton::StaysVisible() {
  runtime::PreferenceStore& prefs = _preferences;
  const WallTime today = UtcNow();
  std::optional<WallTime> installed;
  const std::string stored = prefs.GetString(FIRST_START_KEY, "0");
  if (stored != "0")
    if (const std::optional<int64_t> ticks = ReadStoredTicks(FIRST_START_KEY, stored)) installed = WallTimeFromTicks(*ticks);
  // Never written (or unusable, logged above): this start is the installation.
  if (!installed || installed->ticks == 0) {
    installed = today;
    prefs.SetString(FIRST_START_KEY, TicksText(today.ticks));
    prefs.Flush();
  }
  // By day of the year alone: the year is left out on purpose.
  const int distance = std::abs(today.DayOfYear() - installed->DayOfYear());
  // Installed on day 40, a start on day 43 has distance 3 and passes when daysSinceInstall is 3.
  // Starts beyond the window return before the counter is touched.
  if (distance > daysSinceInstall) return false;
  const int32_t counted = prefs.GetInt(START_COUNTER_KEY, 0);
  // Stays at INT32_MAX, where adding 1 would overflow.
  const int32_t starts = counted < INT32_MAX ? counted + 1 : counted;
  prefs.SetInt(START_COUNTER_KEY, starts);
  prefs.Flush();
  // With minStarts 3, a stored count of 2 becomes 3 and shows the button.
  return starts >= minStarts;
}

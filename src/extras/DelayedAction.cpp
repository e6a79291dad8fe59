/*
 * Compares the current local time with the stored first one and runs the actions once enough whole
 * days lie between. A standard exception, even from an action, is logged and goes no further.
 */
#include "extras/DelayedAction.h"

#include <exception>
#include <optional>

#include "extras/StoredTicks.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "util/WallClock.h"

using namespace xol::core;

void DelayedAction::Awake() {
  const std::string key = Key();
  try {
    runtime::PreferenceStore& prefs = _preferences;
    const int64_t now = LocalNow().ticks;
    const std::string stored = prefs.GetString(key, "");
    const std::optional<int64_t> firstRun = stored.empty() ? std::nullopt : ReadStoredTicks(key, stored);
    if (!firstRun) {
      // The first showing (or an unusable record, logged): only remember it, whatever the delay.
      prefs.SetString(key, TicksText(now));
      prefs.Flush();
      return;
    }
    // A delay of 2.5 first passes at 3 whole days; a delay of 0 passes from the second creation.
    if (static_cast<double>(daysAfterFirstRun) <= static_cast<double>(WholeDaysBetween(*firstRun, now))) RunActions(action);
  } catch (const std::exception& e) {
    runtime::Log::Error("The delayed action " + key + " failed: " + e.what());
  }
}

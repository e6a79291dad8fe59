/*
 * Runs an action list on creation and sets the flag only afterwards, so an exception from the list
 * leaves the flag unset.
 */
#include "extras/FirstTimeRunner.h"

#include <exception>

#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

void FirstTimeRunner::Awake() {
  try {
    runtime::PreferenceStore& prefs = _preferences;
    if (prefs.HasKey(flagName) && !debug) return;
    RunActions(onStart);
    prefs.SetInt(flagName, 1);
    prefs.Flush();
  } catch (const std::exception& e) {
    runtime::Log::Error("First run of " + flagName + " failed: " + e.what());
  }
}

#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/Component.h"

namespace runtime {
class PreferenceStore;
}

// The menu's rate button: visible only within daysSinceInstall days of the installation and from
// the minStarts-th start counted in that window on. It sits on the button's own object.
class RateButton : public runtime::Component {
 public:
  explicit RateButton(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  // Installation time, universal ticks as decimal text; written once.
  static constexpr std::string_view FIRST_START_KEY = "tavik.first_start";
  // Starts counted inside the window.
  static constexpr std::string_view START_COUNTER_KEY = "tavik.start_counter";

  int32_t daysSinceInstall = 0;
  int32_t minStarts = 0;

 protected:
  void Awake() override;

 private:
  bool StaysVisible();

  runtime::PreferenceStore& _preferences;
};

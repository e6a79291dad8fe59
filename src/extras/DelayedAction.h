#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extras/ActionList.h"
#include "runtime/Component.h"

namespace runtime {
class PreferenceStore;
}

// Runs action at every creation of its element from daysAfterFirstRun whole days after the first
// one; the first creation only records its local time.
class DelayedAction : public runtime::Component {
 public:
  explicit DelayedAction(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  static constexpr std::string_view KEY_SUFFIX = "firstRun";

  // Names this component's record: the key is this number followed by "firstRun". It must be the
  // same on every run and differ between the DelayedActions of the game, so the layout sets it;
  // the runtime's object numbers follow the order of creation and would move with any layout change.
  int32_t identity = 0;
  float daysAfterFirstRun = 0;
  ActionList action;

  std::string Key() const { return std::to_string(identity) + std::string(KEY_SUFFIX); }

 protected:
  void Awake() override;

 private:
  runtime::PreferenceStore& _preferences;
};

#pragma once

#include <string>

#include "extras/ActionList.h"
#include "runtime/Component.h"

namespace runtime {
class PreferenceStore;
}

// Runs onStart the first time its element is ever created, marking that with the integer 1 under
// the preference key flagName. With debug set it runs at every creation.
class FirstTimeRunner : public runtime::Component {
 public:
  explicit FirstTimeRunner(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  std::string flagName;
  bool debug = false;
  ActionList onStart;

 protected:
  void Awake() override;

 private:
  runtime::PreferenceStore& _preferences;
};

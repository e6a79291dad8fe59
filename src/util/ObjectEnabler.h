#pragma once

#include <string>

#include "runtime/Component.h"

namespace runtime {
class GameObject;
class PreferenceStore;
}

namespace xol::core {

// Shows an object on the first visit of its screen only, counting visits under a preference key.
class ObjectEnabler : public runtime::Component {
 public:
  explicit ObjectEnabler(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  runtime::GameObject* objectToEnable = nullptr;
  std::string propertyName;  // a random key is made when it is blank

 protected:
  void Start() override;

 private:
  runtime::PreferenceStore& _preferences;
};

}  // namespace xol::core

#pragma once

#include <string>

#include "runtime/Component.h"
#include "runtime/Platform.h"

// Beside a text label: gives it its own German or Russian text on such a device, once, when it is
// made. Other languages, and a blank text for the language, keep the label's own text.
class I18Label : public runtime::Component {
 public:
  std::string textGerman;
  std::string textRussian;

  static runtime::Language SystemLanguage();

 protected:
  void Awake() override;
};

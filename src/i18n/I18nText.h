#pragma once

#include "runtime/Component.h"
#include "runtime/Platform.h"

// Beside a text label whose text is a key of the text table: shows the key's text in the device
// language instead. Repeating it is harmless, since a translated text is no key.
class I18nText : public runtime::Component {
 public:
  static runtime::Language SystemLanguage();

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void Translate();
};

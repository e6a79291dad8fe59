/*
 * Chooses between the component's own two texts by device language in Awake and writes the choice
 * to the label beside it, without looking anything up in the text table.
 */
#include "i18n/I18Label.h"

#include "i18n/TextTable.h"
#include "runtime/GameObject.h"
#include "runtime/draw/Drawables.h"

runtime::Language I18Label::SystemLanguage() { return I18n::SystemLanguage(); }

void I18Label::Awake() {
  const std::string* text = nullptr;
  switch (SystemLanguage()) {
    case runtime::Language::Russian:
      text = &textRussian;
      break;
    case runtime::Language::German:
      text = &textGerman;
      break;
    default:
      return;
  }
  if (text->find_first_not_of(" \t\n\r\f\v") == std::string::npos) return;
  if (auto* label = Object().GetComponent<runtime::TextLabel>()) label->SetText(*text);
}

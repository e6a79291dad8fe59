/*
 * Takes the label's current text, trimmed, as a key into the text table and writes the result back
 * into the same label, which is thus both input and output.
 */
#include "i18n/I18nText.h"

#include <string_view>

#include "i18n/TextTable.h"
#include "runtime/GameObject.h"
#include "runtime/draw/Drawables.h"

namespace {
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view SPACE = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(SPACE);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}
}  // namespace

runtime::Language I18nText::SystemLanguage() { return I18n::SystemLanguage(); }

void I18nText::OnEnable() { Translate(); }

void I18nText::Start() { Translate(); }

void I18nText::Translate() {
  // A text that is no key comes back as it was, less its outer white space.
  if (auto* label = Object().GetComponent<runtime::TextLabel>()) label->SetText(I18n::GetI18nString(Trimmed(label->Text())));
}

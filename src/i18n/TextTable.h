#pragma once

#include <map>
#include <string>
#include <string_view>

#include "runtime/Platform.h"

// The built-in texts: for each language that has texts, a map from key to text.
using TextMap = std::map<std::string, std::string, std::less<>>;
using TextTable = std::map<runtime::Language, TextMap>;

// Built on first use and never changed afterwards.
const TextTable& BuiltInTextTable();

class I18n {
 public:
  // The key's text in the device language.
  static std::string GetI18nString(std::string_view key);
  // The key's text in that language's map (English for a language without one), else the English
  // text, else the key itself: a player never sees an internal key where English has a text.
  static std::string GetI18nString(std::string_view key, runtime::Language language);
  // The device language as the platform reports it: the running world's platform, or the
  // environment's when no world exists.
  static runtime::Language SystemLanguage();
};

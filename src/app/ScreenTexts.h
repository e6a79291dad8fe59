#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/Platform.h"

// A caption for the screens: the text table's text for its keys; for the few captions the table
// has no key for (settings, rules, exit, ...) the screens' own texts in the same four languages.
std::string ScreenText(std::string_view key);
std::string ScreenText(std::string_view key, runtime::Language language);
// The keys of the screens' own texts.
std::vector<std::string> ScreenTextKeys();

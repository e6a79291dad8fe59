#pragma once

#include <optional>
#include <string>
#include <string_view>

// The new-version notice of the notice server: one JSON object.
struct DataEntry {
  std::optional<std::string> appleIdentifier;    // App Store id of the app to install on iOS
  std::optional<std::string> androidIdentifier;  // its package identifier on Android
  bool exitApp = false;                          // the dialog stays after the install button

  bool operator==(const DataEntry&) const = default;
};

// Keys match exactly; other keys are ignored; an absent key (or null) keeps the default. None, with
// the reason in error, for text that is not a JSON object or holds a known key of the wrong type.
std::optional<DataEntry> DataEntryFromJson(std::string_view text, std::string& error);

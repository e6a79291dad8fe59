/*
 * Turns the text of a notice into a DataEntry, stopping at the first problem and handing its
 * reason back through error. ReadText serves the two optional texts, while the flag is checked in
 * place.
 */
#include "extras/DataEntry.h"

#include <nlohmann/json.hpp>

namespace {
// False, with error set, when the key holds something other than a text.
bool ReadText(const nlohmann::json& object, const char* key, std::optional<std::string>& out, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" is not a text";
    return false;
  }
  // An empty text is kept as a present but empty value, so a caller has to test for both.
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::optional<DataEntry> DataEntryFromJson(std::string_view text, std::string& error) {
  error.clear();
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // has to be tested before the type.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!json.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  DataEntry entry;
  if (!ReadText(json, "appleIdentifier", entry.appleIdentifier, error) ||
      !ReadText(json, "androidIdentifier", entry.androidIdentifier, error))
    return std::nullopt;
  if (const auto it = json.find("exitApp"); it != json.end() && !it->is_null()) {
    if (!it->is_boolean()) {
      error = "\"exitApp\" is not a boolean";
      return std::nullopt;
    }
    entry.exitApp = it->get<bool>();
  }
  return entry;
}

/*
 * Turns text into a JSON object and back for the statistics records, catching parse failures so
 * that they reach the caller as an error text.
 */
#include "stats/JsonFields.h"

namespace stats_json {

std::optional<nlohmann::json> ParseObject(std::string_view text, std::string& error) {
  error.clear();
  // Checked before parsing, because the parser throws on blank text and that would be reported as
  // an error.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  if (!value.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  return value;
}

std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A null empties the field, while a missing key or another kind of value, such as a number, leaves
// it as it was.
void ReadText(const nlohmann::json& object, const char* key, std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (it->is_string()) field = it->get<std::string>();
  if (it->is_null()) field.clear();
}

}  // namespace stats_json

#pragma once

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Lenient reading of the statistics records' JSON fields.
namespace stats_json {

// The object a text holds: none for an empty or white-space text (error stays empty), or for one
// that is not a JSON object (error says why).
std::optional<nlohmann::json> ParseObject(std::string_view text, std::string& error);

// Writes the text as it is; invalid UTF-8 in a text is replaced rather than failing the whole record.
std::string Dump(const nlohmann::ordered_json& value);

// The field keeps its value unless the key holds an integer that fits.
template <typename Int>
void ReadInt(const nlohmann::json& object, const char* key, Int& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    if (v <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) field = static_cast<Int>(v);
  } else if (it->is_number_integer()) {
    const auto v = it->get<int64_t>();
    if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max()) field = static_cast<Int>(v);
  }
}

void ReadText(const nlohmann::json& object, const char* key, std::string& field);

}  // namespace stats_json

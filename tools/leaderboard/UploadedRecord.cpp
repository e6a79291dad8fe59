/*
 * Turns the body of an upload into a PlayerStats, or into a refusal with one reason. The fields
 * are read in a fixed order, and the first that fails ends the reading and sets the reason. A
 * missing key leaves its target alone, which is how the defaults of PlayerStats survive. The check
 * across the three counters comes last, since it needs them all.
 */
#include "UploadedRecord.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

constexpr int64_t MAX_SCORE_POINTS = int64_t{1} << 53;

// The parser stores whole numbers without a minus sign as unsigned and negative ones as signed, so
// each kind has its own comparison. A value such as 5.0 or "5" is neither and is refused.
bool ReadInteger(const json& object, const char* key, int64_t min, int64_t max, int64_t& out, std::string& reason) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  bool fits = false;
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    const auto v = it->get<int64_t>();
    fits = v >= min && v <= max;
    if (fits) out = v;
  } else if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    // Compared as unsigned before the cast: 18446744073709551615 would become -1 and could pass a
    // range that admits negatives.
    fits = v <= static_cast<uint64_t>(max) && static_cast<int64_t>(v) >= min;
    if (fits) out = static_cast<int64_t>(v);
  }
  if (!fits) reason = std::string(key) + " must be an integer from " + std::to_string(min) + " to " + std::to_string(max);
  return fits;
}

// Starts from the field's own value, so a missing key writes it back unchanged. The caller's min
// and max must fit Field, or the cast would change the number.
template <typename Field>
bool ReadField(const json& object, const char* key, int64_t min, int64_t max, Field& field, std::string& reason) {
  int64_t v = field;
  if (!ReadInteger(object, key, min, max, v, reason)) return false;
  field = static_cast<Field>(v);
  return true;
}

bool ReadText(const json& object, const char* key, std::string& out, std::string& reason) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_string()) {
    reason = std::string(key) + " must be a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<PlayerStats> ParseUploadedRecord(std::string_view body, std::string& reason) {
  // With exceptions turned off, a syntax error gives a discarded value instead.
  const json object = json::parse(body, nullptr, false);
  if (object.is_discarded()) {
    reason = "the body is not JSON";
    return std::nullopt;
  }
  if (!object.is_object()) {
    reason = "the body is not a JSON object";
    return std::nullopt;
  }
  constexpr int64_t INT32_MAX_ = std::numeric_limits<int32_t>::max();
  constexpr int64_t INT64_MIN_ = std::numeric_limits<int64_t>::min();
  constexpr int64_t INT64_MAX_ = std::numeric_limits<int64_t>::max();
  PlayerStats s;
  const bool read = ReadField(object, "scorePoints", 0, MAX_SCORE_POINTS, s.scorePoints, reason) &&
                    ReadText(object, "advId", s.advId, reason) && ReadText(object, "clientId", s.clientId, reason) &&
                    ReadField(object, "clientVersion", std::numeric_limits<int32_t>::min(), INT32_MAX_,
                              s.clientVersion, reason) &&
                    ReadField(object, "gamesStarted", 0, INT32_MAX_, s.gamesStarted, reason) &&
                    ReadField(object, "gamesWon", 0, INT32_MAX_, s.gamesWon, reason) &&
                    ReadField(object, "gamesLost", 0, INT32_MAX_, s.gamesLost, reason) &&
                    ReadField(object, "lastActivityTimestamp", INT64_MIN_, INT64_MAX_, s.lastActivityTimestamp, reason);
  if (!read) return std::nullopt;
  // Added in 64 bits, since 2147483647 + 1 would overflow 32.
  if (int64_t{s.gamesWon} + s.gamesLost > s.gamesStarted) {
    reason = "gamesWon and gamesLost together must not exceed gamesStarted";
    return std::nullopt;
  }
  return s;
}

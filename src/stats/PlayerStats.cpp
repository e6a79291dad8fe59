/*
 * Writes the player's record as JSON and reads it back with the same eight keys, so a key renamed
 * on one side must be renamed on the other.
 */
#include "stats/PlayerStats.h"

#include "stats/JsonFields.h"

std::string ToJson(const PlayerStats& s) {
  // ordered_json keeps insertion order; the plain json type would sort the keys by name.
  nlohmann::ordered_json j;
  j["scorePoints"] = s.scorePoints;
  j["advId"] = s.advId;
  j["clientId"] = s.clientId;
  j["clientVersion"] = s.clientVersion;
  j["gamesStarted"] = s.gamesStarted;
  j["gamesWon"] = s.gamesWon;
  j["gamesLost"] = s.gamesLost;
  j["lastActivityTimestamp"] = s.lastActivityTimestamp;
  return stats_json::Dump(j);
}

std::optional<PlayerStats> PlayerStatsFromJson(std::string_view text, std::string& error) {
  const auto object = stats_json::ParseObject(text, error);
  // The error text tells the two causes of an empty result apart: blank input leaves it empty.
  if (!object) return std::nullopt;
  PlayerStats s;
  stats_json::ReadInt(*object, "scorePoints", s.scorePoints);
  stats_json::ReadText(*object, "advId", s.advId);
  stats_json::ReadText(*object, "clientId", s.clientId);
  stats_json::ReadInt(*object, "clientVersion", s.clientVersion);
  stats_json::ReadInt(*object, "gamesStarted", s.gamesStarted);
  stats_json::ReadInt(*object, "gamesWon", s.gamesWon);
  stats_json::ReadInt(*object, "gamesLost", s.gamesLost);
  stats_json::ReadInt(*object, "lastActivityTimestamp", s.lastActivityTimestamp);
  return s;
}

/*
 * Writes the world-rank answer as JSON and reads it back through the lenient helpers in
 * stats_json, under the same four keys.
 */
#include "stats/LeaderboardStats.h"

#include "stats/JsonFields.h"

std::string ToJson(const LeaderboardStats& s) {
  nlohmann::ordered_json j;
  j["points"] = s.points;
  j["place"] = s.place;
  j["overallPlaces"] = s.overallPlaces;
  j["pointsUntilNextRank"] = s.pointsUntilNextRank;
  return stats_json::Dump(j);
}

std::optional<LeaderboardStats> LeaderboardStatsFromJson(std::string_view text, std::string& error) {
  const auto object = stats_json::ParseObject(text, error);
  if (!object) return std::nullopt;
  // Fields start at 0, so {"place": 3} alone gives place 3 with overallPlaces 0.
  LeaderboardStats s;
  stats_json::ReadInt(*object, "points", s.points);
  stats_json::ReadInt(*object, "place", s.place);
  stats_json::ReadInt(*object, "overallPlaces", s.overallPlaces);
  stats_json::ReadInt(*object, "pointsUntilNextRank", s.pointsUntilNextRank);
  return s;
}

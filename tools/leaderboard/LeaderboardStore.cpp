#include "LeaderboardStore.h"

#include <limits>

namespace {

int32_t ClampToInt32(int64_t v) {
  return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

}  // namespace

LeaderboardStats RankAnswer(int64_t points, int64_t total, int64_t above, std::optional<int64_t> lowestAbove) {
  LeaderboardStats rank;
  rank.points = points;
  rank.overallPlaces = ClampToInt32(total);
  rank.place = ClampToInt32(above + 1);
  if (lowestAbove) {
    // Passing the next record above takes one point more than it has; it has more than points,
    // so the difference is positive and fits when taken unsigned.
    const auto gap = static_cast<uint64_t>(*lowestAbove) - static_cast<uint64_t>(points);
    const auto max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    rank.pointsUntilNextRank = gap >= max ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(gap + 1);
  }
  return rank;
}

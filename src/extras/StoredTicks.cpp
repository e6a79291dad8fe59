/*
 * Converts tick counts to decimal text and back, checking form and range on reading.
 */
#include "extras/StoredTicks.h"

#include <charconv>

#include "runtime/Log.h"
#include "util/WallClock.h"

std::optional<int64_t> ReadStoredTicks(std::string_view key, std::string_view text) {
  int64_t ticks = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // Parsing stops at the first character that is no digit, so the end test refuses "12x"; a number
  // too large for int64_t sets error.
  if (error != std::errc{} || end != text.data() + text.size() || ticks < 0 || ticks > xol::core::MAX_TICKS) {
    runtime::Log::Error("The time stored under " + std::string(key) + " is unreadable: \"" +
                        std::string(text.substr(0, 40)) + "\"");
    return std::nullopt;
  }
  return ticks;
}

std::string TicksText(int64_t ticks) { return std::to_string(ticks); }

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A tick count as the extras store it: decimal text. None, with one log line naming the key, for
// text that is not a count of a representable time (the game only writes such counts).
std::optional<int64_t> ReadStoredTicks(std::string_view key, std::string_view text);
std::string TicksText(int64_t ticks);

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "stats/PlayerStats.h"

// Reads an uploaded record strictly, unlike the game's own lenient reader: a record that a game
// could not have sent must not reach the board, where it would replace a player's true one.
// Every number must be a JSON integer within its field's range (the score up to 2^53, which both
// engines keep exactly; the counters 32-bit and not negative; the version 32-bit), the texts
// strings, and won and lost games together no more than the games played. Missing keys keep their
// defaults and unknown keys are ignored, as the game's reader does. On refusal, reason says why.
std::optional<PlayerStats> ParseUploadedRecord(std::string_view body, std::string& reason);

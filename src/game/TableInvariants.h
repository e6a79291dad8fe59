#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameState.h"

// Checks what must hold of every table the rules can reach. Returns a description of the first
// violation, or none. previousScores, when given, are the scores before the last change.
std::optional<std::string> CheckTableInvariants(const GameState& state,
                                                const std::vector<int32_t>* previousScores = nullptr);

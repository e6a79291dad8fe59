#pragma once

#include <string>

#include "GameState.h"

// The state as one line of JSON, keys in a fixed order, for traces, tools and failure messages.
std::string ToJson(const Card* card);
std::string ToJson(const CardList& cards);
std::string ToJson(const PlayerState& player);
std::string ToJson(const GameState& state);

// The shortest decimal text that reads back as the same 32-bit float.
std::string FloatToShortestText(float value);
// A JSON string literal (quotes included); UTF-8 passes through, control characters are escaped.
std::string JsonQuote(const std::string& text);

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The standard alphabet with "=" padding and no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);

// Accepts only what Base64Encode can produce: anything else (a length that is not a multiple
// of four, a character outside the alphabet, whitespace, misplaced padding, non-zero pad bits)
// gives nullopt, so that one text always stands for one byte sequence.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace runtime

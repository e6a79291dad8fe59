#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The little UTF-8 the format needs: names and strings are UTF-8, a Char is one UTF-8 sequence.
namespace nrbf::utf8 {

// Bytes of the sequence that starts with lead, or 0 when no sequence starts with it.
int SequenceLength(uint8_t lead);
// The code point of one whole sequence, or -1 when it is malformed (overlong, surrogate, too large).
int32_t Decode(std::string_view sequence);
bool IsValid(std::string_view text);
void Append(std::string& out, char32_t codePoint);

}  // namespace nrbf::utf8

/*
 * Holds the encoder and decoder to being inverses, on fixed vectors, all byte values and random
 * data, and lists texts the decoder must refuse with nullopt rather than repair.
 */
#include "runtime/Base64.h"

#include <gtest/gtest.h>

#include <random>

using namespace runtime;

namespace {
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
}  // namespace

TEST(Base64, MatchesTheTestVectorsBothWays) {
  const struct {
    const char* bytes;
    const char* text;
  } vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(Base64Encode(Bytes(v.bytes)), v.text);
    EXPECT_EQ(Base64Decode(v.text), Bytes(v.bytes)) << v.text;
  }
}

TEST(Base64, UsesTheWholeAlphabet) {
  std::vector<uint8_t> all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
  const std::string text = Base64Encode(all);
  EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
  // 256 bytes are 85 groups of three and one byte over. That last byte, 255, splits into 63 and
  // 48, which are '/' and 'w', followed by two pads.
  EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
  EXPECT_EQ(Base64Decode(text), all);
}

TEST(Base64, RandomBytesRoundTrip) {
  std::mt19937 random(20240501);
  // The sizes pass through all three remainders by three, so no, one and two pads all occur. Four
  // bytes, for example, need (4 + 2) / 3 * 4 = 8 characters.
  for (size_t size = 0; size < 200; ++size) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const std::string text = Base64Encode(bytes);
    ASSERT_EQ(text.size(), (size + 2) / 3 * 4);
    ASSERT_EQ(Base64Decode(text), bytes) << text;
  }
}

// The NUL row gives its length explicitly, since a plain C string would stop at the NUL and be
// refused for its length instead. In the pad bit rows, 'h' is 33, or 100001: dropping its low four
// bits would make "Zh==" a second spelling of "Zg==".
TEST(Base64, RejectsWhatTheEncoderNeverWrites) {
  const struct {
    const char* why;
    std::string text;
  } rejected[] = {
      {"length not a multiple of four", "Zg="},
      {"length not a multiple of four", "Zm9vY"},
      {"padding missing", "Zg"},
      {"character outside the alphabet", "Zm9-"},
      {"URL-safe alphabet", "_-8="},
      {"NUL byte", std::string("Zm9\0", 4)},
      {"byte above 127", "Zm9\xC3"},
      {"line break", "Zm9v\nYmFy"},
      {"trailing line break", "Zm9vYmFy\r\n"},
      {"space", "Zm9v YmE"},
      {"padding in the middle", "Zg==Zm9v"},
      {"padding in a full group", "Z=9v"},
      {"three pad characters", "Z==="},
      {"only padding", "===="},
      {"pad character before a letter", "Zg=a"},
      {"non-zero pad bits, one byte", "Zh=="},
      {"non-zero pad bits, two bytes", "Zm9="},
  };
  for (const auto& r : rejected) EXPECT_EQ(Base64Decode(r.text), std::nullopt) << r.why << ": " << r.text;
}

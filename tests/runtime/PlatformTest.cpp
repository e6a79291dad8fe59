/*
 * Checks what the game learns from the machine it runs on and what it hands back to it: the device
 * language, an identifier derived from the machine id, and the addresses it agrees to open. The
 * tests pass in their own values or set the fields of a Platform, so the results do not hang on
 * the computer running them. HmacSha256 is checked on its own against known digests.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RuntimeFixtures.h"
#include "runtime/Platform.h"

using namespace runtime;

TEST(Platform, DeviceLanguageFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  // The first variable that is set and not empty decides, in the order of the fields: the second
  // row gives French although the others name Russian and German, and the third skips the empty
  // text and gives Russian. C, POSIX or nothing at all means English, while a language the game
  // does not know gives Unknown.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", Language::German},
      {"fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", Language::French},
      {"", "ru_RU.UTF-8", "de_DE.UTF-8", Language::Russian},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, nullptr, "POSIX", Language::English},
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "xx_YY", Language::Unknown},
      {nullptr, nullptr, "sr_RS@latin", Language::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFromEnvironment(c.lcAll, c.lcMessages, c.lang), c.expected) << c.lang;

  Platform p;
  // The override is a bare code without a region, and it decides whatever the environment says.
  p.languageOverride = "ru";
  EXPECT_EQ(p.DeviceLanguage(), Language::Russian);
  EXPECT_EQ(LanguageName(Language::Russian), "Russian");
}

TEST(Platform, TheDeviceIdentifierIsDerivedPerGame) {
  const std::string machine = "0123456789abcdef0123456789abcdef";
  const std::string a = DeriveDeviceIdentifier(machine, "xol.cardgame");
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, machine);
  // A line break after the id must not change the result, because the file read below ends in one.
  EXPECT_EQ(DeriveDeviceIdentifier(machine + "\n", "xol.cardgame"), a);
  EXPECT_NE(DeriveDeviceIdentifier(machine, "xol.othergame"), a);
  // The last text has the right length but ends in g, which is no hex digit. A text that is no
  // usable id gives "n/a" instead of an identifier that several machines would share.
  for (const char* bad : {"", "n/a", "0123", "00000000000000000000000000000000", "0123456789abcdef0123456789abcdeg"})
    EXPECT_EQ(DeriveDeviceIdentifier(bad, "xol.cardgame"), "n/a") << bad;

  TempFolder dir;
  Platform p;
  p.machineIdPath = (dir / "missing").string();
  EXPECT_EQ(p.DeviceIdentifier(), "n/a");
  // The temporary stream closes at the end of this statement, so the id is in the file before it
  // is read.
  std::ofstream(dir / "machine-id") << machine << "\n";
  p.machineIdPath = (dir / "machine-id").string();
  // The same Platform failed on the missing file just before, so that failure must not be
  // remembered.
  EXPECT_EQ(p.DeviceIdentifier(), a);
}

// Known answers: RFC 4231's cases (a short key, a key longer than a block) and messages that
// cross the block boundary, so the padding and the length field are checked too.
TEST(Platform, HmacSha256GivesTheKnownDigests) {
  auto hex = [](const std::array<unsigned char, 32>& digest) {
    std::string out;
    for (unsigned char b : digest) {
      static const char* const HEX = "0123456789abcdef";
      // High half first: the byte 0xb0 becomes "b0".
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
    return out;
  };
  struct Case {
    std::string key, message, digest;
  };
  // SHA-256 works in blocks of 64 bytes, so the key of 131 bytes has to be hashed first, and the
  // message of 1000 bytes runs over more than 15 blocks.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      {"k", std::string(1000, 'a'), "0e574ea3aace45a0075daca8c1b3c270a2fbad3efbe65e20eace5b31e6c29caf"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(HmacSha256(c.key, c.message)), c.digest) << c.message;
  // The identifier a desktop already sent stays the same.
  EXPECT_EQ(DeriveDeviceIdentifier("0123456789abcdef0123456789abcdef", "xol.cardgame"), "f728d357b3a54d76f44ada7b5fccbb4d");
}

TEST(Platform, OnlyWebAndMailAddressesAreOpened) {
  Platform p;
  std::vector<std::string> opened;
  // Records the address instead of starting a program.
  p.urlOpener = [&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  };
  EXPECT_TRUE(p.OpenURL("https://example.org/privacy"));
  EXPECT_TRUE(p.OpenURL("mailto:team@example.org"));
  // Other schemes, a text that looks like an option, a space, a line break and an address without
  // a host are all refused.
  for (const char* bad : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a b", "https://x\n", "http://"})
    EXPECT_FALSE(p.OpenURL(bad)) << bad;
  // The exact list also shows that no refused address reached the opener.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy", "mailto:team@example.org"}));
}

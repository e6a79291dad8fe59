/*
 * Checks what the runtime takes from the system it runs on: the device language, an identifier for
 * the device, and the opening of addresses. The pure functions are tested with plain arguments,
 * and the platform object with its replaceable fields, such as a path or an opener, so the results
 * do not depend on the machine running the tests.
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
  // The first argument that is set and not empty decides, in the order of the fields. "C", "POSIX"
  // and nothing at all mean English, while a locale that is not recognised gives Unknown and not
  // English.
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
  // The override decides the language whatever the environment of the test process says.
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
  // The file ends with a newline, which must not change the result.
  EXPECT_EQ(DeriveDeviceIdentifier(machine + "\n", "xol.cardgame"), a);
  // The same machine gets another identifier in another game, so the two cannot be matched by
  // comparing them.
  EXPECT_NE(DeriveDeviceIdentifier(machine, "xol.othergame"), a);
  // Input that is not a usable machine id, such as a short one or one with the letter g, gives
  // "n/a" and not a hash of the bad text.
  for (const char* bad : {"", "n/a", "0123", "00000000000000000000000000000000", "0123456789abcdef0123456789abcdeg"})
    EXPECT_EQ(DeriveDeviceIdentifier(bad, "xol.cardgame"), "n/a") << bad;

  TempFolder dir;
  Platform p;
  p.machineIdPath = (dir / "missing").string();
  EXPECT_EQ(p.DeviceIdentifier(), "n/a");
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read.
  std::ofstream(dir / "machine-id") << machine << "\n";
  p.machineIdPath = (dir / "machine-id").string();
  EXPECT_EQ(p.DeviceIdentifier(), a);
}

TEST(Platform, OnlyWebAndMailAddressesAreOpened) {
  Platform p;
  std::vector<std::string> opened;
  // Stands in for the system's opener, so the test launches nothing and can list what would have
  // been opened.
  p.urlOpener = [&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  };
  EXPECT_TRUE(p.OpenURL("https://example.org/privacy"));
  EXPECT_TRUE(p.OpenURL("mailto:team@example.org"));
  // Refused are other schemes, text that looks like a command line option, addresses with a space
  // or newline, and one without a host.
  for (const char* bad : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a b", "https://x\n", "http://"})
    EXPECT_FALSE(p.OpenURL(bad)) << bad;
  // The refused addresses must not have reached the opener either, whatever the return value was.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy", "mailto:team@example.org"}));
}

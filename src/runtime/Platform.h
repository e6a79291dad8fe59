#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

enum class PlatformKind { Desktop, Android, IOS };

// The device languages the platform can report; Unknown for any other.
enum class Language { English, German, French, Russian, Spanish, Italian, Portuguese, Dutch, Polish, Ukrainian,
                      Turkish, Czech, Swedish, Danish, Norwegian, Finnish, Hungarian, Japanese, Chinese, Korean, Unknown };

std::string_view LanguageName(Language language);
// From a locale or language code: "de_DE.UTF-8", "fr", "ru-RU"; Unknown when not listed.
Language LanguageFromCode(std::string_view code);
// The language of the environment: LC_ALL, then LC_MESSAGES, then LANG (the first that is set and
// not empty); English for "C" and "POSIX" and when none is set.
Language LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);

// Facts about the device and the installed game.
class Platform {
 public:
  PlatformKind kind = PlatformKind::Desktop;
  std::string applicationVersion = "0.0.0";
  std::string packageIdentifier = "xol.cardgame";
  // Empty: the environment decides.
  std::string languageOverride;

  Language DeviceLanguage() const;
  // A stable identifier of this device for this game, derived from the machine's identity and the
  // package identifier so that the machine id itself never leaves the device; "n/a" when there is
  // no machine identity.
  std::string DeviceIdentifier() const;

  // Opens a web address with the desktop's handler, never through a shell; only http, https and
  // mailto addresses are opened. False when it was refused or could not start.
  bool OpenURL(std::string_view url);
  // Tests replace the opener; it receives each address that passed the checks.
  std::function<bool(std::string_view)> urlOpener;
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

  // Where the machine identity is read from (a file of 32 hex digits); settable for tests.
  std::string machineIdPath = "/etc/machine-id";

 private:
  std::vector<std::string> openedUrls_;
};

// Milliseconds since this process started, from the kernel's record of its start (0 if unknown).
double MillisecondsSinceProcessStart();

// HMAC-SHA256 of message under key.
std::array<unsigned char, 32> HmacSha256(std::string_view key, std::string_view message);

// The derivation behind DeviceIdentifier: 32 lower-case hex digits, or "n/a" for an unusable id.
std::string DeriveDeviceIdentifier(std::string_view machineId, std::string_view packageIdentifier);

}  // namespace runtime

/*
 * Answers questions about the device and opens addresses in another program. The language comes
 * from an override or the locale variables, the device identifier from a machine id hashed with
 * OpenSSL, and the time since the start from /proc. Addresses are checked before a child process
 * gets them. Failures come back as plain values that callers must expect: Unknown, "n/a", 0 or
 * false.
 */
#include "runtime/Platform.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "runtime/Log.h"

// POSIX leaves it to the program to declare this; the spawned opener inherits the environment
// through it.
extern char** environ;

namespace runtime {

namespace {
struct LanguageCode {
  const char* code;
  Language language;
  const char* name;
};
// Searched from the top in both directions, by code and by language. Codes must be in lower case,
// since LanguageFromCode lowers its input before comparing. Two codes may share a language, as
// "nb" and "no" do.
constexpr LanguageCode LANGUAGES[] = {
    {"en", Language::English, "English"},     {"de", Language::German, "German"},
    {"fr", Language::French, "French"},       {"ru", Language::Russian, "Russian"},
    {"es", Language::Spanish, "Spanish"},     {"it", Language::Italian, "Italian"},
    {"pt", Language::Portuguese, "Portuguese"}, {"nl", Language::Dutch, "Dutch"},
    {"pl", Language::Polish, "Polish"},       {"uk", Language::Ukrainian, "Ukrainian"},
    {"tr", Language::Turkish, "Turkish"},     {"cs", Language::Czech, "Czech"},
    {"sv", Language::Swedish, "Swedish"},     {"da", Language::Danish, "Danish"},
    {"nb", Language::Norwegian, "Norwegian"}, {"no", Language::Norwegian, "Norwegian"},
    {"fi", Language::Finnish, "Finnish"},     {"hu", Language::Hungarian, "Hungarian"},
    {"ja", Language::Japanese, "Japanese"},   {"zh", Language::Chinese, "Chinese"},
    {"ko", Language::Korean, "Korean"},
};

// Started openers are reaped later so that none is left behind as a zombie.
std::vector<pid_t>& Spawned() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapFinished() {
  // With WNOHANG, waitpid gives 0 while the child still runs, and only then is the pid kept. A
  // finished child gives its pid and an error gives -1; both are dropped.
  std::erase_if(Spawned(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool IsOpenableUrl(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://") && !startsWith("mailto:")) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Refuses spaces, control characters and DEL; bytes from 0x80 up, as in UTF-8 text, pass.
    return u <= 0x20 || u == 0x7f;
  });
}
}  // namespace

std::string_view LanguageName(Language language) {
  for (const auto& l : LANGUAGES)
    if (l.language == language) return l.name;
  return "Unknown";
}

Language LanguageFromCode(std::string_view code) {
  std::string lower;
  for (char c : code) {
    // Region, encoding and modifier are cut off: "de_DE.UTF-8" becomes "de".
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& l : LANGUAGES)
    if (lower == l.code) return l.language;
  return Language::Unknown;
}

Language LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
  // The first variable that is set and not empty decides, even when its code is not in the table;
  // the later ones are then not asked and the result is Unknown.
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (!value || !*value) continue;
    const std::string_view v(value);
    // The plain locales, "C.UTF-8" among them, name no language and count as English.
    if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return Language::English;
    return LanguageFromCode(v);
  }
  return Language::English;
}

Language Platform::DeviceLanguage() const {
  // An override with a code outside the table gives Unknown; the environment is not tried.
  if (!languageOverride.empty()) return LanguageFromCode(languageOverride);
  return LanguageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {
// OpenSSL's HMAC, loaded at the first use: the identifier is needed only for the first upload,
// and the library is a large one to map at every start.
using HmacFunction = unsigned char* (*)(const EVP_MD*, const void*, int, const unsigned char*, size_t, unsigned char*,
                                        unsigned int*);
using DigestFunction = const EVP_MD* (*)();
struct Crypto {
  HmacFunction hmac = nullptr;
  DigestFunction sha256 = nullptr;
};

const Crypto& LoadCrypto() {
  // Runs once per process, so a failed load is logged once and not tried again. The library is
  // never closed, which keeps the function pointers valid.
  static const Crypto crypto = [] {
    Crypto c;
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      runtime::Log::Error(std::string("No device identifier: ") + (why ? why : "libcrypto.so.3 cannot be loaded"));
      return c;
    }
    // A missing symbol leaves a null pointer, so callers must test both before use.
    c.hmac = reinterpret_cast<HmacFunction>(dlsym(library, "HMAC"));
    c.sha256 = reinterpret_cast<DigestFunction>(dlsym(library, "EVP_sha256"));
    return c;
  }();
  return crypto;
}
}  // namespace

std::string DeriveDeviceIdentifier(std::string_view machineId, std::string_view packageIdentifier) {
  std::string id;
  for (char c : machineId) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "n/a";
    // Lowered so that the same id in capitals gives the same identifier.
    id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (id.size() != 32 || id.find_first_not_of('0') == std::string::npos) return "n/a";
  // A keyed hash of the game's identifier under the machine id: stable per device and game,
  // and no way back to the machine id.
  const Crypto& crypto = LoadCrypto();
  if (!crypto.hmac || !crypto.sha256) return "n/a";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // The key is the id's 32 characters as text, not the 16 bytes they spell; decoding them first
  // would change every identifier.
  if (!crypto.hmac(crypto.sha256(), id.data(), static_cast<int>(id.size()),
            reinterpret_cast<const unsigned char*>(packageIdentifier.data()), packageIdentifier.size(), digest.data(),
            &length) ||
      length < 16)
    return "n/a";
  static const char* const HEX = "0123456789abcdef";
  std::string out;
  // The first 16 bytes of the digest become 32 hex digits, high half first: 0xa7 gives "a7".
  for (unsigned int i = 0; i < 16; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

double MillisecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold spaces or ')', so the last one is
  // sought.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // The start time is the 22nd field; the text after the name begins with the 3rd.
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return 0;
  timespec now{};
  // The start time counts from boot with time asleep included, so this clock is the one to compare
  // with. At 100 ticks a second, a start at tick 5000 is 50 s; with the clock at 50.25 s the
  // result is 250 ms.
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return (seconds - static_cast<double>(startTicks) / ticks) * 1000.0;
}

std::string Platform::DeviceIdentifier() const {
  std::ifstream file(machineIdPath);
  std::string machineId;
  // Only the first line is used; a missing or empty file gives "n/a".
  if (!file || !std::getline(file, machineId)) return "n/a";
  return DeriveDeviceIdentifier(machineId, packageIdentifier);
}

bool Platform::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    std::string shown(url.substr(0, 200));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';  // one log line, whatever the address holds
    Log::Warning("Refused to open the address \"" + shown + "\"");
    return false;
  }
  // Recorded before the attempt, so addresses that then fail to open are listed too, but refused
  // ones are not.
  openedUrls_.emplace_back(url);
  if (urlOpener) return urlOpener(url);

  ReapFinished();
  // argv wants writable characters ending in a null, which a string_view does not promise, hence
  // the copies. No shell is involved, so the address arrives as one argument whatever signs it
  // holds.
  std::string program = "xdg-open";
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The result is the error number itself, 0 for success.
  const int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (failed != 0) {
    Log::Warning("Could not start xdg-open to open " + address);
    return false;
  }
  Spawned().push_back(pid);
  // Means only that the opener was started; its exit status is never looked at.
  return true;
}

}  // namespace runtime

/*
 * Works out the device's language, a stable identifier for this device and game, and the age of
 * the process, and hands web and mail addresses to the system. Language lookups go through one
 * table, from an override or else from the locale variables. The identifier starts as a line of
 * text in the machine id file, is checked and normalised, and leaves as half of a keyed SHA-256
 * digest; a browser build first creates that file if it is absent. Addresses are checked before
 * anything is recorded or started, and child processes started for them stay in a shared list
 * until a later call collects them.
 */
#include "runtime/Platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "runtime/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <filesystem>

#include "runtime/AtomicFile.h"
#endif

// POSIX leaves this declaration to the program. The opener gets the same environment, through
// which it finds the user's session.
extern char** environ;

namespace runtime {

namespace {
struct LanguageCode {
  const char* code;
  Language language;
  const char* name;
};
// Searched from the top, so the first match wins. Both "nb" and "no" lead to Norwegian, and the
// reverse lookup stops at "nb"; entries sharing a language need the same name.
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

// With WNOHANG, waitpid gives 0 only while the child still runs. A collected child gives its pid
// and an error gives -1; both leave the list, since a collected pid may be reused by the system
// and must not be waited for again.
void ReapFinished() {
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
    return u <= 0x20 || u == 0x7f;
  });
}
}  // namespace

std::string_view LanguageName(Language language) {
  for (const auto& l : LANGUAGES)
    if (l.language == language) return l.name;
  return "Unknown";
}

// Compares only the part before the first separator, in lower case: "pt_BR.UTF-8" becomes "pt" and
// gives Portuguese. An empty or unlisted code gives Unknown.
Language LanguageFromCode(std::string_view code) {
  std::string lower;
  for (char c : code) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& l : LANGUAGES)
    if (lower == l.code) return l.language;
  return Language::Unknown;
}

// The first variable that is set and not empty decides alone, even when its language turns out
// Unknown; later ones are not tried. "C.UTF-8" counts as English like plain "C", and so does
// having none set.
Language LanguageFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (!value || !*value) continue;
    const std::string_view v(value);
    if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return Language::English;
    return LanguageFromCode(v);
  }
  return Language::English;
}

Language Platform::DeviceLanguage() const {
  // An override that is not in the table gives Unknown and does not fall back to the environment.
  if (!languageOverride.empty()) return LanguageFromCode(languageOverride);
  return LanguageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {
// SHA-256 (FIPS 180-4) and HMAC (RFC 2104): the identifier needs only these, and no crypto
// library has to be loaded for them, in a browser or on the desktop.
class Sha256 {
 public:
  // Splitting a message over several calls does not change the digest, because a partial block
  // waits in block_ for the next call. Between calls filled_ stays from 0 to 63.
  void Add(const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      block_[filled_++] = data[i];
      if (filled_ == 64) {
        Compress();
        filled_ = 0;
      }
    }
    bits_ += static_cast<uint64_t>(size) * 8;
  }
  // Pads the message and ends it, so an object serves for one digest only. After a 3-byte message
  // the 0x80 makes filled_ 4, 52 zeros bring it to 56, and the 8 length bytes complete the block,
  // which runs the last Compress. If filled_ is already past 56, the zeros run through a block end
  // and on to 56 in the next.
  std::array<unsigned char, 32> Finish() {
    // Taken before padding, because the Add calls below raise bits_ too.
    const uint64_t bits = bits_;
    const unsigned char one = 0x80, zero = 0;
    Add(&one, 1);
    while (filled_ != 56) Add(&zero, 1);
    std::array<unsigned char, 8> length{};
    for (int i = 0; i < 8; ++i) length[static_cast<size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Add(length.data(), length.size());
    std::array<unsigned char, 32> out{};
    for (size_t i = 0; i < 8; ++i)
      for (size_t b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<unsigned char>(state_[i] >> (24 - 8 * b));
    return out;
  }

 private:
  // n must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for this
  // type.
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress() {
    static constexpr uint32_t K[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    // Bytes are joined by shifts, highest first, so the result is the same on little and big
    // endian machines.
    for (size_t i = 0; i < 16; ++i)
      w[i] = static_cast<uint32_t>(block_[i * 4]) << 24 | static_cast<uint32_t>(block_[i * 4 + 1]) << 16 |
             static_cast<uint32_t>(block_[i * 4 + 2]) << 8 | block_[i * 4 + 3];
    for (size_t i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4], f = state_[5],
             g = state_[6], h = state_[7];
    for (size_t i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    const uint32_t add[8] = {a, b, c, d, e, f, g, h};
    // Added to the old state, not stored over it, so each block's result depends on all the blocks
    // before it.
    for (size_t i = 0; i < 8; ++i) state_[i] += add[i];
  }

  uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  size_t filled_ = 0;
  uint64_t bits_ = 0;
};
}  // namespace

// A key over 64 bytes is replaced by its digest; a shorter one is used as it is, and zeros fill
// the rest. The message is hashed behind one masked copy of the key, then that digest behind the
// other.
std::array<unsigned char, 32> HmacSha256(std::string_view key, std::string_view message) {
  std::array<unsigned char, 64> padded{};
  if (key.size() > padded.size()) {
    Sha256 keyHash;
    keyHash.Add(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    const auto digest = keyHash.Finish();
    std::copy(digest.begin(), digest.end(), padded.begin());
  } else {
    std::copy(key.begin(), key.end(), padded.begin());
  }
  std::array<unsigned char, 64> inner{}, outer{};
  for (size_t i = 0; i < padded.size(); ++i) {
    inner[i] = static_cast<unsigned char>(padded[i] ^ 0x36);
    outer[i] = static_cast<unsigned char>(padded[i] ^ 0x5c);
  }
  Sha256 first;
  first.Add(inner.data(), inner.size());
  first.Add(reinterpret_cast<const unsigned char*>(message.data()), message.size());
  const auto innerDigest = first.Finish();
  Sha256 second;
  second.Add(outer.data(), outer.size());
  second.Add(innerDigest.data(), innerDigest.size());
  return second.Finish();
}

std::string DeriveDeviceIdentifier(std::string_view machineId, std::string_view packageIdentifier) {
  std::string id;
  for (char c : machineId) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "n/a";
    id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Whitespace and letter case no longer matter here, so the same id written differently gives the
  // same result. An id of the wrong length or of zeros alone would not tell devices apart.
  if (id.size() != 32 || id.find_first_not_of('0') == std::string::npos) return "n/a";
  // A keyed hash of the game's identifier under the machine id: stable per device and game,
  // and no way back to the machine id.
  const auto digest = HmacSha256(id, packageIdentifier);
  static const char* const HEX = "0123456789abcdef";
  std::string out;
  // The first 16 of the 32 digest bytes become 32 hex digits, high half first: 0xa7 gives "a7".
  for (size_t i = 0; i < 16; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

// Returns 0 when the start time cannot be read. With 100 ticks a second, a start at tick 100000
// and a clock at 1000.5 seconds give 500 ms.
double MillisecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or ")", so fields are
  // counted from the last one.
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
  // The start ticks count from boot with suspended time included, so the clock must do the same.
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  return (seconds - static_cast<double>(startTicks) / ticks) * 1000.0;
}

std::string Platform::DeviceIdentifier() const {
#ifdef __EMSCRIPTEN__
  // A browser has no machine identity to read: the page makes one of random bytes the first time
  // and keeps it with the preferences.
  if (std::error_code ec; !std::filesystem::exists(machineIdPath, ec)) {
    std::array<unsigned char, 16> bytes{};
    std::string error;
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    if (getentropy(bytes.data(), bytes.size()) == 0) {
      for (unsigned char b : bytes) {
        text += HEX[b >> 4];
        text += HEX[b & 15];
      }
    }
    // On failure only a warning is logged; the read below then finds no file and gives "n/a".
    if (text.empty() || !ReplaceFileAtomically(machineIdPath, text + "\n", error))
      Log::Warning("No identity for this browser: " + (text.empty() ? std::string("no random bytes") : error));
  }
#endif
  std::ifstream file(machineIdPath);
  std::string machineId;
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
  // Recorded once the address is accepted, before the outcome is known, so an address whose opener
  // fails to start is listed too.
  openedUrls_.emplace_back(url);
  if (urlOpener) return urlOpener(url);
#ifdef __EMSCRIPTEN__
  // In a new tab of the browser, which keeps no link back to the game's page.
  const std::string address(url);
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
  return true;
#else

  ReapFinished();
  std::string program = "xdg-open";
  std::string address(url);
  // The address travels as one argument with no shell between, so characters such as "&" need no
  // quoting. Both strings must outlive the spawn call.
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The error comes back as the return value, not through errno. Success means only that the
  // opener started, not that a page was shown.
  const int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (failed != 0) {
    Log::Warning("Could not start xdg-open to open " + address);
    return false;
  }
  Spawned().push_back(pid);
  return true;
#endif
}

}  // namespace runtime

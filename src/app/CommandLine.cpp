/*
 * Turns the program's arguments into a filled CommandLine, or into an error text and no result at
 * the first argument it can't accept. One pass walks the list: switches are dealt with first, then
 * options that consume the following argument as their value. Fields that no argument touches keep
 * the defaults from the struct. Nothing is acted on here, so help and version are merely flags for
 * the caller to look at.
 */
#include "app/CommandLine.h"

#include <cstdlib>

#include "app/ScreenTable.h"

// Written by hand apart from the parser: a new option, a changed default such as 1280x800 or a
// changed platform list has to be edited here as well.
const char* const USAGE =
    "Usage: cardgame [options]\n"
    "  --help               show this text\n"
    "  --version            show the game's version\n"
    "  --video DRIVER       SDL video driver, e.g. offscreen (no display needed) or x11\n"
    "  --renderer NAME      SDL renderer, e.g. software\n"
    "  --prefs-dir DIR      where the game keeps its preferences and saved game\n"
    "  --lang CODE          the device language: de, en, fr, ru, ...\n"
    "  --screen N           open screen N first (0 menu, 1 game, 2 new game, 3 statistics, 4 settings, 5 rules, gallery)\n"
    "  --script FILE        run automation steps from FILE, or from standard input with -\n"
    "  --size WxH           window size in pixels (default 1280x800)\n"
    "  --assets DIR         the game's pictures and fonts (default: beside the program)\n"
    "  --no-sound           play without sound\n"
    "  --leaderboard-url URL  the leaderboard server (default: $CARDGAME_LEADERBOARD_URL, else http://127.0.0.1:8765)\n"
    "  --platform NAME      behave as on android, ios or desktop (default desktop)\n"
    "  --notice-url URL     the new-version notice server (default: none, no check)\n"
    "  --notice-debug       check the notice server's test notice at every start, on any platform\n"
    "  --rating-url URL     the store page the rating prompt opens\n"
    "  --other-game PACKAGE the store package of the promoted game\n"
    "  --no-ads             play without any ads\n"
    "  --remote-config-url URL  the ad configuration: an http(s) address or a file (default: the shipped test network)\n"
    "  --privacy-url URL    the privacy policy the consent dialog links to\n";

namespace {
// Writes w and h only once the whole text has passed, so a rejected size leaves the caller's
// values as they were.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const long width = std::strtol(text.c_str(), &end, 10);
  // The first number must run right up to the x: "12a0x800" stops at the a and is refused.
  if (end != text.c_str() + x) return false;
  const long height = std::strtol(text.c_str() + x + 1, &end, 10);
  // The range check also catches missing numbers, which strtol reads as 0: "1280x" gives height 0
  // and fails the minimum of 320.
  if (*end != '\0' || width < 320 || height < 320 || width > 10000 || height > 10000) return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}
}  // namespace

// When an option is repeated the last one wins, and error is written only on failure. Parsing goes
// on after --help, so a bad option behind it still fails the whole line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    if (a == "--version") {
      cl.version = true;
      continue;
    }
    if (a == "--no-sound") {
      cl.sound = false;
      continue;
    }
    if (a == "--no-ads") {
      cl.ads = false;
      continue;
    }
    if (a == "--notice-debug") {
      cl.noticeDebug = true;
      continue;
    }
    // This list and the assignments below must agree: an option named only here would swallow its
    // value without effect, and one named only below would be reported as unknown.
    const bool takesValue = a == "--video" || a == "--renderer" || a == "--prefs-dir" || a == "--lang" ||
                            a == "--screen" || a == "--script" || a == "--size" || a == "--assets" ||
                            a == "--leaderboard-url" || a == "--platform" || a == "--notice-url" || a == "--rating-url" ||
                            a == "--other-game" || a == "--remote-config-url" || a == "--privacy-url";
    if (!takesValue) {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
    // Refusing an empty value here also matters to --screen, where strtol would read it as screen
    // 0.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = "option " + a + " needs a value";
      return std::nullopt;
    }
    // Steps over the value so that the loop doesn't take it for an option next.
    const std::string& v = args[++i];
    if (a == "--video") cl.video = v;
    if (a == "--renderer") cl.renderer = v;
    if (a == "--prefs-dir") cl.prefsDir = v;
    if (a == "--lang") cl.language = v;
    if (a == "--script") cl.script = v;
    if (a == "--assets") cl.assets = v;
    if (a == "--leaderboard-url") cl.leaderboardUrl = v;
    if (a == "--notice-url") cl.noticeUrl = v;
    if (a == "--rating-url") cl.ratingUrl = v;
    if (a == "--other-game") cl.otherGamePackage = v;
    if (a == "--remote-config-url") cl.remoteConfigUrl = v;
    if (a == "--privacy-url") cl.privacyUrl = v;
    if (a == "--platform") {
      if (v != "android" && v != "ios" && v != "desktop") {
        error = "option --platform takes android, ios or desktop, not '" + v + "'";
        return std::nullopt;
      }
      cl.platform = v;
    }
    if (a == "--size" && !ParseSize(v, cl.width, cl.height)) {
      error = "option --size takes WIDTHxHEIGHT, each from 320 to 10000, not '" + v + "'";
      return std::nullopt;
    }
    if (a == "--screen") {
      if (v == "gallery") {
        cl.screen = screens::GALLERY;
      } else {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        // Trailing characters fail, as in "3a". The range of 0 to 99 only bounds the number;
        // whether such a screen exists isn't checked here.
        if (*end != '\0' || n < 0 || n > 99) {
          error = "option --screen takes a screen number or gallery, not '" + v + "'";
          return std::nullopt;
        }
        cl.screen = static_cast<int>(n);
      }
    }
  }
  return cl;
}

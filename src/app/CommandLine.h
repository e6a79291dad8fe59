#pragma once

#include <optional>
#include <string>
#include <vector>

// What the game was started with.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::string video;       // SDL video driver; "offscreen" needs no display
  std::string renderer;    // "software" avoids the system's OpenGL
  std::string prefsDir;
  std::string language;
  std::optional<int> screen;
  std::string script;
  std::string assets;
  std::string leaderboardUrl;
  std::string platform;          // android, ios or desktop: the platform the game behaves as
  std::string noticeUrl;         // the new-version notice server; empty: no check
  bool noticeDebug = false;      // fetch the test notice and show it on any platform
  std::string ratingUrl;         // the store page the rating prompt opens
  std::string otherGamePackage;  // the promoted game's store package
  bool ads = true;
  std::string remoteConfigUrl;   // the ad configuration (http(s) address or file)
  std::string privacyUrl;        // the privacy policy the consent dialog links to
  int width = 1280, height = 800;
  bool sound = true;
};

// Parses the arguments (without the program name); on a bad one, error says what is wrong.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const USAGE;

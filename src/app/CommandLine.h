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
  int width = 1280, height = 800;
  bool sound = true;
};

// Parses the arguments (without the program name); on a bad one, error says what is wrong.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const USAGE;

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AutoPlay.h"

struct SimOptions {
  int games = 1;
  AutoPlayConfig game;
  std::optional<uint64_t> seed;
  std::string traceFile;
  bool help = false;
};

// Parses the command line (without the program name). On a bad option, error names it.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const SIM_USAGE;

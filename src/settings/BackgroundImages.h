#pragma once

#include <string>
#include <vector>

#include "runtime/Math.h"

// The table pictures the player chooses from, in button order, and the tint used until the player
// picks one.
struct BackgroundImages {
  runtime::Color defaultColor{1, 1, 1, 1};
  std::vector<std::string> images;
};

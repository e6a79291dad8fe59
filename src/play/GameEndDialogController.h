#pragma once

#include <cstdint>
#include <string>

#include "runtime/Component.h"

namespace runtime {
class TextLabel;
}

// The game-won and game-lost dialogs. Their panels carry an AnimatedScaler and a SoundSource and
// stay up until the screen is left.
class GameEndDialogController : public runtime::Component {
 public:
  runtime::TextLabel* winnerName = nullptr;  // absent on the game-won dialog
  runtime::TextLabel* playerPoints = nullptr;

  void Show(const std::string& winner, int32_t localPlayerPoints);
};

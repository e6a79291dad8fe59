#pragma once

#include <cstdint>
#include <string>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace runtime {
class TextLabel;
}

// The game-won and game-lost dialogs. Their panels carry an AnimatedScaler and a SoundSource and
// stay up until the screen is left. The points count up from 0 once the panel has opened; the
// won dialog also throws a handful of cards out from behind its panel.
class GameEndDialogController : public runtime::Component {
 public:
  static constexpr float OPEN_SECONDS = 0.25f;
  runtime::TextLabel* winnerName = nullptr;  // absent on the game-won dialog
  runtime::TextLabel* playerPoints = nullptr;
  float countSeconds = 1.0f;
  bool celebrate = false;
  int celebrationCards = 14;

  void Show(const std::string& winner, int32_t localPlayerPoints);
  // The points the dialog shows in the end (the count-up may still be on its way there).
  int32_t Points() const { return points_; }
  bool Counting() const { return counting_.IsRunning(); }

 private:
  runtime::Routine CountUp();
  void Celebrate();
  int32_t points_ = 0;
  runtime::RoutineHandle counting_;
};

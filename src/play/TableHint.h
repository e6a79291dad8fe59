#pragma once

#include <string>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace runtime {
class PreferenceStore;
class TextLabel;
}  // namespace runtime

// An integer, 1 once the player has ended a turn on a help pile: the table stops saying how.
inline constexpr const char* HELP_PILE_HINT_KEY = "help_pile_hint_done";

// One line above the player's seat: "Your turn" when the turn comes to the player, then, until the
// player has once ended a turn on a help pile, what ends a turn.
class TableHint : public runtime::Component {
 public:
  runtime::TextLabel* label = nullptr;
  runtime::PreferenceStore* preferences = nullptr;
  // How long "Your turn" grows in: the animations' time factor scales it, and at 0 it stands still.
  float growSeconds = 0.25f;

  void TurnChanged(bool onTurn);
  // A refused move: the line says why for a while, then goes quiet.
  void Refused(const std::string& why);
  static constexpr float REFUSAL_SECONDS = 3.0f;

 private:
  runtime::Routine Announce();
  runtime::Routine ShowRefusal(std::string why);
  // Once the player has ended a turn on a help pile, the line no longer says how.
  bool HintDone() const;
  runtime::RoutineHandle announcing_;
  bool playerHadTurn_ = false;
};

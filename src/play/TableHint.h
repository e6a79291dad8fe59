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

// One line above the player's seat that speaks for the whole of the player's turn: "Your turn" when
// the turn comes, then, until the player has once ended a turn on a help pile, what ends a turn,
// and otherwise "Your turn" again, quieter, until the turn passes. A refused move's reason takes
// the line for a while and gives it back.
class TableHint : public runtime::Component {
 public:
  runtime::TextLabel* label = nullptr;
  runtime::PreferenceStore* preferences = nullptr;
  // How long "Your turn" grows in: the animations' time factor scales it, and at 0 it stands still.
  float growSeconds = 0.25f;
  // Where the points a move earns fly (their texts are its children): the line steps out of sight
  // while one of them crosses it, so that neither is drawn over the other.
  runtime::GameObject* pointsTarget = nullptr;

  void TurnChanged(bool onTurn);
  // A refused move: the line says why for a while, then says again what it said for the turn.
  void Refused(const std::string& why);
  static constexpr float REFUSAL_SECONDS = 3.0f;
  // How long "Your turn" stands out when the turn comes, before the line says what the turn needs.
  static constexpr float ANNOUNCE_SECONDS = 1.6f;

 protected:
  void Update() override;

 private:
  runtime::Routine Announce();
  runtime::Routine ShowRefusal(std::string why);
  // Once the player has ended a turn on a help pile, the line no longer says how.
  bool HintDone() const;
  // What the line says for the rest of the turn, once the announcement or a reason has had its time.
  void ShowTurnLine();
  runtime::RoutineHandle announcing_;
  bool playerHadTurn_ = false;
  bool onTurn_ = false;
};

#pragma once

#include <string>

#include "runtime/Component.h"
#include "runtime/Input.h"

class CardController2;
class GameController;
class PileController;

// Keyboard play on the desktop: every move a touch makes, made with keys, through the same pile
// views as a touch, so the same rules, queue and refusals apply.
//   1-5 choose a hand card (again: put it back), S the stock pile's top card;
//   Q W E R: lay the chosen hand card on help pile 1-4, or choose that pile's top card;
//   6 7 8 9: lay the chosen card on discard pile 1-4;
//   Enter or Space: lay the chosen card on the first discard pile that takes it (nothing chosen:
//   make the suggested move); U undo; H a suggestion.
class TableKeys : public runtime::Component {
 public:
  GameController* driver = nullptr;

  // What a key does on the table; false for a key that is not one of the table's.
  bool Press(runtime::Key key);

 protected:
  void Update() override;

 private:
  void Choose(PileController* pile, CardController2* card);
  void Lay(PileController* pile);
  void LayAnywhere();
  void Refuse(const std::string& why, CardController2* card);
  bool Covered();
};

/*
 * Turns key presses into table moves. Each frame the pressed keys go one at a time through Press,
 * which passes over keys the table does not use, swallows the others while a dialog is up, and
 * otherwise chooses a card, lays the chosen one or asks the driver for an undo or a hint. The
 * chosen card is kept in the driver's selection, not here, so choosing and laying can be separate
 * presses. The piles decide what is allowed, and a move they turn down ends in Refuse.
 */
#include "play/TableKeys.h"

#include "play/GameController.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"
#include "table/TableInput.h"
#include "util/DialogDim.h"

using namespace runtime;

namespace {
// The position in each array is the index used on the table: Num3 is entry 2 and picks
// cardElements[2].
constexpr Key HAND_KEYS[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5};
constexpr Key HELP_KEYS[] = {Key::Q, Key::W, Key::E, Key::R};
constexpr Key DISCARD_KEYS[] = {Key::Num6, Key::Num7, Key::Num8, Key::Num9};

bool IsTableKey(Key key) {
  // The range test relies on Num1 to Num9 being consecutive in Key. A new table key must be added
  // here too, or Press returns false before reaching its branch.
  return (key >= Key::Num1 && key <= Key::Num9) || key == Key::S || key == Key::Q || key == Key::W || key == Key::E ||
         key == Key::R || key == Key::Return || key == Key::Space || key == Key::U || key == Key::H;
}
}  // namespace

void TableKeys::Update() {
  // A text field that has the keys keeps them.
  if (!driver || GetWorld().GetInput().Focus()) return;
  // In the order pressed: two keys in one frame are two moves in their order.
  const std::vector<Key> keys = GetWorld().GetInput().KeysDown();
  for (Key key : keys) Press(key);
}

bool TableKeys::Covered() { return DialogDim::AnyUp(); }

bool TableKeys::Press(Key key) {
  if (!driver || !driver->players[0]) return false;
  if (!IsTableKey(key)) return false;
  // A dialog is up: the table behind it takes no key, as it takes no touch.
  if (Covered()) {
    Refuse("a dialog is open", nullptr);
    // True although nothing moved: the key still counts as the table's.
    return true;
  }
  PlayerController& me = *driver->players[0];
  for (size_t i = 0; i < std::size(HAND_KEYS); ++i)
    if (key == HAND_KEYS[i]) {
      PileController* hand = me.handCards;
      // With three cards in hand, Num4 gives i = 3, which is out of range, so Choose gets null and
      // refuses.
      Choose(hand, hand && i < hand->cardElements.size() ? hand->cardElements[i] : nullptr);
      return true;
    }
  if (key == Key::S) {
    PileController* stock = me.stockPile;
    Choose(stock, stock && !stock->cardElements.empty() ? stock->cardElements.back() : nullptr);
    return true;
  }
  for (size_t h = 0; h < std::size(HELP_KEYS); ++h)
    if (key == HELP_KEYS[h]) {
      PileController* help = me.HelpPile(h);
      // The selection decides what the key means: a pile that takes the selected card gets it,
      // otherwise the pile's own top card is chosen.
      if (help && help->CanDropCardHere(driver->Selection().selectedCard)) {
        Lay(help);
      } else {
        Choose(help, help && !help->cardElements.empty() ? help->cardElements.back() : nullptr);
      }
      return true;
    }
  for (size_t k = 0; k < std::size(DISCARD_KEYS); ++k)
    if (key == DISCARD_KEYS[k]) {
      Lay(driver->discardPiles[k]);
      return true;
    }
  if (key == Key::Return || key == Key::Space) {
    LayAnywhere();
    return true;
  }
  if (key == Key::U) {
    driver->UndoMove();
    return true;
  }
  if (key == Key::H) {
    driver->ShowHint();
    return true;
  }
  return false;
}

void TableKeys::Choose(PileController* pile, CardController2* card) {
  if (!pile || !card) return Refuse("no card there", nullptr);
  if (!pile->CanDragFrom()) return Refuse("the table takes no move now", card);
  card->ToggleSelect();
}

void TableKeys::Lay(PileController* pile) {
  CardController2* chosen = driver->Selection().selectedCard;
  if (!chosen) return Refuse("no card is chosen", nullptr);
  if (!pile || !pile->CanDropCardHere(chosen)) return Refuse("that card does not go there", chosen);
  // The same as touching the pile: the game lays it, queues it behind a move, or refuses it.
  pile->CardClicked(nullptr);
}

void TableKeys::LayAnywhere() {
  CardController2* chosen = driver->Selection().selectedCard;
  if (!chosen) {
    // PlayHint reports whether it had a move to make; only its failure is refused here.
    if (!driver->PlayHint()) Refuse("no card is chosen", nullptr);
    return;
  }
  // Array order decides: if piles 1 and 3 would both take the card, pile 1 gets it and the loop
  // ends.
  for (PileController* pile : driver->discardPiles)
    if (pile && pile->WouldTakeSelected()) return pile->CardClicked(nullptr);
  Refuse("no discard pile takes the card", chosen);
}

void TableKeys::Refuse(const std::string& why, CardController2* card) {
  Log::Info("Key refused: " + why);
  // A refusal shows on the card it concerns; without one there is nothing to shake, so a sound
  // stands in if effects are on.
  if (card) {
    card->Shake();
  } else if (driver && driver->Feel().soundEffects) {
    GetWorld().GetAudio().Play("refuse");
  }
}

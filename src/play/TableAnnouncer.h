#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Platform.h"

class GameController;
class GameState;

// Tells the screen reader what happens on the table, in the game's language: whose turn it is,
// every card laid (who, which value, which pile), a building pile that is complete, and the end of
// the game with the player's score. It compares the table with the one of the frame before, so it
// says what the table shows, in the order it happens.
class TableAnnouncer : public runtime::Component {
 public:
  struct LaidCard {
    int32_t id = 0;
    int32_t value = 0;
    bool joker = false;
    bool operator==(const LaidCard&) const = default;
  };
  // What the lines are told from: the piles' cards, whose turn it is, the winner, the names.
  struct Table {
    int turn = 0;
    int winner = -1;
    int32_t score = 0;  // the player's
    std::vector<std::vector<LaidCard>> discardPiles;            // the four in the middle
    std::vector<std::vector<std::vector<LaidCard>>> helpPiles;  // per seat, its own four
    std::vector<std::string> names;
    bool operator==(const Table&) const = default;
  };

  explicit TableAnnouncer(GameController& driver) : driver_(&driver) {}

  static Table Capture(const GameState& state);
  // The lines for the change from one table to the next (from none: the turn), in that language.
  static std::vector<std::string> Describe(const std::optional<Table>& before, const Table& after,
                                           runtime::Language language);

 protected:
  void Update() override;

 private:
  GameController* driver_;
  std::optional<Table> last_;
};

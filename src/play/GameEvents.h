#pragma once

#include <functional>
#include <string>

// How a game ended, as the rest of the program hears of it.
struct GameResult {
  int winner = -1;        // the seat that won; 0 is the human player
  int playerScore = 0;    // the human player's points
};

// What the driver tells the rest of the program. The game screen connects them to the ads and the
// statistics; the driver knows neither. One left unconnected does nothing; a question left
// unconnected answers no.
struct GameEvents {
  // The table is open for a game.
  std::function<void()> tableOpened;
  // The human player's turn ended; the computer players are next.
  std::function<void()> turnPassed;
  // The computer players' round is over (whether or not one of them won).
  std::function<void()> roundEnded;
  // The turn is back with the human player in a game that goes on.
  std::function<void()> humanTurnStarted;
  // The game is over and counted once; called inside the one write that deletes the saved game.
  std::function<void(const GameResult&)> gameEnded;
  // A dialog of the driver covers the table.
  std::function<void()> tableCovered;
  // The table closes for good: the player leaves or starts a new game.
  std::function<void()> tableClosed;
  // Leaving for the menu: answers whether something is shown first, and then calls done once
  // it has ended.
  std::function<bool(std::function<void()> done)> leaving;
  // A move of the human player was refused: why, in the player's language.
  std::function<void(const std::string& why)> moveRefused;
  // The player asked for the joker video; reward is called once it has been watched.
  std::function<void(std::function<void()> reward)> jokerVideoAsked;
};

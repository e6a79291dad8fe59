#pragma once

#include <stdexcept>

// Raised by the rules when the table is in a state they cannot work with.
class GameRuleError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

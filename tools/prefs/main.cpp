/*
 * Hands the arguments, without the program name, to the parser, then runs the command or returns
 * 2.
 */
#include <iostream>

#include "PrefsCommand.h"

int main(int argc, char** argv) {
  std::string error;
  const auto command = ParsePrefsCommand(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!command) {
    std::cerr << "cardgame-prefs: " << error << "\nTry 'cardgame-prefs --help'.\n";
    return 2;
  }
  return RunPrefsCommand(*command, std::cout, std::cerr);
}

// The saved-game inspector: decode, encode and check the text the game stores under "state_1".
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "StateJsonReader.h"
#include "game/StateJson.h"
#include "play/GameController.h"
#include "play/GameStateCodec.h"
#include "runtime/Base64.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

namespace {
// Converts a saved game between its Base64 text and JSON, or reports whether that text loads.
// Decode and check share one path: the text comes from standard input or a preference store,
// passes through Base64 and then the game's own decoder. Encode runs the other way and decodes its
// own bytes before printing. Results go to standard output and problems to standard error; the
// exit status is 0 for success, 1 for bad or absent data, 2 for bad usage.
const char* const USAGE =
    "Usage: cardgame-save decode [--prefs-dir DIR]   the saved game as JSON\n"
    "       cardgame-save encode                     JSON from standard input as saved-game text\n"
    "       cardgame-save check [--prefs-dir DIR]    whether a saved-game text loads, and why not\n"
    "The saved-game text is read from standard input, or with --prefs-dir from the game's\n"
    "preference store in DIR (key \"state_1\").\n";

int Usage(const std::string& problem) {
  std::cerr << "cardgame-save: " << problem << "\n" << USAGE;
  return 2;
}

// Stream buffer iterators keep whitespace and line ends, which formatted reading with >> would
// skip.
std::string ReadAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

// Line ends a shell or editor adds are not part of the text; anything else must be Base64.
std::string TrimLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Only piped text is trimmed; text from the store is passed on exactly as stored. An empty
// optional means the reason has already been printed, so main just exits with 1.
std::optional<std::string> SavedText(const std::optional<std::string>& prefsDir) {
  if (!prefsDir) return TrimLineEnds(ReadAll(std::cin));
  runtime::PreferenceStore store(*prefsDir);
  if (!store.HasKey(GameController::STATE_KEY)) {
    std::cerr << "cardgame-save: the store in " << *prefsDir << " holds no saved game\n";
    return std::nullopt;
  }
  return store.GetString(GameController::STATE_KEY);
}

// Two stages can fail, each with its own message: the Base64 layer, then the game state inside it.
std::optional<GameState> Decode(const std::string& text) {
  const auto bytes = runtime::Base64Decode(text);
  if (!bytes) {
    std::cerr << "cardgame-save: the text is not Base64 (standard alphabet, padded, no line breaks)\n";
    return std::nullopt;
  }
  Result<GameState> state = DecodeGameState(*bytes);
  if (!state) std::cerr << "cardgame-save: the saved game does not load: " << state.reason() << "\n";
  return std::move(state).Take();
}
}  // namespace

int main(int argc, char** argv) {
  // The tool reports for itself; the game's own log lines would only repeat it.
  runtime::Log::RemoveAllSinks();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("say decode, encode or check");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << USAGE;
    return 0;
  }
  const std::string& command = args[0];
  std::optional<std::string> prefsDir;
  for (size_t i = 1; i < args.size(); ++i) {
    // Encode reads only standard input, so it refuses this option. A final --prefs-dir with no
    // folder after it also ends as an unknown option; when repeated, the last folder wins.
    if (args[i] == "--prefs-dir" && i + 1 < args.size() && command != "encode") {
      prefsDir = args[++i];
    } else {
      return Usage("unknown option '" + args[i] + "'");
    }
  }

  if (command == "decode" || command == "check") {
    const auto text = SavedText(prefsDir);
    if (!text) return 1;
    const auto state = Decode(*text);
    if (!state) return 1;
    if (command == "decode") {
      std::cout << ToJson(*state) << "\n";
    } else {
      std::cout << "loads: " << state->players.size() << " players, " << state->pileSize << " cards per stock pile, seat "
                << state->playerOnTurn << " on turn\n";
    }
    return 0;
  }
  if (command == "encode") {
    std::string error;
    const auto state = ReadStateJson(ReadAll(std::cin), error);
    if (!state) {
      std::cerr << "cardgame-save: " << error << "\n";
      return 1;
    }
    const std::vector<uint8_t> bytes = EncodeGameState(*state);
    // What the game could not load is not written: the same checks as loading.
    if (const Result<GameState> again = DecodeGameState(bytes); !again) {
      std::cerr << "cardgame-save: the state is not a playable table: " << again.reason() << "\n";
      return 1;
    }
    // Reached only after the bytes have decoded again, so a refused state leaves standard output
    // empty. The added newline is one TrimLineEnds removes, so this output can be piped straight
    // into decode or check.
    std::cout << runtime::Base64Encode(bytes) << "\n";
    return 0;
  }
  return Usage("unknown command '" + command + "'");
}

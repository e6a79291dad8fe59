/*
 * Splits the preferences tool in two: parsing turns the arguments into a PrefsCommand without
 * opening the store, and running carries the command out on a PreferenceStore. The parser gathers
 * words and options in whatever order they come and checks how they fit together only at the end.
 * A command other than help therefore reaches the runner with a KEY word where one is needed, and
 * with a value exactly when it is a set. The runner saves through one Flush at its end.
 */
#include "PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

const char* const PREFS_USAGE =
    "Usage: cardgame-prefs [--prefs-dir DIR] COMMAND\n"
    "Reads and edits the game's preferences (DIR/prefs.json) the way the game does.\n"
    "Commands:\n"
    "  list                  every key, one a line: KEY, kind and value, separated by tabs\n"
    "                        (texts in JSON quotes)\n"
    "  get KEY               print the value of KEY\n"
    "  set KEY --int N       store a 32-bit whole number\n"
    "  set KEY --float F     store a 32-bit floating-point number\n"
    "  set KEY --string S    store a UTF-8 text\n"
    "  delete KEY            remove KEY\n"
    "Options:\n"
    "  --prefs-dir DIR       the preferences folder (default: $XDG_DATA_HOME/cardgame,\n"
    "                        else ~/.local/share/cardgame)\n"
    "  --help                show this text\n"
    "Exit status: 0 done, 1 no such key or the preferences could not be saved, 2 bad usage.\n";

namespace {
using runtime::PreferenceValue;

// Whole means the whole text, for floats as well as integers: from_chars stops at the first
// character it cannot use, so "12abc" leaves ptr short of the end and fails. It also fails on
// empty text, a leading space or plus sign, and a number too large for the type, such as
// 3000000000 for int32_t.
template <typename Number>
bool ParseWhole(const std::string& text, Number& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

std::string ValueText(const PreferenceValue& value, bool quoteText) {
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&value)) {
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f gives 0.1. That fits easily in 64 characters.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, *f).ptr);
  }
  const std::string& text = std::get<std::string>(value);
  // JSON quoting escapes tabs and line breaks, which keeps each entry of list on one line; get
  // prints the text as it is.
  return quoteText ? nlohmann::json(text).dump() : text;
}
}  // namespace

std::optional<PrefsCommand> ParsePrefsCommand(const std::vector<std::string>& args, std::string& error) {
  PrefsCommand command;
  std::vector<std::string> words;
  std::optional<PreferenceValue> value;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument counts as a word, which also keeps arg[0] from being read on an empty
    // string. After "--" everything is a word, so a KEY may begin with a dash.
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so nothing after --help is checked; a fault before it is still reported.
    if (arg == "--help" || arg == "-h") {
      command.verb = PrefsCommand::Verb::Help;
      return command;
    }
    const bool takesValue = arg == "--prefs-dir" || arg == "--int" || arg == "--float" || arg == "--string";
    if (!takesValue) {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "option " + arg + " needs a value";
      return std::nullopt;
    }
    // Taken whatever it looks like, so --int -5 stores a negative number and --string may be given
    // a text that begins with dashes.
    const std::string& text = args[++i];
    if (arg == "--prefs-dir") {
      if (text.empty()) {
        error = "option --prefs-dir needs a folder";
        return std::nullopt;
      }
      command.folder = text;
      continue;
    }
    // Repeating the same option is refused too, whereas a repeated --prefs-dir replaces the
    // earlier folder.
    if (value) {
      error = "give only one of --int, --float and --string";
      return std::nullopt;
    }
    if (arg == "--int") {
      int32_t n = 0;
      if (!ParseWhole(text, n)) {
        error = "option --int takes a 32-bit whole number, not '" + text + "'";
        return std::nullopt;
      }
      value = n;
    } else if (arg == "--float") {
      float f = 0;
      // from_chars accepts "inf" and "nan" as floats, so they need the second test.
      if (!ParseWhole(text, f) || !std::isfinite(f)) {
        error = "option --float takes a finite 32-bit number, not '" + text + "'";
        return std::nullopt;
      }
      value = f;
    } else {
      value = text;
    }
  }

  if (words.empty()) {
    error = "no command given";
    return std::nullopt;
  }
  const std::string& verb = words[0];
  const size_t wantedWords = verb == "list" ? 1 : 2;
  if (verb == "list") {
    command.verb = PrefsCommand::Verb::List;
  } else if (verb == "get") {
    command.verb = PrefsCommand::Verb::Get;
  } else if (verb == "set") {
    command.verb = PrefsCommand::Verb::Set;
  } else if (verb == "delete") {
    command.verb = PrefsCommand::Verb::Delete;
  } else {
    error = "unknown command '" + verb + "'";
    return std::nullopt;
  }
  // The words include the verb itself: "get KEY" makes two and "list" one.
  if (words.size() != wantedWords) {
    error = wantedWords == 1 ? "command list takes no KEY" : "command " + verb + " takes one KEY";
    return std::nullopt;
  }
  if (wantedWords == 2) command.key = words[1];
  // Refuses both mismatches: a set without a value, and a value with another verb, as in "get KEY
  // --int 5".
  if ((command.verb == PrefsCommand::Verb::Set) != value.has_value()) {
    error = value ? "only set takes --int, --float or --string" : "set needs one of --int, --float and --string";
    return std::nullopt;
  }
  if (value) command.value = std::move(*value);
  return command;
}

int RunPrefsCommand(const PrefsCommand& command, std::ostream& out, std::ostream& err) {
  // Answered before the folder is looked up, so help works even where no preferences folder can be
  // found.
  if (command.verb == PrefsCommand::Verb::Help) {
    out << PREFS_USAGE;
    return 0;
  }
  const auto folder = command.folder ? command.folder : runtime::DefaultPreferencesFolder();
  if (!folder) {
    err << "cardgame-prefs: no preferences folder; give one with --prefs-dir\n";
    return 1;
  }
  runtime::PreferenceStore store(*folder);
  const auto& values = store.All();
  // Looked up once for get and delete, before anything changes the store. For list the key is
  // empty and the result goes unused.
  const auto found = values.find(command.key);

  switch (command.verb) {
    case PrefsCommand::Verb::List:
      for (const auto& [key, value] : values) {
        out << key << '\t' << runtime::KindName(runtime::KindOf(value)) << '\t' << ValueText(value, true) << '\n';
      }
      break;
    case PrefsCommand::Verb::Get:
      if (found == values.end()) {
        err << "cardgame-prefs: no key '" << command.key << "' in " << store.FilePath().string() << "\n";
        return 1;
      }
      out << ValueText(found->second, false) << '\n';
      break;
    case PrefsCommand::Verb::Delete:
      if (found == values.end()) {
        err << "cardgame-prefs: no key '" << command.key << "' in " << store.FilePath().string() << "\n";
        return 1;
      }
      store.DeleteKey(command.key);
      break;
    case PrefsCommand::Verb::Set: {
      bool stored = false;
      if (const auto* i = std::get_if<int32_t>(&command.value)) {
        stored = store.SetInt(command.key, *i);
      } else if (const auto* f = std::get_if<float>(&command.value)) {
        stored = store.SetFloat(command.key, *f);
      } else {
        stored = store.SetString(command.key, std::get<std::string>(command.value));
      }
      // A refused value returns here, before the Flush below.
      if (!stored) {
        err << "cardgame-prefs: '" << command.key << "' not set\n";
        return 1;
      }
      break;
    }
    // Help has returned above; the case keeps the switch naming every verb.
    case PrefsCommand::Verb::Help:
      break;
  }
  // list and get pass through here as well, so status 1 can follow output that was already
  // printed.
  if (!store.Flush()) {
    err << "cardgame-prefs: could not save " << store.FilePath().string() << "\n";
    return 1;
  }
  return 0;
}

#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "runtime/PreferenceStore.h"

extern const char* const PREFS_USAGE;

struct PrefsCommand {
  enum class Verb { Help, List, Get, Set, Delete };

  Verb verb = Verb::Help;
  std::string key;
  runtime::PreferenceValue value;  // for Set
  std::optional<std::filesystem::path> folder;  // the default folder when absent
};

// nullopt and a one-line reason for bad usage.
std::optional<PrefsCommand> ParsePrefsCommand(const std::vector<std::string>& args, std::string& error);

// The exit status: 0 done, 1 no such key or the store failed.
int RunPrefsCommand(const PrefsCommand& command, std::ostream& out, std::ostream& err);

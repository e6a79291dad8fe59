/*
 * Checks the preferences command-line tool from outside, by starting it as a separate process and
 * judging its exit status, standard output and standard error. Each test gets a fresh folder, and
 * the runs within one test share it, so what one run writes the next can read. The cases tell
 * three exit statuses apart: 0 for success, 1 for a key that is not there and 2 for bad usage.
 * Edits are also read back through PreferenceStore, which ties the tool to the runtime's own view
 * of the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "RuntimeFixtures.h"
#include "runtime/PreferenceStore.h"

extern char** environ;

namespace {
using ::testing::HasSubstr;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built tool as a person would, its output captured in files beside the preferences.
class PrefsToolTest : public ::testing::Test {
 protected:
  Outcome Run(std::vector<std::string> args, bool withFolder = true) {
    // Both inserts go to the front, so the folder option goes in first and the program last: the
    // child sees the tool, --prefs-dir, the path, then the test's own arguments.
    if (withFolder) args.insert(args.begin(), {"--prefs-dir", (folder / "prefs").string()});
    args.insert(args.begin(), CARDGAME_PREFS_TOOL);
    // These pointers refer into the strings of args, so args must not change from here until the
    // spawn; the null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string outPath = (folder / "stdout").string(), errPath = (folder / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A child ended by a signal has no exit code and gives -1, as does one that could not be
      // started, so neither passes for a real status.
      outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
  }

  TempFolder folder;
};
}  // namespace

TEST_F(PrefsToolTest, SetGetListDeleteEditTheGamesStore) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"set", "wins", "--int", "-12"},
                                                                {"set", "volume", "--float", "0.1"},
                                                                {"set", "name", "--string", "Ann \"Б\""},
                                                                {"set", "gone", "--int", "1"}}) {
    const Outcome set = Run(args);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "");
  }
  EXPECT_EQ(Run({"get", "wins"}).out, "-12\n");
  EXPECT_EQ(Run({"get", "volume"}).out, "0.1\n");
  EXPECT_EQ(Run({"get", "name"}).out, "Ann \"Б\"\n");

  ASSERT_EQ(Run({"delete", "gone"}).status, 0);
  const Outcome missing = Run({"get", "gone"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_THAT(missing.err, HasSubstr("no key 'gone'"));
  EXPECT_EQ(Run({"delete", "gone"}).status, 1);

  const Outcome list = Run({"list"});
  EXPECT_EQ(list.status, 0);
  // The order is by key name, not by time of setting: wins was set first and comes last. Strings
  // are quoted and escaped here, unlike the bare text that get prints.
  EXPECT_EQ(list.out, "name\tstring\t\"Ann \\\"Б\\\"\"\nvolume\tfloat\t0.1\nwins\tint\t-12\n");

  const runtime::PreferenceStore store(folder / "prefs");
  EXPECT_EQ(store.GetInt("wins"), -12);
  EXPECT_EQ(store.GetFloat("volume"), 0.1f);
  EXPECT_EQ(store.GetString("name"), "Ann \"Б\"");
  EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(PrefsToolTest, BadUsageExitsTwoWithAReason) {
  // The out-of-range numbers lie past the limits of their types: 2147483648 is one more than the
  // largest 32-bit int, and 1e39 exceeds the largest float, about 3.4e38.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--bogus", "list"}, "unknown option '--bogus'"},
      {{}, "no command"},
      {{"frob"}, "unknown command 'frob'"},
      {{"get"}, "takes one KEY"},
      {{"list", "extra"}, "takes no KEY"},
      {{"set", "k"}, "set needs one of"},
      {{"get", "k", "--int", "1"}, "only set takes"},
      {{"set", "k", "--int", "1", "--float", "2"}, "only one of"},
      {{"set", "k", "--int", "x"}, "--int takes"},
      {{"set", "k", "--int", "2147483648"}, "--int takes"},
      {{"set", "k", "--float", "nan"}, "--float takes"},
      {{"set", "k", "--float", "1e39"}, "--float takes"},
      {{"set", "k", "--string"}, "needs a value"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2) << c.reason;
    EXPECT_THAT(outcome.err, HasSubstr(c.reason));
    EXPECT_THAT(outcome.err, HasSubstr("--help"));
  }
  // A rejected command must leave the store alone, so even the set cases create no file.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs" / "prefs.json"));
}

TEST_F(PrefsToolTest, HelpPrintsUsage) {
  const Outcome help = Run({"--help"}, false);
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::StartsWith("Usage: cardgame-prefs"));
  EXPECT_EQ(help.err, "");
}

TEST_F(PrefsToolTest, CorruptFileIsReportedOnStderrAndKept) {
  std::filesystem::create_directory(folder / "prefs");
  WriteText(folder / "prefs" / "prefs.json", "not json");
  const Outcome list = Run({"list"});
  // Bad content counts as an empty store, not as a failure, and the warning stays out of the
  // listing on stdout.
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "");
  EXPECT_THAT(list.err, ::testing::StartsWith("[warning] Preferences file "));
  EXPECT_THAT(list.err, HasSubstr("prefs.json.corrupt-"));
}

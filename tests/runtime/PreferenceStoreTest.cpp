/*
 * Writes preferences through one store and checks them through a second store on the same folder,
 * or as raw file text, so a value that lived only in memory cannot pass. The inner braces matter:
 * the end of a store writes its pending changes, so most rereads come after the block that wrote.
 * The fixture supplies a temporary folder and a log capture, and many tests count log entries as
 * closely as they compare values. The later tests cover batches and the writer thread, where a
 * held maker and a written callback fix the order of events without sleeping.
 */
#include "runtime/PreferenceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <bit>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <random>

#include "RuntimeFixtures.h"

using namespace runtime;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class PreferenceStoreTest : public ::testing::Test {
 protected:
  // The store is given only the folder and picks this file name itself, so the tests that prepare
  // or read the file depend on the two agreeing.
  fs::path File() const { return folder.Path() / "prefs.json"; }

  // Directory iteration has no defined order, so the names are sorted to let tests compare them
  // with a fixed list.
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Finds the copies the store makes of a file it could not fully use. Full paths are returned so
  // that a test can read each copy back and compare it with the original text.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
      if (entry.path().filename().string().starts_with("prefs.json.corrupt-")) kept.push_back(entry.path());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  }

  TempFolder folder;
  // Tests that loop over several cases clear this at the start of each round, because they expect
  // an exact number of entries.
  LogCapture log;
};

// Comparing bits tells apart values that == calls equal: -0.0f is 0x80000000 and 0.0f is 0, so a
// lost sign would go unnoticed otherwise.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Root passes permission checks through CAP_DAC_OVERRIDE; lowering it on this thread makes a
// read-only folder read-only for the test as well.
class WithoutPermissionOverride {
 public:
  // Reads the thread's capability sets, then writes back a copy with two effective bits cleared.
  // The permitted set is left as it was, which is what allows the destructor to raise the bits
  // again.
  WithoutPermissionOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Both capabilities have numbers below 32, so their bits lie in the first of the two data
    // structs. CAP_DAC_READ_SEARCH goes as well because it alone would still bypass read and
    // search checks.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutPermissionOverride() { syscall(SYS_capset, &header_, saved_); }
  // A copy would restore the capabilities at its own end, possibly while the first object is still
  // meant to hold them down.
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  // A pid of 0 means the calling thread. Version 3 of the interface passes 64 capability bits as
  // two 32-bit structs, hence the arrays of two.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

}  // namespace

// Covers the edges of each kind: both ends of int32_t, signed zero, subnormals, control characters
// and text outside ASCII. The reading store is built after the first has gone, so the file is its
// only source.
TEST_F(PreferenceStoreTest, EachKindReadsBackExactlyInTheNextInstance) {
  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"zero", 0}, {"minus one", -1}, {"min", std::numeric_limits<int32_t>::min()}, {"max", std::numeric_limits<int32_t>::max()}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f},
      {"minus zero", -0.0f},
      {"whole", 5.0f},
      {"largest", std::numeric_limits<float>::max()},
      {"smallest normal", std::numeric_limits<float>::min()},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"negative", -1234.5678f},
      // Its shortest text, read as a double and narrowed, rounds to a neighbour.
      {"double rounding", 7.038531e-26f},
  };
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"empty", ""},
      {"cyrillic", "Привет, мир"},
      {"escapes", "quote \" backslash \\ slash / tab \t newline \n bell \x07"},
      {"emoji", "\xF0\x9F\x83\x8F"},
  };
  {
    PreferenceStore store(folder.Path());
    // The prefixes keep the three tables from sharing a key, since a key holds one kind at a time
    // and a later set would replace the earlier value.
    for (const auto& [key, value] : ints) ASSERT_TRUE(store.SetInt("i " + key, value));
    for (const auto& [key, value] : floats) ASSERT_TRUE(store.SetFloat("f " + key, value));
    for (const auto& [key, value] : texts) ASSERT_TRUE(store.SetString("s " + key, value));
    store.SetString("ключ \"quoted\"", "key in UTF-8");
    ASSERT_TRUE(store.Flush());
  }
  const PreferenceStore store(folder.Path());
  // The defaults here and below appear in none of the tables. With a default of 0, a lost "zero"
  // key would look like a correct read.
  for (const auto& [key, value] : ints) EXPECT_EQ(store.GetInt("i " + key, 42), value) << key;
  for (const auto& [key, value] : floats) EXPECT_EQ(Bits(store.GetFloat("f " + key, 42)), Bits(value)) << key;
  for (const auto& [key, value] : texts) EXPECT_EQ(store.GetString("s " + key, "default"), value) << key;
  EXPECT_EQ(store.GetString("ключ \"quoted\""), "key in UTF-8");
  EXPECT_TRUE(log.Entries().empty());
}

// Takes 3000 arbitrary bit patterns to reach values nobody would list by hand. The fixed seed
// gives the same sequence on each run, so a failure can be repeated.
TEST_F(PreferenceStoreTest, RandomFloatBitPatternsReadBackBitForBit) {
  std::mt19937 random(7);
  std::vector<float> values;
  while (values.size() < 3000) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    // An exponent of all ones means infinity or NaN, which the store refuses to hold, so such
    // patterns are skipped and the loop draws again until 3000 finite values are there.
    if (std::isfinite(f)) values.push_back(f);
  }
  {
    PreferenceStore store(folder.Path());
    for (size_t i = 0; i < values.size(); ++i) store.SetFloat(std::to_string(i), values[i]);
  }
  // The block above never flushed; the values are in the file because the first store's end wrote
  // them.
  const PreferenceStore store(folder.Path());
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(Bits(store.GetFloat(std::to_string(i))), Bits(values[i])) << values[i];
  }
}

// Reads every key as every kind. The key "int" gives 5 as an int, but -7.5 as a float and
// "default" as a string, while HasKey is true for it whatever its kind.
TEST_F(PreferenceStoreTest, MissingKeyOrAnotherKindGivesTheDefault) {
  PreferenceStore store(folder.Path());
  store.SetInt("int", 5);
  store.SetFloat("float", 0.5f);
  store.SetString("string", "text");
  for (const char* key : {"int", "float", "string", "missing"}) {
    // A string_view compares characters; comparing the const char* itself with a literal would
    // compare addresses.
    const std::string_view k = key;
    EXPECT_EQ(store.GetInt(key, -7), k == "int" ? 5 : -7) << key;
    EXPECT_EQ(store.GetFloat(key, -7.5f), k == "float" ? 0.5f : -7.5f) << key;
    EXPECT_EQ(store.GetString(key, "default"), k == "string" ? "text" : "default") << key;
    EXPECT_EQ(store.HasKey(key), k != "missing") << key;
  }
}

// Kinds share one set of keys: once "volume" is a float, the earlier int 3 is gone and an int read
// falls back to its default.
TEST_F(PreferenceStoreTest, SettingAnotherKindReplacesTheValue) {
  PreferenceStore store(folder.Path());
  store.SetInt("volume", 3);
  store.SetFloat("volume", 0.25f);
  EXPECT_EQ(store.GetInt("volume", -1), -1);
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
}

TEST_F(PreferenceStoreTest, DeletionsPersist) {
  {
    PreferenceStore store(folder.Path());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    store.DeleteKey("b");
    // Deleting a key that does not exist must do no harm to the others, which the next block
    // confirms by reading "a" and "c".
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("b"));
  }
  {
    PreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("c"), 3);
    // Left unflushed on purpose, so that the write at the end of this block has to carry the
    // deletion to the file.
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
  }
  EXPECT_TRUE(PreferenceStore(folder.Path()).All().empty());
  // An emptied store still writes a valid JSON object and does not remove the file.
  EXPECT_EQ(ReadText(File()), "{}\n");
}

TEST_F(PreferenceStoreTest, ChangesReachTheFileOnlyOnFlushOrDestruction) {
  {
    PreferenceStore store(folder.Path());
    store.SetInt("wins", 1);
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(store.Flush());
    store.SetInt("wins", 2);
    // The reader sees the flushed 1, not the 2 pending in the open store. Having changed nothing,
    // it also writes nothing when it ends, so it cannot disturb the file.
    EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("wins"), 1);
  }
  EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("wins"), 2);
}

// While writes are held, Flush returns true but only notes that a write is wanted. ReleaseWrites
// then does one write with everything set so far.
TEST_F(PreferenceStoreTest, HeldFlushesBecomeOneWriteAtTheRelease) {
  {
    PreferenceStore store(folder.Path());
    store.HoldWrites();
    store.SetInt("wins", 1);
    ASSERT_TRUE(store.Flush());
    store.SetString("name", "Ann");
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_TRUE(store.ReleaseWrites());
    EXPECT_FALSE(store.WritesHeld());
    // Read while the first store is still open, which proves that the release did the writing and
    // not the store's end.
    PreferenceStore written(folder.Path());
    EXPECT_EQ(written.GetInt("wins"), 1);
    EXPECT_EQ(written.GetString("name"), "Ann");
  }
  {
    // A change nobody flushed is not written by the release, but still by the end of the store,
    // held or not.
    PreferenceStore store(folder.Path());
    store.HoldWrites();
    store.SetInt("wins", 2);
    ASSERT_TRUE(store.ReleaseWrites());
    EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("wins"), 1);
    // Held again just before the block ends, to show that a hold does not keep the final write
    // from happening.
    store.HoldWrites();
  }
  EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("wins"), 2);
}

// Pins the exact text of the file. Members come out sorted by key whatever the order of the calls,
// and a whole float keeps its ".0", as in 2.0, beside an int written as 5.
TEST_F(PreferenceStoreTest, FileIsOneMemberPerKeyInKeyOrder) {
  {
    PreferenceStore store(folder.Path());
    store.SetString("name", "Ann \"the Bold\"");
    store.SetFloat("volume", 0.5f);
    store.SetInt("wins", 5);
    store.SetFloat("scale", 2.0f);
    store.SetFloat("tiny", -0.0f);
  }
  EXPECT_EQ(ReadText(File()),
            "{\n"
            "  \"name\": {\"string\": \"Ann \\\"the Bold\\\"\"},\n"
            "  \"scale\": {\"float\": 2.0},\n"
            "  \"tiny\": {\"float\": -0.0},\n"
            "  \"volume\": {\"float\": 0.5},\n"
            "  \"wins\": {\"int\": 5}\n"
            "}\n");
  EXPECT_THAT(FolderContents(), ::testing::ElementsAre("prefs.json")) << "no temporary file left behind";
}

// Accepts JSON the store would not write itself: other spacing, escaped characters, an exponent,
// and a float given as the whole number 2. The text must stay the same to the byte, so opening and
// closing alone may not reformat it.
TEST_F(PreferenceStoreTest, ReadsAPreparedFileAndLeavesItAloneWhenNothingChanges) {
  const std::string prepared = R"({"level":{"int":-3},"speed":{"float":2},)"
                               R"("name":{"string":"\u00e9t\u00e9"}, "ratio" : { "float" : 1.5e-3 }})";
  WriteText(File(), prepared);
  {
    PreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("level"), -3);
    EXPECT_EQ(store.GetFloat("speed"), 2.0f);
    EXPECT_EQ(store.GetString("name"), "été");
    EXPECT_EQ(store.GetFloat("ratio"), 1.5e-3f);
    EXPECT_EQ(store.All().size(), 4u);
  }
  EXPECT_EQ(ReadText(File()), prepared);
  EXPECT_TRUE(log.Entries().empty());
}

// Each text fails as a whole, either as JSON or because its top level is not an object. The store
// must then open empty, log one warning naming both files, and remain usable for new values.
TEST_F(PreferenceStoreTest, CorruptFileIsKeptAsideLoggedOnceAndTheStoreStartsEmpty) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not JSON", "{\"wins\": {\"int\": 5}"},
      {"empty", ""},
      {"an array", "[{\"int\": 5}]"},
      {"a number", "5"},
      {"bytes", std::string("\0\xFF\x01", 3)},
  };
  std::vector<std::string> keptTexts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    WriteText(File(), c.text);
    {
      PreferenceStore store(folder.Path());
      EXPECT_TRUE(store.All().empty());
      const auto entries = log.Entries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].level, LogLevel::Warning);
      EXPECT_THAT(entries[0].text, HasSubstr(File().string()));
      EXPECT_THAT(entries[0].text, HasSubstr("prefs.json.corrupt-"));
      // Gives the store something to write at the end of the block, so the next read shows that a
      // fresh file replaced the corrupt one.
      store.SetInt("after", 1);
    }
    keptTexts.push_back(c.text);
    EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("after"), 1);
  }
  // Kept files are never overwritten, even when several appear within one second.
  std::vector<std::string> found;
  // Nothing removes the copies between rounds, so all five must be here, each with its own text.
  // The order is left open because the file names need not sort in the order of the cases.
  for (const auto& path : KeptAside()) found.push_back(ReadText(path));
  EXPECT_THAT(found, ::testing::UnorderedElementsAreArray(keptTexts));
}

// Each member is wrong in its own way: a value of the wrong type, a number out of range, an
// unknown kind, no kind, two kinds, or no object at all. For instance, 2147483648 is one above the
// largest int32_t and 1e39 is beyond the largest float, about 3.4e38.
TEST_F(PreferenceStoreTest, UnusableMemberIsDroppedTheRestKeptAndTheOriginalKeptAside) {
  const char* const members[] = {
      R"({"int": "5"})",         R"({"int": 1.5})",      R"({"int": 2147483648})", R"({"int": -2147483649})",
      R"({"float": "0.5"})",     R"({"float": 1e39})",   R"({"float": null})",     R"({"string": 5})",
      R"({"bool": true})",       R"({})",                R"({"int": 1, "float": 2})", R"(5)",
      R"("text")",               R"([{"int": 1}])",
  };
  for (const char* member : members) {
    SCOPED_TRACE(member);
    log.Clear();
    // Copies from the round before are removed so that exactly one is expected below.
    for (const auto& kept : KeptAside()) fs::remove(kept);
    const std::string original = std::string(R"({"good": {"int": 7}, "bad": )") + member + "}";
    WriteText(File(), original);
    {
      PreferenceStore store(folder.Path());
      EXPECT_EQ(store.GetInt("good"), 7);
      EXPECT_FALSE(store.HasKey("bad"));
      const auto entries = log.Entries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].level, LogLevel::Warning);
      EXPECT_THAT(entries[0].text, HasSubstr("\"bad\""));
      const auto kept = KeptAside();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(ReadText(kept[0]), original);
      EXPECT_EQ(ReadText(File()), original) << "the original stays until the next write";
    }
    // The test set nothing, yet the file was rewritten when the store ended: dropping a member
    // counts as a change. A file read without loss stays untouched instead.
    EXPECT_EQ(ReadText(File()), "{\n  \"good\": {\"int\": 7}\n}\n");
  }
}

// A repeated key is usable, so the value 2 is kept, but the 1 is lost, and for that reason the
// original is set aside and the log says so.
TEST_F(PreferenceStoreTest, RepeatedKeyKeepsTheLastAndTheOriginal) {
  const std::string original = R"({"wins": {"int": 1}, "wins": {"int": 2}})";
  WriteText(File(), original);
  const PreferenceStore store(folder.Path());
  EXPECT_EQ(store.GetInt("wins"), 2);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_THAT(log.Entries()[0].text, HasSubstr("more than once"));
  ASSERT_EQ(KeptAside().size(), 1u);
  EXPECT_EQ(ReadText(KeptAside()[0]), original);
}

// A file of a hundred thousand keys, some repeated: the last of each repeat is kept, every
// repeat is named once in the log, and an unusable last value drops the key. The load is one
// pass over the file, so this runs in about a second where a per-member rescan took minutes
// (ctest runs it once more under a timeout, see CMakeLists.txt).
TEST_F(PreferenceStoreTest, ManyKeysWithRepeatsLoadAsAFewDo) {
  constexpr int kKeys = 100000;
  std::string text = "{";
  auto member = [&](const std::string& key, const std::string& value) {
    // The text starts as "{", of size 1, so only the first member goes without a comma before it.
    text += text.size() > 1 ? ",\n" : "\n";
    text += "\"" + key + "\": " + value;
  };
  member("first", R"({"int": 1})");
  for (int i = 0; i < kKeys; ++i) {
    member("key." + std::to_string(i), "{\"int\": " + std::to_string(i) + "}");
    // Puts repeats far apart, in the middle and at the end: "first" occurs three times as 1,
    // "middle" and 3, and "gone" twice, as 7 and then as an unusable string.
    if (i == kKeys / 2) {
      member("first", R"({"string": "middle"})");
      member("gone", R"({"int": 7})");
    }
  }
  member("first", R"({"int": 3})");
  member("gone", R"({"int": "seven"})");
  text += "\n}\n";
  WriteText(File(), text);

  const PreferenceStore store(folder.Path());
  // The 100000 numbered keys plus "first". The key "gone" does not count, because its last value
  // is unusable and the earlier 7 is not brought back.
  EXPECT_EQ(store.All().size(), static_cast<size_t>(kKeys) + 1);
  EXPECT_EQ(store.GetInt("first"), 3);
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("key.0"), 0);
  EXPECT_EQ(store.GetInt("key.99999"), 99999);
  ASSERT_EQ(log.Entries().size(), 1u);
  const std::string line = log.Entries()[0].text;
  // Two repeats of "first" and one of "gone" are named separately, followed by the bad value of
  // "gone", all within a single log entry.
  EXPECT_THAT(line, HasSubstr(R"("first" appears more than once, the last kept; "first" appears more than once, the last kept; "gone" appears more than once, the last kept; "gone" has an int that is not)"));
  ASSERT_EQ(KeptAside().size(), 1u);
  EXPECT_EQ(ReadText(KeptAside()[0]), text);
}

// Temporary files of killed writes go when the store opens; a live write's file, a file too
// young to be sure of and every file named otherwise stay.
TEST_F(PreferenceStoreTest, OpeningRemovesOnlyStaleTemporariesOfItsOwn) {
  WriteText(File(), R"({"wins": {"int": 4}})");
  const fs::path outside = folder / "outside.txt";
  WriteText(outside, "not ours");
  // These two have the full form of a temporary name, are an hour old and are locked by nobody.
  // Each name in the next list fails at least one condition for removal.
  const std::vector<std::string> stale = {"prefs.json.tmp-123-1", "prefs.json.tmp-4000000-17"};
  const std::vector<std::string> kept = {
      "prefs.json.tmp-55-2",            // being written: its writer holds the lock
      "prefs.json.tmp-56-3",            // just made, perhaps not locked yet
      "prefs.json.tmp-57-x", "prefs.json.tmp-57", "prefs.json.tmp-", "prefs.json.tmp-1-2.bak",
      "other.json.tmp-1-2", "prefs.json.corrupt-20240101T000000Z", "prefs.json.tmp-58-4-1",
      "prefs.json.tmp-59-5",            // a folder
      "prefs.json.tmp-60-6",            // a link to a file elsewhere
  };
  auto age = [&](const std::string& name) {
    // Sets access and modification time an hour back. AT_SYMLINK_NOFOLLOW dates the link itself;
    // without it the file it points to would be aged and the link would stay young.
    const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  for (const std::string& name : stale) WriteText(folder / name, "{\"half\": ");
  for (const std::string& name : kept) {
    if (name == "prefs.json.tmp-59-5") {
      fs::create_directory(folder / name);
    } else if (name == "prefs.json.tmp-60-6") {
      fs::create_symlink(outside, folder / name);
    } else {
      WriteText(folder / name, "{");
    }
  }
  for (const std::string& name : stale) age(name);
  for (const std::string& name : kept)
    if (name != "prefs.json.tmp-56-3") age(name);
  // An flock belongs to the open file description, not to the process, so this lock also counts
  // against the store's own attempt in the same process. The descriptor has to stay open until the
  // store's block is over.
  const int live = ::open((folder / "prefs.json.tmp-55-2").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  {
    PreferenceStore store(folder.Path());
    EXPECT_EQ(store.GetInt("wins"), 4);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, "Preferences: removed 2 temporary files left by interrupted writes");
    // A real write follows the cleanup, to show that it works beside the leftovers and adds no
    // file of its own to the folder.
    store.SetInt("wins", 5);
    EXPECT_TRUE(store.Flush());
  }
  ::close(live);

  // Everything in the kept list must survive, plus the link's target and the preferences
  // themselves; the two stale names are the only ones gone. Sorted because FolderContents returns
  // sorted names.
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"outside.txt", "prefs.json"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderContents(), expected);
  EXPECT_EQ(ReadText(outside), "not ours");
  EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("wins"), 5);
}

// NaN and infinity have no JSON number, and text and keys must be valid UTF-8. "\xC3" is the first
// byte of a two-byte character with nothing after it, and in "\xC3\x28" the second byte cannot
// continue it. Each refusal returns false, logs one entry and leaves the value before in place.
TEST_F(PreferenceStoreTest, WhatTheFileCannotHoldIsRefused) {
  PreferenceStore store(folder.Path());
  store.SetFloat("volume", 0.5f);
  store.SetString("name", "Ann");
  EXPECT_FALSE(store.SetFloat("volume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(store.SetFloat("volume", -std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(store.SetString("name", "\xFF\xFE"));
  EXPECT_FALSE(store.SetString("name", "\xC3"));
  EXPECT_FALSE(store.SetInt("\xC3\x28", 1));
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_EQ(store.GetString("name"), "Ann");
  EXPECT_EQ(store.All().size(), 2u);
  EXPECT_EQ(log.Entries().size(), 5u);
  EXPECT_TRUE(store.Flush());
}

// Runs two kinds of unusable folder, each with a direct flush and with the writer thread. A failed
// write must log one error, keep the values readable and leave them pending, so that a flush after
// the repair saves them.
TEST_F(PreferenceStoreTest, FailedWriteKeepsTheValuesAndLaterSucceeds) {
  const fs::path readOnly = folder / "read-only";
  const fs::path blocked = folder / "blocked";
  const struct {
    const char* what;
    fs::path prefsFolder;
    std::function<void()> breakIt;
    std::function<void()> repairIt;
  } cases[] = {
      {"read-only folder", readOnly,
       [&] {
         fs::create_directory(readOnly);
         fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] { fs::permissions(readOnly, fs::perms::owner_all); }},
      {"folder is a file", blocked, [&] { WriteText(blocked, "in the way"); }, [&] { fs::remove(blocked); }},
  };
  for (const auto& c : cases)
  for (const bool background : {false, true}) {
    SCOPED_TRACE(std::string(c.what) + (background ? ", written by the writer thread" : ""));
    log.Clear();
    // Clears what the round before left. That folder has been repaired by then, so it can be
    // removed.
    fs::remove_all(c.prefsFolder);
    c.breakIt();
    {
      // Declared before the store, so it outlives it. Linux threads inherit the capabilities of
      // the thread that creates them, so a writer thread started from here is held to the same
      // permissions.
      WithoutPermissionOverride unprivileged;
      PreferenceStore store(c.prefsFolder);
      store.SetInt("wins", 3);
      store.SetString("name", "Ann");
      // Tries to create a file directly. If that works, permissions are not enforced in this
      // environment and the expected failure could not occur, so the test is skipped.
      const int probe = ::open((c.prefsFolder / "probe").c_str(), O_WRONLY | O_CREAT, 0644);
      if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "cannot make a folder unwritable here";
      }
      if (background) {
        store.FlushInBackground();
        // A background flush reports no result here, so the test waits until the attempt is over
        // before it looks at the log.
        store.WaitIdle();
      } else {
        EXPECT_FALSE(store.Flush());
      }
      EXPECT_EQ(store.GetInt("wins"), 3);
      EXPECT_EQ(store.GetString("name"), "Ann");
      const auto entries = log.Entries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].level, LogLevel::Error);
      EXPECT_THAT(entries[0].text, HasSubstr("not saved"));

      // In the second case this only removes the blocking file, so the flush below must also
      // create the folder.
      c.repairIt();
      // Nothing changed since, yet the values that failed are written.
      EXPECT_TRUE(store.Flush());
    }
    const PreferenceStore reread(c.prefsFolder);
    EXPECT_EQ(reread.GetInt("wins"), 3);
    EXPECT_EQ(reread.GetString("name"), "Ann");
  }
}

// XDG_DATA_HOME counts only when it is an absolute path; unset, empty or relative, it gives way to
// HOME. With neither usable the result is an empty path.
TEST(PreferencesFolder, FollowsXdgDataHomeElseHome) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/ann", "/data/cardgame"},
      {nullptr, "/home/ann", "/home/ann/.local/share/cardgame"},
      {"", "/home/ann", "/home/ann/.local/share/cardgame"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/cardgame"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreferencesFolderFor(c.xdg, c.home), fs::path(c.folder))
        << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

TEST(PreferencesFolder, DefaultIsCreatedWhenMissing) {
  TempFolder folder;
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  const fs::path data = folder / "data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const auto found = DefaultPreferencesFolder();
  // The environment is put back before anything is asserted, so a failure cannot leave the changed
  // variable to later tests.
  if (saved) {
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  // Neither "data" nor "cardgame" existed before, so both levels had to be created.
  ASSERT_EQ(found, data / "cardgame");
  EXPECT_TRUE(fs::is_directory(*found));
}

TEST(PreferenceStore, ABatchHoldsEveryFlushAndWritesItsChangesOnceAtTheEnd) {
  TempFolder folder;
  runtime::PreferenceStore store(folder.Path());
  store.SetString("state_1", "a game");
  ASSERT_TRUE(store.Flush());
  int writes = 0;
  // Set after the first flush, so that write is not counted and the batch has to account for
  // exactly one.
  store.SetOnWritten([&] { ++writes; });
  {
    runtime::PreferenceStore::Batch outer(store);
    store.DeleteKey("state_1");
    EXPECT_TRUE(store.Flush());
    {
      runtime::PreferenceStore::Batch inner(store);
      store.SetInt("games", 1);
      store.Flush();
    }
    // The end of the inner batch must not write: batches nest, and only the end of the outermost
    // one lets the held flushes through.
    EXPECT_EQ(writes, 0) << "written before the outer batch ended";
    EXPECT_EQ(runtime::PreferenceStore(folder.Path()).GetString("state_1"), "a game");
  }
  // The deletion and the new count reach the file together, so no reader can find one without the
  // other.
  EXPECT_EQ(writes, 1);
  runtime::PreferenceStore read(folder.Path());
  EXPECT_FALSE(read.HasKey("state_1"));
  EXPECT_EQ(read.GetInt("games"), 1);
}

// A maker the test holds up: the writer thread waits inside it until the test lets it go.
class HeldMaker {
 public:
  // Announces that it was entered, then blocks. Waiting gives up the mutex, which lets the test's
  // thread take it in WaitUntilEntered and Release. The predicate also covers a Release that comes
  // first: the wait then returns at once.
  std::optional<std::string> Make(std::string text) {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return text;
  }
  void WaitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // Both sides wait on this one condition for different flags, so changes are announced with
  // notify_all and each waiter checks its own flag.
  std::condition_variable changed_;
  // Neither flag is ever set back, so one object can hold up a single call.
  bool entered_ = false;
  bool released_ = false;
};

// Fixes the order of events with the held maker: "game 1" is being made while "game 2" and "game
// 3" are requested, then the game ends and its key is deleted. The file must pass through three
// states and must never see the deleted game return.
TEST(PreferenceStore, BackgroundWritesLandInOrderTheNewestWinsAndADeletionStaysDeleted) {
  TempFolder folder;
  std::vector<std::string> files;  // each state the file passed through
  std::vector<std::string> made;
  std::vector<std::thread::id> makers;
  std::mutex madeMutex;
  HeldMaker held;
  auto game = [&](std::string text) {
    // The text is captured by value because the parameter is gone once game returns, while the
    // maker runs later, on another thread.
    return [&, text] {
      {
        // The lock covers only the two records and is released before held.Make can block.
        const std::lock_guard lock(madeMutex);
        made.push_back(text);
        makers.push_back(std::this_thread::get_id());
      }
      return text == "game 1" ? held.Make(text) : std::optional<std::string>(text);
    };
  };
  {
    PreferenceStore store(folder.Path());
    store.SetOnWritten([&] {
      // Opens the file anew after each write, so the list records what was on disk and not what
      // the writing store holds in memory.
      const PreferenceStore disk(folder.Path());
      files.push_back(disk.GetString("state_1", "(none)") + " / " + std::to_string(disk.GetInt("games")));
    });
    store.SetStringDeferred("state_1", game("game 1"));
    store.FlushInBackground();
    // Without this wait "game 2" could replace "game 1" before the writer thread took it up, and
    // the first state would be missing.
    held.WaitUntilEntered();
    // Asked for while the first write is under way: only the newest of them is written.
    for (const char* next : {"game 2", "game 3"}) {
      store.SetStringDeferred("state_1", game(next));
      store.FlushInBackground();
    }
    held.Release();
    {
      // The game's end: counted and deleted in one write, which no older saved game may follow.
      PreferenceStore::Batch oneWrite(store);
      store.DeleteKey("state_1");
      // Only noted, because the batch is open. The count set on the next line therefore lands in
      // the same write as the deletion.
      store.Flush();
      store.SetInt("games", 1);
    }
    EXPECT_FALSE(store.HasKey("state_1"));
    store.WaitIdle();
  }
  // "game 2" is absent from both lists: it was replaced before a write needed it, so its maker was
  // never called. The count is 0 until the last write, which brings the deletion along.
  EXPECT_EQ(files, (std::vector<std::string>{"game 1 / 0", "game 3 / 0", "(none) / 1"}));
  EXPECT_EQ(made, (std::vector<std::string>{"game 1", "game 3"})) << "a text no write needed was made";
  for (const std::thread::id& maker : makers) EXPECT_NE(maker, std::this_thread::get_id()) << "made on the caller's thread";
  EXPECT_FALSE(PreferenceStore(folder.Path()).HasKey("state_1"));
}

// A deferred maker runs on the first read or write that needs its text, and the result is kept for
// later ones. A maker that returns nothing leaves the last real value standing, or no key where
// there was none.
TEST(PreferenceStore, ADeferredTextIsMadeOnceWhoeverAsksFirstAndOneThatCannotBeMadeKeepsTheValueBefore) {
  TempFolder folder;
  LogCapture log;
  int calls = 0;
  {
    PreferenceStore store(folder.Path());
    store.SetString("state_1", "the old game");
    store.SetStringDeferred("state_1", [&] {
      ++calls;
      return std::optional<std::string>("the new game");
    });
    // Read here before the writer thread needs it: made here, and the write takes the same text.
    EXPECT_EQ(store.GetString("state_1"), "the new game");
    store.FlushInBackground();
    store.WaitIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PreferenceStore(folder.Path()).GetString("state_1"), "the new game");

    // Two that fail in a row fall back to the last text that was made.
    for (int i = 0; i < 2; ++i) {
      store.SetStringDeferred("state_1", [] {
        runtime::Log::Error("Cannot store the game: broken");
        return std::optional<std::string>();
      });
    }
    store.FlushInBackground();
    store.WaitIdle();
    EXPECT_EQ(PreferenceStore(folder.Path()).GetString("state_1"), "the new game");
    EXPECT_EQ(store.GetString("state_1"), "the new game");
    EXPECT_TRUE(store.HasKey("state_1"));

    // Failing with nothing before: no key at all, neither here nor in the file.
    store.SetStringDeferred("other", [] { return std::optional<std::string>(); });
    store.FlushInBackground();
    store.WaitIdle();
    EXPECT_FALSE(PreferenceStore(folder.Path()).HasKey("other"));
    EXPECT_FALSE(store.HasKey("other"));

    // Never read nor flushed: the store's end writes it.
    store.SetStringDeferred("last", [] { return std::optional<std::string>("at the end"); });
  }
  EXPECT_EQ(PreferenceStore(folder.Path()).GetString("last"), "at the end");
  const auto entries = log.Entries();
  // Two entries for two failing makers: each was called once, and the reads after the write did
  // not try again. Counting by text leaves out other entries.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) { return e.text == "Cannot store the game: broken"; }), 2);
}

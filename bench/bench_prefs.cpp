/*
 * Times the opening of a PreferenceStore on generated files of 1000 to 300000 keys.
 * PreferencesFile writes the file before the timed loop starts and removes its folder when the
 * benchmark returns.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// A preferences file of that many keys of all three kinds, in a folder of its own.
class PreferencesFile {
 public:
  explicit PreferencesFile(int64_t keys) {
    // mkdtemp overwrites the X's in place, so it needs a writable string; pattern then holds the
    // new folder's name.
    std::string pattern = (fs::temp_directory_path() / "bench-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    std::ofstream out(folder_ / runtime::PreferenceStore::FILE_NAME);
    out << "{";
    for (int64_t i = 0; i < keys; ++i) {
      // The comma precedes every key but the first, so none trails the last. Key 1 becomes
      // {"float": 0.125}.
      out << (i ? ",\n  " : "\n  ") << "\"key." << i << "\": ";
      switch (i % 3) {
        case 0: out << "{\"int\": " << i << "}"; break;
        case 1: out << "{\"float\": " << static_cast<double>(i) / 8 << "}"; break;
        default: out << "{\"string\": \"value " << i << "\"}"; break;
      }
    }
    out << "\n}\n";
  }
  ~PreferencesFile() { fs::remove_all(folder_); }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
};

// Opening the store: reading and checking the whole file.
void BM_OpenPreferences(benchmark::State& state) {
  const PreferencesFile file(state.range(0));
  for (auto _ : state) {
    runtime::PreferenceStore store(file.Folder());
    // The key names all differ, so the store must hold exactly as many entries as were written.
    if (store.All().size() != static_cast<size_t>(state.range(0))) state.SkipWithError("keys were lost");
  }
  state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenPreferences)->Arg(1000)->Arg(20000)->Arg(40000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

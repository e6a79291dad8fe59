#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace runtime {

enum class PreferenceKind { Int, Float, String };

// "int", "float" or "string": also the member names in the file.
std::string_view KindName(PreferenceKind kind);

// The alternatives follow the order of PreferenceKind.
using PreferenceValue = std::variant<int32_t, float, std::string>;
PreferenceKind KindOf(const PreferenceValue& value);

// Player preferences by key, kept in memory and written to <folder>/prefs.json by Flush
// (and by the destructor). The file is one JSON object, a member per key in key order:
//   {"volume": {"float": 0.5}, "wins": {"int": 5}, "name": {"string": "Ann"}}
// Reading a key that holds another kind gives the default. Main thread only.
class PreferenceStore {
 public:
  static constexpr std::string_view FILE_NAME = "prefs.json";
  using Values = std::map<std::string, PreferenceValue, std::less<>>;

  // Reads the file if there is one. A file that cannot be used is kept aside under a new name
  // (prefs.json.corrupt-...) and logged; unusable members are dropped, the rest kept. Temporary
  // files that killed writes left beside it are removed first (see RemoveStaleTemporaries).
  explicit PreferenceStore(std::filesystem::path folder);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // False, with a log line, for what the file cannot hold: a key or text that is not UTF-8,
  // a float that is not finite.
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the changes atomically; false (logged) when that failed, the values staying in memory
  // for the next try. True without writing when nothing changed, or while a Batch holds the writes.
  // While writes are held it only notes that a write is due.
  bool Flush();

  // While one lives, Flush writes nothing; when the last one ends, the changes made meanwhile are
  // written together, so a kill leaves the file with all of them or with none.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store) : store_(store) { ++store_.batches_; }
    ~Batch() {
      if (--store_.batches_ == 0) store_.Flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PreferenceStore& store_;
  };

  // Called after each completed write of the file: what a kill at that moment would leave.
  std::function<void()> onWritten;

  // Holds the writes of Flush until ReleaseWrites: a start writes nothing before its first frame
  // (each write syncs the disk twice), and the flushes asked for meanwhile become one write.
  void HoldWrites() { held_ = true; }
  // Ends the hold and writes what was asked for meanwhile, at once.
  bool ReleaseWrites();
  bool WritesHeld() const { return held_; }

  const Values& All() const { return values_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path FilePath() const { return folder_ / FILE_NAME; }

 private:
  enum class Aside { Copy, Move };

  void Load();
  bool Set(std::string_view key, PreferenceValue value);
  bool KeepAside(Aside how, std::string& where);
  bool Write();

  std::filesystem::path folder_;
  Values values_;
  bool dirty_ = false;
  int batches_ = 0;
  bool held_ = false;
  bool flushDue_ = false;
  // A file found unusable that could not yet be kept aside: it must not be overwritten until it is.
  std::optional<Aside> pendingAside_;
};

// $XDG_DATA_HOME/cardgame, or $HOME/.local/share/cardgame when that is unset, empty or relative;
// empty when neither variable helps.
std::filesystem::path PreferencesFolderFor(const char* xdgDataHome, const char* home);

// PreferencesFolderFor the environment, created if missing; nullopt (logged) when there is none.
std::optional<std::filesystem::path> DefaultPreferencesFolder();

}  // namespace runtime

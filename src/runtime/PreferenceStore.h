#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/DeferredText.h"
#include "runtime/NewestJobWorker.h"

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
// Reading a key that holds another kind gives the default. Used from the main thread only; the
// store's own writer thread writes the file for FlushInBackground.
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
  // A text made later by make, on the writer thread when it writes the file, or here when the key
  // is read first. make must not touch what the main thread changes: it works on its own copy.
  // When make gives nothing (it logs why), the key keeps the value it had before.
  void SetStringDeferred(std::string_view key, DeferredText::Maker make);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the changes atomically; false (logged) when that failed, the values staying in memory
  // for the next try. True without writing when nothing changed, or while a Batch holds the writes.
  // While writes are held it only notes that a write is due. A write of FlushInBackground still
  // under way is finished first, so the file never goes back to older values.
  bool Flush();
  // As Flush, but the file is written by the store's writer thread and the caller does not wait.
  // Writes asked for while one is under way collapse into one of the newest values; every write,
  // of either kind, lands in the order asked. Without threads, the same as Flush.
  void FlushInBackground();
  // Returns once the writer thread has written all it was asked to.
  void WaitIdle() { writer_.WaitIdle(); }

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

  // Called after each completed write of the file, on the thread that wrote it: what a kill at
  // that moment would leave. Once this returns, the one set before is no longer called.
  void SetOnWritten(std::function<void()> onWritten);

  // Holds the writes of Flush until ReleaseWrites: a start writes nothing before its first frame
  // (each write syncs the disk twice), and the flushes asked for meanwhile become one write.
  void HoldWrites() { held_ = true; }
  // Ends the hold and writes what was asked for meanwhile, at once.
  bool ReleaseWrites();
  bool WritesHeld() const { return held_; }

  const Values& All() const {
    Settle();
    return values_;
  }
  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path FilePath() const { return folder_ / FILE_NAME; }

 private:
  enum class Aside { Copy, Move };
  using Deferred = std::map<std::string, std::shared_ptr<DeferredText>, std::less<>>;

  void Load();
  bool Set(std::string_view key, PreferenceValue value);
  bool KeepAside(Aside how, std::string& where);
  // Makes the deferred texts (all, or the one of key) and keeps them as plain values.
  void Settle() const;
  void Settle(std::string_view key) const;
  // Any thread: touches only its arguments, the path and the written callback.
  bool Write(const Values& values, const Deferred& deferred);

  std::filesystem::path folder_;
  // A key is in one of the two at most. Reading a deferred text moves it to the plain values.
  mutable Values values_;
  mutable Deferred deferred_;
  bool dirty_ = false;
  int batches_ = 0;
  bool held_ = false;
  bool flushDue_ = false;
  // A file found unusable that could not yet be kept aside: it must not be overwritten until it is.
  std::optional<Aside> pendingAside_;
  // A background write failed: the next flush writes again, whether or not anything changed.
  std::atomic<bool> writeFailed_{false};
  std::mutex writtenMutex_;
  std::function<void()> onWritten_;
  // Last: it ends first, finishing its write while the rest of the store is still there.
  NewestJobWorker writer_;
};

// $XDG_DATA_HOME/cardgame, or $HOME/.local/share/cardgame when that is unset, empty or relative;
// empty when neither variable helps.
std::filesystem::path PreferencesFolderFor(const char* xdgDataHome, const char* home);

// PreferencesFolderFor the environment, created if missing; nullopt (logged) when there is none.
std::optional<std::filesystem::path> DefaultPreferencesFolder();

}  // namespace runtime

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace runtime {
class World;
}

namespace remote {

// How an asynchronous operation of the remote configuration ended.
struct TaskResult {
  enum class Status { Completed, Faulted, Cancelled };
  Status status = Status::Completed;
  // What went wrong; empty when completed.
  std::string error;

  bool IsCompleted() const { return status == Status::Completed; }
  bool IsFaulted() const { return status == Status::Faulted; }
  bool IsCanceled() const { return status == Status::Cancelled; }
};

using TaskCallback = std::function<void(const TaskResult&)>;

// The remote configuration: text values by key, fetched as one JSON object from the deployment's
// source, an http(s) address or a local file (a path or a file:// address). In that object a string
// value is taken as it is and an object or array value as its JSON text, which spares whoever
// writes the file by hand from quoting the ad stacks; other values are skipped with a log line.
//
// A fetch keeps what it got, with the time, in a file of the given folder; a later fetch of
// the same source within the cache expiration reuses it without a request (a local file is read
// every time: that costs nothing). Fetched values are read only after activation. No defaults:
// an unknown key reads as empty text.
//
// Callbacks run on the main thread, in a later frame of the given world than the call, never inside
// it. What was fetched and activated is kept for the process; main thread only.
class RemoteConfig {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  static constexpr std::string_view CACHE_FILE_NAME = "remote_config.json";
  // A larger answer is not a configuration.
  static constexpr size_t MAX_BYTES = 1024 * 1024;

  // Where a fetch reads from (empty: nowhere, the fetch fails) and the folder of its cache file
  // (empty: the cache lives in memory only).
  struct Source {
    std::string url;
    std::filesystem::path cacheFolder;
  };

  static void FetchAsync(runtime::World& world, const Source& source, std::chrono::seconds cacheExpiration,
                         TaskCallback callback);
  // Makes the values of the last successful fetch the ones GetValue reads.
  static void ActivateAsync(runtime::World& world, TaskCallback callback);
  static std::string GetValue(std::string_view key);

  // Forgets what this process fetched and activated (not the cache file).
  static void ResetForTests();
};

}  // namespace remote

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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

// The remote configuration: text values by key, fetched as one JSON object from a source set at
// start, an http(s) address or a local file (a path or a file:// address). In that object a string
// value is taken as it is and an object or array value as its JSON text, which spares whoever
// writes the file by hand from quoting the ad stacks; other values are skipped with a log line.
//
// A fetch keeps what it got, with the time, in a file of the preference folder; a later fetch of
// the same source within the cache expiration reuses it without a request (a local file is read
// every time: that costs nothing). Fetched values are read only after activation. No defaults:
// an unknown key reads as empty text.
//
// Callbacks run on the main thread, in a later frame than the call, never inside it. Process-wide,
// main thread only.
class RemoteConfig {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  static constexpr std::string_view CACHE_FILE_NAME = "remote_config.json";
  // Read when no source was set.
  static constexpr const char* URL_VARIABLE = "CARDGAME_REMOTE_CONFIG_URL";
  // A larger answer is not a configuration.
  static constexpr size_t MAX_BYTES = 1024 * 1024;

  static void SetConfiguredUrl(std::string url);
  // The source set at start, else URL_VARIABLE, else empty (a fetch then fails).
  static std::string ConfiguredUrl();

  static void FetchAsync(std::chrono::seconds cacheExpiration, TaskCallback callback);
  // Makes the values of the last successful fetch the ones GetValue reads.
  static void ActivateAsync(TaskCallback callback);
  static std::string GetValue(std::string_view key);

  // Forgets what this process fetched and activated (not the cache file) and the source.
  static void ResetForTests();
};

}  // namespace remote

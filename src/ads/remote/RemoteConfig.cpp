/*
 * Fetches a flat set of text values from a web address or a local file and serves them by key. A
 * fetch only parks its result; activation moves the parked set into the active one, which is the
 * only set lookups read. Web answers are also kept in a cache, in memory and in a file, that can
 * answer later fetches of the same address. Parked, active and cached values share one
 * process-wide state without a lock, so calls belong on the frame loop's thread. Each operation
 * reports through a routine on a hidden object, after at least one wait.
 */
#include "ads/remote/RemoteConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "runtime/AtomicFile.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/http/Http.h"

namespace remote {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using runtime::Log;

namespace {

// The address is kept with the values so that an entry answers only fetches of that same address.
// There is a single entry: storing another address's answer replaces it.
struct CacheEntry {
  std::string url;
  int64_t fetchTimeMs = 0;
  RemoteConfig::Values values;
};

struct ServiceState {
  // The values of the last successful fetch, until activated.
  std::optional<RemoteConfig::Values> fetched;
  RemoteConfig::Values active;
  // The cache file as last read or written; read from the file once per process and folder.
  std::optional<CacheEntry> cache;
  bool cacheLoaded = false;
  fs::path cacheFolder;
};

ServiceState& State() {
  static ServiceState state;
  return state;
}

TaskResult Faulted(std::string error) { return {TaskResult::Status::Faulted, std::move(error)}; }

// Wall-clock time, since the stamp is written to the cache file and compared in later runs, where
// a steady clock's readings would mean nothing.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs the operations' routines, so that their callbacks come from the frame loop. It sits on a
// hidden object that outlives the screens.
class RemoteConfigRequests : public runtime::Component {
 public:
  static constexpr const char* OBJECT_NAME = "RemoteConfigRequests";

  static RemoteConfigRequests& For(runtime::World& world) {
    // A holder that is already being destroyed, or that lacks the component, is passed over and a
    // new one is made, because a routine started on a dying object could not be relied on to
    // finish.
    if (runtime::GameObject* holder = world.Find(OBJECT_NAME))
      if (auto* requests = holder->GetComponent<RemoteConfigRequests>(); requests && !holder->IsDestroyed()) return *requests;
    runtime::GameObject& holder = world.CreateObject(OBJECT_NAME);
    holder.KeepAcrossScreens();
    return holder.AddComponent<RemoteConfigRequests>();
  }
};

// Stops whatever the callback throws, so that it can't escape into the routine that reports the
// result. An empty callback is allowed.
void Complete(const TaskCallback& callback, const TaskResult& result) {
  if (!callback) return;
  try {
    callback(result);
  } catch (const std::exception& e) {
    Log::Error(std::string("Remote config callback failed: ") + e.what());
  } catch (...) {
    Log::Error("Remote config callback failed");
  }
}

// --- the configuration's JSON ---

std::optional<RemoteConfig::Values> ParseValues(const std::string& text, std::string& error) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = std::string("The remote configuration is not valid JSON: ") + e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = std::string("The remote configuration is not a JSON object (it is ") + root.type_name() + ")";
    return std::nullopt;
  }
  RemoteConfig::Values values;
  for (const auto& [key, value] : root.items()) {
    // Nested objects and arrays are kept as their JSON text, while numbers, booleans and null are
    // dropped with a warning: {"a":"x","b":{"c":1},"d":5} yields a = x and b = {"c":1}, without d.
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_object() || value.is_array())
      values[key] = value.dump();
    else
      Log::Warning("Remote config value skipped, it is not text: " + key);
  }
  return values;
}

// --- the cache file ---

std::optional<fs::path> CachePath(const fs::path& folder) {
  if (folder.empty()) return std::nullopt;
  return folder / RemoteConfig::CACHE_FILE_NAME;
}

// A file that can't be opened gives no entry and no log line, as on a first run. Malformed JSON,
// an absent field or a wrong type ends in the catch below, so a damaged cache costs only a new
// fetch.
std::optional<CacheEntry> ReadCacheFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    const Json root = Json::parse(in);
    CacheEntry entry;
    entry.url = root.at("url").get<std::string>();
    entry.fetchTimeMs = root.at("fetchTimeMs").get<int64_t>();
    for (const auto& [key, value] : root.at("values").items()) entry.values[key] = value.get<std::string>();
    return entry;
  } catch (const Json::exception& e) {
    Log::Warning(std::string("The remote config cache is unreadable and is ignored: ") + e.what());
    return std::nullopt;
  }
}

const std::optional<CacheEntry>& Cache(const fs::path& folder) {
  ServiceState& state = State();
  if (!state.cacheLoaded || state.cacheFolder != folder) {
    // Set before the read, so a missing or damaged file is not tried again on every fetch. A
    // change of folder drops the entry held in memory and reads the other folder's file.
    state.cacheLoaded = true;
    state.cacheFolder = folder;
    state.cache = std::nullopt;
    if (const auto path = CachePath(folder)) state.cache = ReadCacheFile(*path);
  }
  return state.cache;
}

void StoreCache(const fs::path& folder, CacheEntry entry) {
  if (const auto path = CachePath(folder)) {
    Json values = Json::object();
    for (const auto& [key, value] : entry.values) values[key] = value;
    const Json root = {{"url", entry.url}, {"fetchTimeMs", entry.fetchTimeMs}, {"values", std::move(values)}};
    std::string error;
    // Invalid UTF-8 is written as replacement characters; the default handler would throw from
    // dump instead.
    if (!runtime::ReplaceFileAtomically(*path, root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", error))
      Log::Warning("The remote config cache could not be written: " + error);
  }
  // Done even when the write failed or there is no folder, so the answer can still be reused
  // within this process.
  State().cache = std::move(entry);
  State().cacheLoaded = true;
  State().cacheFolder = folder;
}

// --- sources ---

enum class SourceKind { Http, File, Unsupported };

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

SourceKind KindOf(std::string_view url, fs::path& file) {
  if (StartsWith(url, "http://") || StartsWith(url, "https://")) return SourceKind::Http;
  if (StartsWith(url, "file://")) {
    std::string_view rest = url.substr(7);
    // Removes the nine letters of "localhost" but leaves the slash, so the rest is still an
    // absolute path.
    if (StartsWith(rest, "localhost/")) rest.remove_prefix(9);
    if (!StartsWith(rest, "/")) return SourceKind::Unsupported;  // another host
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
      // "%20" becomes 2 * 16 + 0 = 32, a space. An incomplete or non-hex escape, such as a
      // trailing "%4", is kept as it stands.
      if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
        decoded += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
        i += 2;
      } else {
        decoded += rest[i];
      }
    }
    file = decoded;
    return SourceKind::File;
  }
  if (url.find("://") != std::string_view::npos) return SourceKind::Unsupported;
  file = std::string(url);
  return SourceKind::File;
}

bool ReadFile(const fs::path& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "The remote configuration file cannot be read: " + runtime::ErrnoText(errno);
    return false;
  }
  char buffer[8192];
  // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
  // that block from being lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > RemoteConfig::MAX_BYTES) {
      error = "The remote configuration file is too large";
      return false;
    }
  }
  if (in.bad()) {
    error = "The remote configuration file cannot be read";
    return false;
  }
  return true;
}

// --- the operations' routines ---

// cacheFolder: where the answer is kept; none for a local file, which is read every time.
TaskResult Fetched(const std::string& text, const std::string& url, const std::optional<fs::path>& cacheFolder) {
  std::string error;
  std::optional<RemoteConfig::Values> values = ParseValues(text, error);
  if (!values) return Faulted(std::move(error));
  if (cacheFolder) StoreCache(*cacheFolder, {url, NowMs(), *values});
  State().fetched = std::move(values);
  return {};
}

// Takes its arguments by value, since the routine outlives the call that started it. The values
// are only parked, as after a real fetch, so activation is still needed.
runtime::Routine FetchFromCache(RemoteConfig::Values values, TaskCallback callback) {
  co_await runtime::NextFrame();
  State().fetched = std::move(values);
  Complete(callback, {});
}

runtime::Routine FetchFromHttp(runtime::World& world, std::string url, fs::path cacheFolder, TaskCallback callback) {
  runtime::HttpOptions options;
  options.maxResponseBytes = RemoteConfig::MAX_BYTES;
  const auto response = runtime::HttpGet(world, url, options);
  co_await runtime::WaitForResponse(response);
  if (response->Failed()) {
    Complete(callback, Faulted("The remote configuration request failed: " + response->error));
    co_return;
  }
  Complete(callback, Fetched(response->body, url, cacheFolder));
}

runtime::Routine FetchFromFile(fs::path path, TaskCallback callback) {
  co_await runtime::NextFrame();
  std::string text;
  std::string error;
  if (!ReadFile(path, text, error)) {
    Complete(callback, Faulted(std::move(error)));
    co_return;
  }
  Complete(callback, Fetched(text, {}, std::nullopt));
}

runtime::Routine CompleteNextFrame(TaskResult result, TaskCallback callback) {
  co_await runtime::NextFrame();
  Complete(callback, result);
}

}  // namespace

// Picks one of four routes: an immediate fault, a local file, the cache or the network. The
// callback gets the outcome in each case, faults included, and never a thrown error from here.
void RemoteConfig::FetchAsync(runtime::World& world, const Source& source, std::chrono::seconds cacheExpiration,
                              TaskCallback callback) {
  RemoteConfigRequests* requests = &RemoteConfigRequests::For(world);
  const std::string& url = source.url;
  fs::path file;
  const SourceKind kind = url.empty() ? SourceKind::Unsupported : KindOf(url, file);
  if (kind == SourceKind::Unsupported) {
    const char* why = url.empty() ? "No remote configuration source is set" : "The remote configuration address is not supported";
    requests->StartRoutine("RemoteConfig.Fetch", CompleteNextFrame(Faulted(why), std::move(callback)));
    return;
  }
  if (kind == SourceKind::File) {
    requests->StartRoutine("RemoteConfig.Fetch", FetchFromFile(std::move(file), std::move(callback)));
    return;
  }
  const std::optional<CacheEntry>& cache = Cache(source.cacheFolder);
  // An expiration of 3600 seconds is 3,600,000 ms: an entry aged 3,599,999 ms is used and one aged
  // 3,600,000 is fetched again. An expiration of zero bypasses the cache for every age.
  const int64_t age = cache ? NowMs() - cache->fetchTimeMs : -1;
  // A time ahead of now means the clock was set back: the cache cannot be trusted.
  if (cache && cache->url == url && age >= 0 && age < std::chrono::milliseconds(cacheExpiration).count()) {
    // The values are copied into the routine, because another fetch may replace the cached entry
    // before it resumes.
    requests->StartRoutine("RemoteConfig.Fetch", FetchFromCache(cache->values, std::move(callback)));
    return;
  }
  requests->StartRoutine("RemoteConfig.Fetch", FetchFromHttp(world, url, source.cacheFolder, std::move(callback)));
}

// The values switch at once; only the callback waits a frame. It reports success even when nothing
// was parked.
void RemoteConfig::ActivateAsync(runtime::World& world, TaskCallback callback) {
  ServiceState& state = State();
  // The active set is replaced whole, so keys absent from the new one disappear. The exchange also
  // empties the parked slot; a plain move would leave it engaged, and the next activation could
  // overwrite the active values with a moved-from map.
  if (state.fetched) state.active = std::move(*std::exchange(state.fetched, std::nullopt));
  RemoteConfigRequests::For(world).StartRoutine("RemoteConfig.Activate", CompleteNextFrame({}, std::move(callback)));
}

// An unknown key and a key with empty text both give an empty string.
std::string RemoteConfig::GetValue(std::string_view key) {
  const Values& active = State().active;
  const auto it = active.find(key);
  return it == active.end() ? std::string() : it->second;
}

// Clears memory only: a cache file on disk stays and is read again by the next web fetch that uses
// its folder.
void RemoteConfig::ResetForTests() { State() = ServiceState{}; }

}  // namespace remote

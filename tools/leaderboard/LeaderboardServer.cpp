/*
 * Answers the leaderboard's HTTP exchanges on top of EventHttpServer: storing a player's record,
 * giving it back, and ranking a points total. The server's workers call Respond, which picks the
 * exchange by path and method and adds the cross-origin headers. An upload passes the per-address
 * rate limit, then parsing and plausibility checks, then a comparison with the stored record,
 * before the store takes it. Handler calls can overlap, so the rate buckets have a mutex and
 * uploads for one key share a lock.
 */
#include "LeaderboardServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "UploadedRecord.h"

namespace {

constexpr const char* PLAYER_STATS_PATH = "/rest/leaderboard/v3/playerStats";
constexpr const char* LEADERBOARD_STATS_PATH = "/rest/leaderboard/v3/leaderboardStats";

int64_t SystemClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no leading space or plus sign and fails on overflow; the end check refuses
  // leftovers, so "12x" gives none rather than 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A query parameter that must be there once, as a decimal integer; else the refusal.
template <typename Int>
std::optional<Int> IntegerParam(const HttpRequest& req, const char* name, HttpAnswer& refusal) {
  // A repeated parameter is refused, since Param would silently use the first. refusal is written
  // just on the paths that return none.
  if (req.ParamCount(name) != 1) {
    refusal = HttpAnswer::Refusal(400, std::string("give ") + name + " once");
    return std::nullopt;
  }
  const auto value = ParseInteger<Int>(req.Param(name));
  if (!value) refusal = HttpAnswer::Refusal(400, std::string(name) + " must be a decimal integer");
  return value;
}

// The first of the counters that the upload would lower, or none.
const char* LoweredField(const PlayerStats& stored, const PlayerStats& upload) {
  // Equal counters pass, so the same record may be sent again. The names are string literals, so
  // the pointer stays valid after the return.
  if (upload.gamesStarted < stored.gamesStarted) return "gamesStarted";
  if (upload.gamesWon < stored.gamesWon) return "gamesWon";
  if (upload.gamesLost < stored.gamesLost) return "gamesLost";
  if (upload.scorePoints < stored.scorePoints) return "scorePoints";
  return nullptr;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  // The last colon parts host from port, so "[::1]:8080" gives "::1" and 8080 once the brackets
  // are off. Port 0 is allowed and leaves the choice to Bind.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const auto port = ParseInteger<int>(text.substr(colon + 1));
  if (host.empty() || !port || *port < 0 || *port > 65535) return std::nullopt;
  return ListenAddress{std::string(host), *port};
}

LeaderboardServer::LeaderboardServer(LeaderboardStore& store, Clock clock, LogLine log, EventHttpServer::Limits limits,
                                     Rules rules)
    : store_(store), clock_(std::move(clock)), log_(std::move(log)), rules_(std::move(rules)) {
  // Calling an empty std::function throws, so both get a default here, before log_ is handed to
  // the server below.
  if (!clock_) clock_ = SystemClockMs;
  if (!log_) log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  server_ = std::make_unique<EventHttpServer>(
      limits, [this](const HttpRequest& request) { return Respond(request); }, log_);
}

LeaderboardServer::~LeaderboardServer() { Stop(); }

int LeaderboardServer::Bind(const std::string& host, int port) { return server_->Bind(host, port); }

bool LeaderboardServer::Serve() { return server_->Serve(); }

bool LeaderboardServer::IsRunning() const { return server_->IsRunning(); }

void LeaderboardServer::Stop() { server_->Stop(); }

HttpAnswer LeaderboardServer::Respond(const HttpRequest& request) {
  const bool known = request.path == PLAYER_STATS_PATH || request.path == LEADERBOARD_STATS_PATH;
  const std::optional<std::string_view> origin = request.Header("Origin");
  const bool allowed = origin && std::find(rules_.allowedOrigins.begin(), rules_.allowedOrigins.end(), *origin) !=
                                     rules_.allowedOrigins.end();
  HttpAnswer answer;
  if (!known) {
    answer = HttpAnswer::Refusal(404, "no such exchange");
  } else if (request.method == "OPTIONS") {
    // Returned directly because Preflight sets its own cross-origin headers; falling through would
    // add them twice.
    return Preflight(request, allowed ? *origin : std::string_view());
  } else if (request.method == "PUT" && request.path == PLAYER_STATS_PATH) {
    answer = Upload(request);
  } else if (request.method == "GET" && request.path == PLAYER_STATS_PATH) {
    answer = RestoreRecord(request);
  } else if (request.method == "GET" && request.path == LEADERBOARD_STATS_PATH) {
    answer = RankPoints(request);
  } else {
    answer = HttpAnswer::Refusal(405, "this exchange does not take " + request.method);
    answer.headers.emplace_back("Allow", request.path == PLAYER_STATS_PATH ? "GET, PUT, OPTIONS" : "GET, OPTIONS");
  }
  // A page from another origin may send, but its browser shows it the answer only with these.
  if (allowed) {
    answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(*origin));
    answer.headers.emplace_back("Vary", "Origin");
  }
  return answer;
}

HttpAnswer LeaderboardServer::Preflight(const HttpRequest& request, std::string_view origin) {
  if (origin.empty()) return HttpAnswer::Refusal(403, "this origin may not call the server");
  HttpAnswer answer;
  answer.status = 204;
  answer.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
                    {"Access-Control-Allow-Methods", request.path == PLAYER_STATS_PATH ? "GET, PUT" : "GET"},
                    // An upload goes as JSON, which a browser asks about first.
                    {"Access-Control-Allow-Headers", "Content-Type"},
                    {"Access-Control-Max-Age", "600"},
                    {"Vary", "Origin"}};
  return answer;
}

// A token bucket per address: it holds at most uploadsPerMinute tokens, an upload takes one, and
// the full amount flows back over 60,000 ms. With 30 a minute, 2,000 ms after running empty give
// 2000 * 30 / 60000 = 1 token.
bool LeaderboardServer::MayUpload(const std::string& address) {
  if (rules_.uploadsPerMinute == 0) return true;
  const int64_t now = clock_();
  const auto burst = static_cast<double>(rules_.uploadsPerMinute);
  const std::lock_guard lock(bucketsMutex_);
  // Addresses whose bucket has filled up again are as good as new: forget them, so that many
  // addresses cannot fill memory.
  if (buckets_.size() > 100'000)
    std::erase_if(buckets_, [&](const auto& entry) {
      return entry.second.tokens + static_cast<double>(now - entry.second.atMs) * burst / 60'000.0 >= burst;
    });
  const auto [it, added] = buckets_.try_emplace(address, Bucket{burst, now});
  Bucket& b = it->second;
  // A clock set back gives nothing back.
  if (now > b.atMs) {
    b.tokens = std::min(burst, b.tokens + static_cast<double>(now - b.atMs) * burst / 60'000.0);
    b.atMs = now;
  }
  // A refused call takes nothing and keeps the fraction refilled so far, so retrying does not push
  // the next token back.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

HttpAnswer LeaderboardServer::Upload(const HttpRequest& request) {
  // Comes before parsing, so an upload refused further down has used up a token too.
  if (!MayUpload(request.remoteAddress)) {
    HttpAnswer answer = HttpAnswer::Refusal(429, "too many uploads from this address");
    // Rounded down, then one added, so the wait covers a whole token: at 7 a minute, 60 / 7 + 1 =
    // 9 s against about 8.6 s needed. The divisor is not 0 here, since MayUpload refuses nothing
    // at that setting.
    answer.headers.emplace_back("Retry-After", std::to_string(60 / rules_.uploadsPerMinute + 1));
    return answer;
  }
  std::string error;
  const std::optional<PlayerStats> record = ParseUploadedRecord(request.body, error);
  if (!record) return HttpAnswer::Refusal(400, error);
  const std::string key = LeaderboardStore::RecordKey(*record);
  if (key.empty()) return HttpAnswer::Refusal(400, "a record needs an advId or a clientId");
  if (record->scorePoints > MAX_POINTS_PER_GAME * record->gamesStarted)
    return HttpAnswer::Refusal(
        400, "scorePoints must be at most " + std::to_string(MAX_POINTS_PER_GAME) + " for each of gamesStarted");
  // Held from the lookup through Put, so two uploads for one key cannot both compare against the
  // same old record and the lower one land last. Different keys may hash to the same lock and then
  // merely wait for each other.
  const std::lock_guard lock(keyLocks_[std::hash<std::string>{}(key) % keyLocks_.size()]);
  if (const std::optional<PlayerStats> stored = store_.FindByKey(key))
    if (const char* lowered = LoweredField(*stored, *record))
      return HttpAnswer::Refusal(409, std::string(lowered) + " is lower than the stored record's");
  return HttpAnswer::Json(ToJson(store_.Put(*record, clock_())));
}

HttpAnswer LeaderboardServer::RestoreRecord(const HttpRequest& request) {
  if (request.ParamCount("advId") != 1 || request.Param("advId").empty())
    return HttpAnswer::Refusal(400, "give advId once, not empty");
  const std::optional<PlayerStats> record = store_.FindByAdvId(request.Param("advId"));
  if (!record) {
    // Built by hand rather than through Refusal: refused stays empty, so an unknown advId is a
    // plain 404 with no body and no refusal reason for the log line.
    HttpAnswer none;
    none.status = 404;
    return none;
  }
  return HttpAnswer::Json(ToJson(*record));
}

HttpAnswer LeaderboardServer::RankPoints(const HttpRequest& request) {
  HttpAnswer refusal;
  const auto points = IntegerParam<int64_t>(request, "points", refusal);
  if (!points) return refusal;
  const auto hours = IntegerParam<int64_t>(request, "hours", refusal);
  if (!hours) return refusal;
  if (*hours < 1 || *hours > MAX_HOURS)
    return HttpAnswer::Refusal(400, "hours must be from 1 to " + std::to_string(MAX_HOURS));
  // The client names its protocol version; every version so far is answered alike.
  if (request.ParamCount("clientVersion") > 0 && !IntegerParam<int32_t>(request, "clientVersion", refusal))
    return refusal;
  // hours is within 1 to MAX_HOURS by now, while points goes on as any int64_t, negative ones
  // included.
  return HttpAnswer::Json(ToJson(store_.Rank(*points, *hours, clock_())));
}

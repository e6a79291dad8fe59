#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "EventHttpServer.h"
#include "LeaderboardStore.h"

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 8765;
};

// "HOST:PORT", with an IPv6 host in brackets ("[::1]:8765"); port 0 asks for a free one.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// What the server lets through, beyond the HTTP limits.
struct LeaderboardRules {
  // Origins whose pages may call the server from a browser; answered with the CORS headers.
  std::vector<std::string> allowedOrigins;
  // Uploads one address may make in a minute (a burst of that many, then one every 60/N s);
  // 0: no limit.
  size_t uploadsPerMinute = 60;
};

// The leaderboard's three exchanges over HTTP:
//   PUT /rest/leaderboard/v3/playerStats                   stores the record in the body
//   GET /rest/leaderboard/v3/playerStats?advId=ID          the record of that advId, or 404
//   GET /rest/leaderboard/v3/leaderboardStats?points=P&clientVersion=V&hours=H
//                                                          the rank of P among records active within H hours
// The protocol has no authentication: anyone who reaches the server can store any record. What
// stops vandalism instead: an upload is read strictly (ParseUploadedRecord) and refused whole when
// any field is out of place; a stored record only grows (409 for an upload that would lower one of
// its counters or its points); its points stay within what its games could have earned (400); and
// an address may upload only so often (429).
class LeaderboardServer {
 public:
  static constexpr int64_t MAX_HOURS = 24 * 366 * 100;
  // The most points one game can give, at the largest stock pile (30 cards): in one turn the k-th
  // card laid earns k, and a stock card 10 more for each stock card laid in the turn so far. The
  // rules bound no turn, but a turn that laid a whole deck (146 cards), the player's 30 stock cards
  // last, would earn 1 + ... + 146 = 10731, and the stock cards 10 x (1 + ... + 30) = 4650 more.
  static constexpr int64_t MAX_POINTS_PER_GAME = 146 * 147 / 2 + 10 * (30 * 31 / 2);

  using Rules = LeaderboardRules;

  using Clock = std::function<int64_t()>;  // milliseconds since 1970
  using LogLine = std::function<void(const std::string&)>;

  // log receives one line per request; by default it goes to stderr.
  explicit LeaderboardServer(LeaderboardStore& store, Clock clock = {}, LogLine log = {},
                             EventHttpServer::Limits limits = {}, Rules rules = {});
  ~LeaderboardServer();
  LeaderboardServer(const LeaderboardServer&) = delete;
  LeaderboardServer& operator=(const LeaderboardServer&) = delete;

  // The port bound (the one chosen for port 0), or -1 when binding failed.
  int Bind(const std::string& host, int port);
  // Serves on the bound port until Stop; false when it could not serve.
  bool Serve();
  bool IsRunning() const;
  // Callable from any thread, also before Serve has begun: Serve then returns at once.
  void Stop();

  // One request, answered; called on the HTTP server's workers.
  HttpAnswer Respond(const HttpRequest& request);

 private:
  HttpAnswer Upload(const HttpRequest& request);
  HttpAnswer RestoreRecord(const HttpRequest& request);
  HttpAnswer RankPoints(const HttpRequest& request);
  HttpAnswer Preflight(const HttpRequest& request, std::string_view origin);
  bool MayUpload(const std::string& address);

  struct Bucket {
    double tokens = 0;
    int64_t atMs = 0;
  };

  LeaderboardStore& store_;
  Clock clock_;
  LogLine log_;
  const Rules rules_;
  std::mutex bucketsMutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  // An upload reads the stored record before it writes its own: uploads of one key take turns.
  std::vector<std::mutex> keyLocks_ = std::vector<std::mutex>(4096);
  std::unique_ptr<EventHttpServer> server_;
};

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "GuardedHttpServer.h"
#include "LeaderboardStore.h"

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 8765;
};

// "HOST:PORT", with an IPv6 host in brackets ("[::1]:8765"); port 0 asks for a free one.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// The leaderboard's three exchanges over HTTP:
//   PUT /rest/leaderboard/v3/playerStats                   stores the record in the body
//   GET /rest/leaderboard/v3/playerStats?advId=ID          the record of that advId, or 404
//   GET /rest/leaderboard/v3/leaderboardStats?points=P&clientVersion=V&hours=H
//                                                          the rank of P among records active within H hours
// The protocol has no authentication: anyone who reaches the server can store any record. An upload
// is read strictly (ParseUploadedRecord) and refused whole when any field is out of place.
class LeaderboardServer {
 public:
  static constexpr int64_t MAX_HOURS = 24 * 366 * 100;

  using Clock = std::function<int64_t()>;  // milliseconds since 1970
  using LogLine = std::function<void(const std::string&)>;

  // log receives one line per request; by default it goes to stderr.
  explicit LeaderboardServer(LeaderboardStore& store, Clock clock = {}, LogLine log = {},
                             GuardedHttpServer::Limits limits = {});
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

 private:
  void Route();

  LeaderboardStore& store_;
  Clock clock_;
  LogLine log_;
  std::unique_ptr<GuardedHttpServer> server_;
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopRequested_{false};
};

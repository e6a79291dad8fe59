// Puts a running leaderboard server under load: uploads and rank requests, half each, from several
// concurrent clients, and reports throughput, latency and the failed requests by kind. Exits 1 on any
// failed request.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LeaderboardServer.h"
#include "stats/LeaderboardStats.h"
#include "stats/PlayerStats.h"

namespace {

using Clock = std::chrono::steady_clock;

// Settings of one run. requests is the total shared out over the clients, and maxSeconds bounds
// when a request may start, not how long one may last.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8765;
  int requests = 10000;
  int clients = 8;
  double maxSeconds = 120;
};

const char* const USAGE =
    "Usage: cardgame-leaderboard-load --server HOST:PORT [--requests N] [--clients N] [--max-seconds S]\n"
    "  sends N requests in all (default 10000), alternating uploads and rank requests, from N clients\n"
    "  (default 8), and gives up after S seconds (default 120)\n";

// Reads a whole number of at least 1. std::stoi stops at the first character it cannot use, so
// comparing used with the length refuses "12x" (used 2, length 3); text without a number, or with
// one too large for int, throws and ends in false. On failure out keeps its value.
bool ParsePositive(const std::string& text, int& out) {
  try {
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size() || v < 1) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// How a request failed; a server that turns clients away, or drops their connections, is what a
// load run is meant to show, so each kind is a figure of the report.
enum class Failure { Refused, Busy, Broken, TimedOut, Status, Unreadable, OutOfTime };
// The order of the report. A kind left out here would still count in the total of failed requests
// but get no line of its own.
constexpr Failure FAILURES[] = {Failure::Refused, Failure::Busy,       Failure::Broken,   Failure::TimedOut,
                                Failure::Status,  Failure::Unreadable, Failure::OutOfTime};

const char* FailureName(Failure f) {
  switch (f) {
    case Failure::Refused: return "refused (no connection)";
    case Failure::Busy: return "turned away (status 503)";
    case Failure::Broken: return "broken (connection lost)";
    case Failure::TimedOut: return "timed out";
    case Failure::Status: return "other error status";
    case Failure::Unreadable: return "unreadable answer";
    case Failure::OutOfTime: return "not sent (out of time)";
  }
  // Reached only by a value outside the enumerators; as the switch has no default, a compiler can
  // warn when a new kind has no name.
  return "?";
}

// For requests that got no response. Errors other than a failed or timed-out connect, such as a
// failed read or write, count as Broken.
Failure TransportFailure(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection: return Failure::Refused;
    case httplib::Error::ConnectionTimeout: return Failure::TimedOut;
    default: return Failure::Broken;
  }
}

// Results of the whole run. Client threads add to it under mutex; main reads it without the lock,
// after joining them. latenciesMs holds uploads and ranks together.
struct Tally {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  std::vector<double> uploadsMs;
  std::vector<double> ranksMs;
  std::vector<std::string> errors;
  std::map<Failure, size_t> failures;
};

// One client's share of the run, on its own thread and with its own HTTP client. Results gather in
// local containers and go into tally once at the end, so clients do not contend for its lock
// between requests.
void RunClient(const Options& o, int client, int count, Clock::time_point deadline, Tally& tally) {
  httplib::Client http(o.host, o.port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_connection_timeout(5);
  http.set_read_timeout(5);
  std::vector<double> latencies;
  latencies.reserve(static_cast<size_t>(count));
  std::vector<double> uploads;
  std::vector<double> ranks;
  std::vector<std::string> errors;
  std::map<Failure, size_t> failures;
  for (int i = 0; i < count; ++i) {
    // Checked between requests, so one already under way may finish after the deadline. The
    // requests left over count as failures but get one error line: stopping at i = 40 of 100 adds
    // 60.
    if (Clock::now() > deadline) {
      errors.push_back("client " + std::to_string(client) + ": out of time after " + std::to_string(i) + " requests");
      failures[Failure::OutOfTime] += static_cast<size_t>(count - i);
      break;
    }
    const auto start = Clock::now();
    std::string error;
    Failure kind = Failure::Status;
    // Sets kind as well as returning the message. A result without a response has no status to
    // read, so the transport error is looked at first.
    auto failed = [&](const char* what, const httplib::Result& res) {
      if (!res) {
        kind = TransportFailure(res.error());
        return std::string(what) + ": " + httplib::to_string(res.error());
      }
      kind = res->status == 503 ? Failure::Busy : Failure::Status;
      return std::string(what) + ": status " + std::to_string(res->status);
    };
    if (i % 2 == 0) {
      // A hundred players per client, each uploading a growing score.
      PlayerStats record;
      // i / 2 numbers the uploads: i = 0, 2 ... 198 go to players 0 to 99, and i = 200 returns to
      // player 0.
      record.advId = "load-" + std::to_string(client) + "-" + std::to_string(i / 2 % 100);
      record.clientId = record.advId;
      record.clientVersion = 1;
      record.scorePoints = 100 + i;
      // Rises by one when a player comes round again, so that no counter falls, which the server
      // would refuse: i = 0 gives 1 game, 0 won, 1 lost; i = 200 gives 2 games, 1 won, 1 lost.
      record.gamesStarted = 1 + i / 200;
      record.gamesWon = record.gamesStarted / 2;
      record.gamesLost = record.gamesStarted - record.gamesWon;
      const auto res = http.Put("/rest/leaderboard/v3/playerStats", ToJson(record), "application/json");
      if (!res || res->status != 200) error = failed("upload", res);
    } else {
      // Keeps the points between 0 and 4999: i = 1 asks for 7, i = 715 for 5.
      const std::string query = "/rest/leaderboard/v3/leaderboardStats?points=" + std::to_string(i * 7 % 5000) +
                                "&clientVersion=1&hours=48";
      const auto res = http.Get(query);
      std::string parseError;
      if (!res || res->status != 200) {
        error = failed("rank", res);
      } else if (!LeaderboardStatsFromJson(res->body, parseError)) {
        error = "rank: unreadable answer " + parseError;
        kind = Failure::Unreadable;
      }
    }
    // Failed requests are timed too, so the number of latencies is the number of requests
    // attempted.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    latencies.push_back(ms);
    (i % 2 == 0 ? uploads : ranks).push_back(ms);
    if (!error.empty()) {
      errors.push_back("client " + std::to_string(client) + ": " + error);
      ++failures[kind];
    }
  }
  const std::lock_guard lock(tally.mutex);
  tally.latenciesMs.insert(tally.latenciesMs.end(), latencies.begin(), latencies.end());
  tally.uploadsMs.insert(tally.uploadsMs.end(), uploads.begin(), uploads.end());
  tally.ranksMs.insert(tally.ranksMs.end(), ranks.begin(), ranks.end());
  tally.errors.insert(tally.errors.end(), errors.begin(), errors.end());
  for (const auto& [kind, n] : failures) tally.failures[kind] += n;
}

// Takes the value at the nearest index, without interpolating; the input must be in ascending
// order. For 100 values and p = 0.99, 98.01 + 0.5 is cut to index 98.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  // A server that closes a connection under a request must show up as a broken request in the
  // report, not end the run: writes to such a socket fail with EPIPE instead of raising SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  Options o;
  bool haveServer = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::cout << USAGE;
      return 0;
    }
    // Options other than --help take a value, so a last argument standing alone is a usage error.
    if (i + 1 >= argc) {
      std::cerr << USAGE;
      return 2;
    }
    const std::string v = argv[++i];
    bool ok = true;
    if (a == "--server") {
      const auto address = ParseListenAddress(v);
      // ParseListenAddress accepts port 0, which has a meaning for binding but none for
      // connecting.
      ok = address && address->port > 0;
      if (ok) {
        o.host = address->host;
        o.port = address->port;
        haveServer = true;
      }
    } else if (a == "--requests") {
      ok = ParsePositive(v, o.requests);
    } else if (a == "--clients") {
      ok = ParsePositive(v, o.clients);
    } else if (a == "--max-seconds") {
      int s = 0;
      ok = ParsePositive(v, s);
      o.maxSeconds = s;
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << "cardgame-leaderboard-load: bad option " << a << " " << v << "\n" << USAGE;
      return 2;
    }
  }
  if (!haveServer) {
    std::cerr << USAGE;
    return 2;
  }

  Tally tally;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.maxSeconds));
  std::vector<std::thread> clients;
  for (int c = 0; c < o.clients; ++c) {
    // The first requests % clients threads take one request more, so the shares add up exactly: 10
    // requests for 4 clients become 3, 3, 2, 2. With more clients than requests some get 0 and
    // send nothing.
    const int count = o.requests / o.clients + (c < o.requests % o.clients ? 1 : 0);
    // std::thread copies its arguments, hence the reference wrappers; o and tally outlive the
    // threads because main joins them below.
    clients.emplace_back(RunClient, std::cref(o), c, count, deadline, std::ref(tally));
  }
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(tally.latenciesMs.begin(), tally.latenciesMs.end());
  const size_t done = tally.latenciesMs.size();
  std::printf("requests: %zu of %d from %d clients\n", done, o.requests, o.clients);
  size_t failed = 0;
  for (const auto& [kind, n] : tally.failures) failed += n;
  std::printf("failed requests: %zu\n", failed);
  // operator[] adds a zero for a kind that did not occur, so it is printed as well.
  for (const Failure f : FAILURES) std::printf("  %s: %zu\n", FailureName(f), tally.failures[f]);
  std::printf("seconds: %.3f\n", seconds);
  std::printf("requests per second: %.0f\n", seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  std::printf("latency ms: p50 %.3f, p99 %.3f, max %.3f\n", Percentile(tally.latenciesMs, 0.50),
              Percentile(tally.latenciesMs, 0.99), done ? tally.latenciesMs.back() : 0.0);
  for (auto* kind : {&tally.uploadsMs, &tally.ranksMs}) {
    std::sort(kind->begin(), kind->end());
    std::printf("%s: %.0f per second, latency ms p50 %.3f, p99 %.3f\n", kind == &tally.uploadsMs ? "uploads" : "ranks",
                seconds > 0 ? static_cast<double>(kind->size()) / seconds : 0.0, Percentile(*kind, 0.50),
                Percentile(*kind, 0.99));
  }
  for (size_t i = 0; i < tally.errors.size() && i < 10; ++i) std::fprintf(stderr, "%s\n", tally.errors[i].c_str());
  // Requests skipped at the deadline have no latency, so done falls short of the total then.
  return tally.errors.empty() && done == static_cast<size_t>(o.requests) ? 0 : 1;
}

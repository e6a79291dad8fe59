/*
 * Starts the leaderboard server from its command line and runs it until a signal or a failure ends
 * it. Options are checked first; then the store, SQLite or Redis, is built, the server is bound to
 * its address, and a second thread waits for the stop signals while the main thread serves. The
 * exit code is 1 for a failure while starting or serving and 2 for bad arguments.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "LeaderboardServer.h"
#include "RedisLeaderboardStore.h"
#include "SqliteLeaderboardStore.h"

namespace {

const char* const USAGE =
    "Usage: cardgame-leaderboard [--listen HOST:PORT] (--db FILE | --redis HOST:PORT [--redis-prefix P]\n"
    "                            [--redis-shards N]) [--workers N] [--connections-per-client N]\n"
    "                            [--uploads-per-minute N] [--allow-origin ORIGIN]...\n"
    "  --listen HOST:PORT   where to serve (default 127.0.0.1:8765); port 0 picks a free port\n"
    "  --db FILE            keep the records in this SQLite database, created when missing\n"
    "  --redis HOST:PORT    keep them in Redis, or in the Redis Cluster this node belongs to; any\n"
    "                       number of servers may share one\n"
    "  --redis-prefix P     the start of every key (default cardgame:lb:), so boards can share a Redis\n"
    "  --redis-shards N     ranking sets the records are spread over (default 1, or 16 in a cluster);\n"
    "                       fixed when a board is first used\n"
    "  --workers N          requests whose store work runs at once (default 64); connections that\n"
    "                       wait for bytes take none\n"
    "  --connections-per-client N\n"
    "                       connections one address may hold (default 16); raise it behind a proxy\n"
    "                       or load balancer, where every connection comes from its address\n"
    "  --uploads-per-minute N\n"
    "                       uploads one address may make in a minute, 429 beyond (default 60; 0: no\n"
    "                       limit); raise it behind a proxy or load balancer too\n"
    "  --allow-origin ORIGIN\n"
    "                       answer browser pages from this origin (\"https://example.org\") with the\n"
    "                       cross-origin headers; may be given again for more origins\n"
    "Prints \"Listening on http://HOST:PORT\" once it serves; SIGINT or SIGTERM stops it.\n"
    "There is no authentication: serve on a public address only behind something that adds it.\n";

// A whole positive decimal number, or none.
std::optional<int> Count(const std::string& text) {
  // std::stoi throws on text that does not start with a number and on values beyond int, but stops
  // quietly at a later stray character: "12abc" gives 12 with 2 of 5 characters used, and is
  // refused.
  try {
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used == text.size() && v > 0) return v;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

int Usage(const std::string& error) {
  std::cerr << "cardgame-leaderboard: " << error << "\n" << USAGE;
  return 2;
}

// Each connection takes a descriptor; the usual soft limit of 1024 is far below what the server
// admits.
void RaiseDescriptorLimit() {
  // Raising the soft limit up to the hard one needs no privilege. A failure is ignored, and the
  // server runs with the limit it has.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ListenAddress listen;
  std::string db;
  std::optional<ListenAddress> redis;
  RedisLeaderboardStore::Options redisOptions;
  // Tells an explicit --redis-shards 1 from the default 1, which a cluster turns into 16.
  bool shardsGiven = false;
  EventHttpServer::Limits limits;
  LeaderboardServer::Rules rules;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
    const bool counted = a == "--redis-shards" || a == "--workers" || a == "--connections-per-client";
    if (a != "--listen" && a != "--db" && a != "--redis" && a != "--redis-prefix" && a != "--allow-origin" &&
        a != "--uploads-per-minute" && !counted)
      return Usage("unknown option '" + a + "'");
    if (i + 1 >= argc) return Usage("option " + a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--db") {
      db = v;
    } else if (a == "--allow-origin") {
      if (v.empty() || v == "*") return Usage("option --allow-origin takes one origin, not '" + v + "'");
      rules.allowedOrigins.push_back(v);
    } else if (a == "--uploads-per-minute") {
      // Count refuses 0, which is a valid value here and means no limit, so it is let through
      // first.
      const std::optional<int> n = v == "0" ? 0 : Count(v);
      if (!n) return Usage("option " + a + " takes a number, not '" + v + "'");
      rules.uploadsPerMinute = static_cast<size_t>(*n);
    } else if (a == "--redis-prefix") {
      redisOptions.prefix = v;
    } else if (counted) {
      const std::optional<int> n = Count(v);
      if (!n) return Usage("option " + a + " takes a positive number, not '" + v + "'");
      if (a == "--redis-shards") {
        redisOptions.shards = *n;
        shardsGiven = true;
      } else if (a == "--workers") {
        limits.workers = static_cast<size_t>(*n);
      } else {
        limits.connectionsPerClient = static_cast<size_t>(*n);
      }
    } else if (const auto parsed = ParseListenAddress(v); parsed && (a == "--listen" || parsed->port > 0)) {
      (a == "--listen" ? listen : redis.emplace()) = *parsed;
    } else {
      // Reached by --redis with port 0 as well: a free port can be picked for listening, but not
      // for connecting.
      return Usage("option " + a + " takes HOST:PORT, not '" + v + "'");
    }
  }
  // Both sides are equal when neither store or both are given, so exactly one passes. An empty
  // --db value counts as not given.
  if (db.empty() == !redis) return Usage("give the records' place: --db FILE or --redis HOST:PORT");

  RaiseDescriptorLimit();
  // The signals go to one thread that stops the server; block them before any other thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit this mask. One started earlier could receive a signal unblocked, and the
  // default action would end the process without a call to Stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    std::unique_ptr<LeaderboardStore> store;
    if (redis) {
      // The client connects here, before the shard count is settled, because only then is it known
      // whether the node belongs to a cluster.
      auto client = std::make_shared<RedisClient>(redis->host, redis->port);
      if (!shardsGiven && client->IsCluster()) redisOptions.shards = 16;
      store = std::make_unique<RedisLeaderboardStore>(client, redisOptions);
    } else {
      store = std::make_unique<SqliteLeaderboardStore>(db);
    }
    // The store is declared before the server and so outlives it.
    LeaderboardServer server(*store, {}, {}, limits, rules);
    const int port = server.Bind(listen.host, listen.port);
    if (port < 0) {
      std::cerr << "cardgame-leaderboard: cannot listen on " << listen.host << ":" << listen.port << "\n";
      return 1;
    }
    // The colons of an IPv6 address would run into the one before the port, so such a host is put
    // in brackets.
    const bool v6 = listen.host.find(':') != std::string::npos;
    // std::endl flushes, so a program reading this through a pipe learns the port at once, also
    // when port 0 was asked for.
    std::cout << "Listening on http://" << (v6 ? "[" + listen.host + "]" : listen.host) << ":" << port << std::endl;

    std::thread stopper([&] {
      int signal = 0;
      // sigwait takes the blocked signal without a handler, so Stop runs as ordinary code on this
      // thread, free of a handler's limits.
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    const bool served = server.Serve();
    // Wakes the stopper when serving ended for another reason than a signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses server and stopSignals by reference and must end before they go. Destroying
    // a std::thread that is still joinable would also end the process.
    stopper.join();
    if (!served) {
      std::cerr << "cardgame-leaderboard: serving failed\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "cardgame-leaderboard: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

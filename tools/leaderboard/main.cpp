#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include "LeaderboardServer.h"

namespace {

const char* const USAGE =
    "Usage: cardgame-leaderboard [--listen HOST:PORT] --db FILE\n"
    "  --listen HOST:PORT   where to serve (default 127.0.0.1:8765); port 0 picks a free port\n"
    "  --db FILE            the SQLite database of the records, created when missing\n"
    "Prints \"Listening on http://HOST:PORT\" once it serves; SIGINT or SIGTERM stops it.\n"
    "There is no authentication: serve on a public address only behind something that adds it.\n";

int Usage(const std::string& error) {
  std::cerr << "cardgame-leaderboard: " << error << "\n" << USAGE;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ListenAddress listen;
  std::string db;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
    if (a != "--listen" && a != "--db") return Usage("unknown option '" + a + "'");
    if (i + 1 >= argc) return Usage("option " + a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--db") {
      db = v;
    } else if (const auto parsed = ParseListenAddress(v)) {
      listen = *parsed;
    } else {
      return Usage("option --listen takes HOST:PORT, not '" + v + "'");
    }
  }
  if (db.empty()) return Usage("give the database with --db FILE");

  // The signals go to one thread that stops the server; block them before any other thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    LeaderboardStore store(db);
    LeaderboardServer server(store);
    const int port = server.Bind(listen.host, listen.port);
    if (port < 0) {
      std::cerr << "cardgame-leaderboard: cannot listen on " << listen.host << ":" << listen.port << "\n";
      return 1;
    }
    const bool v6 = listen.host.find(':') != std::string::npos;
    std::cout << "Listening on http://" << (v6 ? "[" + listen.host + "]" : listen.host) << ":" << port << std::endl;

    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    const bool served = server.Serve();
    // Wakes the stopper when serving ended for another reason than a signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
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

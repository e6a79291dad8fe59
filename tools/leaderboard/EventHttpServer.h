#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "HttpExchange.h"

// An HTTP/1.1 server on one event loop: a connection that waits for bytes holds a socket and a few
// kilobytes, never a thread, so clients that connect and stay quiet, or dribble a head, cost the
// others nothing but memory. Whole requests go to the handler on a pool of workers, off the loop,
// so a slow handler (a store that takes its time) never holds up reading, writing or accepting.
//
// What it refuses, and how: an address beyond its share of connections, or any connection beyond
// the total, gets 503 at once and is closed; a request must arrive whole within a time, a kept-alive
// connection may idle only so long, an answer must go out within a time (else the connection is
// dropped); a head beyond its budget gets 431 (414 while still in its request line, or when the
// target alone is too long), too many header fields 431, a body beyond its budget 413, a request
// the parser rejects or an HTTP/1.1 one without Host 400, and requests the workers cannot take up
// any more 503. Each answered request gives one log line, without its query.
class EventHttpServer {
 public:
  struct Limits {
    size_t workers = 64;  // handler calls at once
    size_t queuedRequests = 1024;  // waiting for a worker
    size_t connectionsPerClient = 16;
    size_t connections = 60'000;  // from everyone together
    // From the first byte of a request (or from the connection, for its first) to its last.
    std::chrono::milliseconds requestArrival{10'000};
    // How long a kept-alive connection may idle between requests.
    std::chrono::milliseconds idle{5'000};
    std::chrono::milliseconds write{5'000};
    size_t headBytes = 16 * 1024;  // request line and headers
    size_t targetBytes = 8 * 1024;
    size_t headerCount = 64;
    size_t bodyBytes = 16 * 1024;
    size_t requestsPerConnection = 100;
  };
  using Handler = std::function<HttpAnswer(const HttpRequest&)>;
  using LogLine = std::function<void(const std::string&)>;

  EventHttpServer(Limits limits, Handler handler, LogLine log);
  ~EventHttpServer();
  EventHttpServer(const EventHttpServer&) = delete;
  EventHttpServer& operator=(const EventHttpServer&) = delete;

  // Listens on host:port (0 picks a free port); the port bound, or -1.
  int Bind(const std::string& host, int port);
  // Runs the loop on this thread until Stop; false when nothing was bound.
  bool Serve();
  bool IsRunning() const { return running_; }
  // From any thread, also before Serve: Serve then returns at once.
  void Stop();
  const Limits& GetLimits() const { return limits_; }

 private:
  struct Impl;
  class Connection;
  const Limits limits_;
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> running_{false};
};

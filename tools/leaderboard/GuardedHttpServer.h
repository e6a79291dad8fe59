#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

// An HTTP server that a few hostile or broken clients cannot stall or bloat: a client address holds
// only so many connections at once, a request must arrive whole within a time limit, the head of
// a request is bounded in size and in header count, and connections beyond what the workers can
// take are turned away at once rather than queued without end.
// It takes over the library's per-connection hook (process_and_close_socket) and reads through a
// stream of its own before handing each request to the library's protected process_request: the
// library's own loop has neither a total time nor a byte limit for a request.
class GuardedHttpServer : public httplib::Server {
 public:
  struct Limits {
    size_t workers = 64;
    size_t connectionsPerClient = 16;
    size_t queuedConnections = 1024;
    // From the first byte of a request (or from the connection, for its first) to its last.
    std::chrono::milliseconds requestArrival{10'000};
    // How long a kept-alive connection may idle between requests.
    std::chrono::milliseconds idle{5'000};
    std::chrono::milliseconds write{5'000};
    size_t headBytes = 16 * 1024;  // request line and headers
    size_t headerCount = 64;
    size_t bodyBytes = 16 * 1024;
    size_t requestsPerConnection = 100;
  };

  explicit GuardedHttpServer(Limits limits);
  const Limits& GetLimits() const { return limits_; }
  // The library listens with a backlog of a few connections: when many clients connect at once
  // the kernel drops the rest, and they stall or fail. Call after binding.
  void WidenBacklog();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Admit(const std::string& client);
  void Leave(const std::string& client);

  const Limits limits_;
  std::mutex clientsMutex_;
  std::map<std::string, size_t> clients_;
};

#include "GuardedHttpServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set while a connection is handed over with no worker and no room in the queue for it.
thread_local bool t_turnAway = false;

// Runs connections on a fixed set of workers; a connection that finds the queue full is handled on
// the accepting thread instead, which only turns it away.
class WorkerPool : public httplib::TaskQueue {
 public:
  WorkerPool(size_t workers, size_t maxQueued) : maxQueued_(maxQueued) {
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~WorkerPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    {
      const std::lock_guard lock(mutex_);
      if (queue_.size() < maxQueued_) {
        queue_.push_back(std::move(fn));
        wake_.notify_one();
        return;
      }
    }
    t_turnAway = true;
    fn();
    t_turnAway = false;
  }

  void shutdown() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Queued connections still get closed on the way out.
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  }

  const size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

std::string AddressText(const sockaddr_storage& address, socklen_t length, int& port) {
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(), host.size(), service.data(),
                  service.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "";
  port = std::atoi(service.data());
  return host.data();
}

// How a worker reads and writes one connection: every read waits no later than the request's
// deadline, and a request may take no more than its byte budget, so neither a slow sender nor an
// endless head can hold a worker or fill memory.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const GuardedHttpServer::Limits& limits, std::function<bool()> stopped)
      : sock_(sock), limits_(limits), stopped_(std::move(stopped)) {}

  void BeginRequest(Clock::time_point deadline) {
    deadline_ = deadline;
    budget_ = limits_.headBytes + limits_.bodyBytes;
  }
  // A request ran out of time or of budget, or the peer went away: the connection is done.
  bool Broken() const { return broken_; }
  // Whether a byte of a next request is there before the deadline.
  bool AwaitBytes(Clock::time_point deadline) { return begin_ < end_ || WaitFor(POLLIN, deadline); }

  bool is_readable() const override { return begin_ < end_ || WaitFor(POLLIN, deadline_); }
  bool is_writable() const override { return WaitFor(POLLOUT, Clock::now() + limits_.write); }

  ssize_t read(char* ptr, size_t size) override {
    if (budget_ == 0 || (begin_ == end_ && !Fill())) {
      broken_ = true;
      return -1;
    }
    const size_t n = std::min({size, end_ - begin_, budget_});
    std::memcpy(ptr, buffer_.data() + begin_, n);
    begin_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const auto deadline = Clock::now() + limits_.write;
    size_t sent = 0;
    while (sent < size) {
      if (!WaitFor(POLLOUT, deadline)) return -1;
      const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = AddressText(address, length, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = AddressText(address, length, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Waits in short steps, so that a stopping server is not held up by a quiet connection.
  bool WaitFor(short events, Clock::time_point deadline) const {
    for (;;) {
      if (stopped_()) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{sock_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }
  bool Fill() {
    for (;;) {
      if (!WaitFor(POLLIN, deadline_)) return false;
      const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
      return true;
    }
  }

  const socket_t sock_;
  const GuardedHttpServer::Limits& limits_;
  const std::function<bool()> stopped_;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t budget_ = 0;
  bool broken_ = false;
  Clock::time_point deadline_{};
};

void Close(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

GuardedHttpServer::GuardedHttpServer(Limits limits) : limits_(limits) {
  new_task_queue = [this] { return new WorkerPool(limits_.workers, limits_.queuedConnections); };
  set_payload_max_length(limits_.bodyBytes);
  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.headers.size() <= limits_.headerCount) return HandlerResponse::Unhandled;
    res.status = 431;
    res.set_content("too many header fields\n", "text/plain");
    return HandlerResponse::Handled;
  });
}

void GuardedHttpServer::WidenBacklog() {
  // Listening again on a listening socket only changes its backlog.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool GuardedHttpServer::Admit(const std::string& client) {
  const std::lock_guard lock(clientsMutex_);
  size_t& held = clients_[client];
  if (held >= limits_.connectionsPerClient) return false;
  ++held;
  return true;
}

void GuardedHttpServer::Leave(const std::string& client) {
  const std::lock_guard lock(clientsMutex_);
  const auto it = clients_.find(client);
  if (it != clients_.end() && --it->second == 0) clients_.erase(it);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  const auto stopped = [this] { return svr_sock_ == INVALID_SOCKET; };
  GuardedStream strm(sock, limits_, stopped);
  std::string client;
  int port = 0;
  strm.get_remote_ip_and_port(client, port);
  if (t_turnAway || !Admit(client)) {
    // Told without waiting: a client that does not read its answer must not hold this thread.
    static constexpr char BUSY[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(sock, BUSY, sizeof BUSY - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    Close(sock);
    return false;
  }
  for (size_t n = 0; n < limits_.requestsPerConnection && !stopped(); ++n) {
    // The first request counts from the connection, the later ones from their first byte.
    if (n > 0 && !strm.AwaitBytes(Clock::now() + limits_.idle)) break;
    strm.BeginRequest(Clock::now() + limits_.requestArrival);
    bool closed = false;
    const bool ok = process_request(strm, n + 1 == limits_.requestsPerConnection, closed, [](httplib::Request&) {});
    if (!ok || closed || strm.Broken()) break;
  }
  Leave(client);
  Close(sock);
  return true;
}

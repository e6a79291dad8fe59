#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LeaderboardServer.h"
#include "LeaderboardStore.h"
#include "SqliteLeaderboardStore.h"

// What a test server saw of one request.
struct SeenRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
};

// Runs an httplib server on 127.0.0.1 and a free port for the lifetime of the object.
class ServerThread {
 public:
  ServerThread() = default;
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  ~ServerThread() { Stop(); }

  // Serves on a thread and returns once the server accepts connections.
  void Start(int port, std::function<void()> serve, const std::function<bool()>& running, std::function<void()> stop) {
    if (port <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    port_ = port;
    stop_ = std::move(stop);
    thread_ = std::thread(std::move(serve));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!thread_.joinable()) return;
    stop_();
    thread_.join();
  }
  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::thread thread_;
  std::function<void()> stop_;
  int port_ = 0;
};

// Answers every request with what the test scripted for its method and path (200 and an empty body
// otherwise) and keeps what it saw.
class RecordingServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };

  RecordingServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      SeenRequest seen{req.method, req.target, req.body};
      const std::lock_guard lock(mutex_);
      seen_.push_back(std::move(seen));
      const auto it = answers_.find(req.method + " " + req.path);
      const Answer answer = it == answers_.end() ? Answer{} : it->second;
      res.status = answer.status;
      if (!answer.body.empty()) res.set_content(answer.body, "application/json");
    };
    server_.Get(".*", handle);
    server_.Put(".*", handle);
    thread_.Start(
        server_.bind_to_any_port("127.0.0.1"), [this] { server_.listen_after_bind(); },
        [this] { return server_.is_running(); }, [this] { server_.stop(); });
  }

  void Script(const std::string& methodAndPath, int status, std::string body = {}) {
    const std::lock_guard lock(mutex_);
    answers_[methodAndPath] = {status, std::move(body)};
  }
  std::vector<SeenRequest> Seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string Url() const { return thread_.Url(); }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<SeenRequest> seen_;
  httplib::Server server_;
  ServerThread thread_;  // last: stops before the rest goes
};

// The real leaderboard server in-process, with a clock the test sets: on a fresh SQLite database,
// or on the store given.
class TestLeaderboard {
 public:
  explicit TestLeaderboard(const std::filesystem::path& db, EventHttpServer::Limits limits = {},
                           LeaderboardRules rules = {})
      : TestLeaderboard(std::make_unique<SqliteLeaderboardStore>(db.string()), limits, std::move(rules)) {}
  explicit TestLeaderboard(std::unique_ptr<LeaderboardStore> store, EventHttpServer::Limits limits = {},
                           LeaderboardRules rules = {})
      : store_(std::move(store)),
        server_(
            *store_, [this] { return nowMs.load(); },
            [this](const std::string& line) {
              const std::lock_guard lock(mutex_);
              log_.push_back(line);
            },
            limits, std::move(rules)) {
    thread_.Start(
        server_.Bind("127.0.0.1", 0), [this] { server_.Serve(); }, [this] { return server_.IsRunning(); },
        [this] { server_.Stop(); });
  }

  std::string Url() const { return thread_.Url(); }
  int Port() const { return thread_.Port(); }
  std::vector<std::string> Log() const {
    const std::lock_guard lock(mutex_);
    return log_;
  }
  LeaderboardStore& Store() { return *store_; }

  std::atomic<int64_t> nowMs{1'700'000'000'000};

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::unique_ptr<LeaderboardStore> store_;
  LeaderboardServer server_;
  ServerThread thread_;
};

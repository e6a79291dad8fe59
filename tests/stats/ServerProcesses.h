#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "RedisServers.h"

// The server program, as deployed, on a free loopback port with its log in folder, for the life of
// the object; started with StartTracked, so it dies with the test.
class LeaderboardProcess {
 public:
  LeaderboardProcess(const std::filesystem::path& folder, std::vector<std::string> args) : log_(folder / "server.log") {
    std::filesystem::create_directories(folder);
    args.insert(args.begin(), {CARDGAME_LEADERBOARD, "--listen", "127.0.0.1:0"});
    pid_ = StartTracked(args, log_);
    const std::string prefix = "Listening on http://127.0.0.1:";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const std::string log = ReadText(log_);
      if (const size_t at = log.find(prefix); at != std::string::npos && log.find('\n', at) != std::string::npos) {
        port_ = std::stoi(log.substr(at + prefix.size()));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Kill();
    throw std::runtime_error("the leaderboard server did not start; see " + log_.string());
  }
  ~LeaderboardProcess() { Kill(); }
  LeaderboardProcess(const LeaderboardProcess&) = delete;
  LeaderboardProcess& operator=(const LeaderboardProcess&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Ends it at once, as a crash would.
  void Kill() { StopTracked(pid_); }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Where haproxy is: on the PATH, or in the system folders a user's PATH may leave out.
inline std::string HaproxyProgram() {
  std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
  folders += ":/usr/sbin:/usr/local/sbin";
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');)
    if (!folder.empty() && ::access((std::filesystem::path(folder) / "haproxy").c_str(), X_OK) == 0)
      return (std::filesystem::path(folder) / "haproxy").string();
  return "haproxy";
}

// HAProxy running a configuration file, its settings given through the environment, its log in
// folder, for the life of the object; started with StartTracked, so it dies with the test.
class HaproxyProcess {
 public:
  // Returns once a connection to listenPort is accepted.
  HaproxyProcess(const std::filesystem::path& folder, const std::filesystem::path& config, int listenPort,
                 const Environment& environment)
      : log_(folder / "haproxy.log") {
    std::filesystem::create_directories(folder);
    pid_ = StartTracked({HaproxyProgram(), "-db", "-f", config.string()}, log_, environment);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (pid_ > 0 && !LoopbackPortFree(listenPort)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    StopTracked(pid_);
    throw std::runtime_error("haproxy did not start (scripts/setup.sh installs it); see " + log_.string());
  }
  ~HaproxyProcess() { StopTracked(pid_); }
  HaproxyProcess(const HaproxyProcess&) = delete;
  HaproxyProcess& operator=(const HaproxyProcess&) = delete;

  const std::filesystem::path& Log() const { return log_; }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

// A server's health as the statistics page at statsPort tells it ("UP", "DOWN", ...), or "".
inline std::string HaproxyServerStatus(int statsPort, const std::string& backend, const std::string& server) {
  httplib::Client http("127.0.0.1", statsPort);
  http.set_read_timeout(2);
  http.set_url_encode(false);  // ";csv" asks for the page as CSV
  const auto res = http.Get("/;csv");
  if (!res || res->status != 200) return "";
  std::istringstream lines(res->body);
  std::string line;
  size_t statusColumn = std::string::npos;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    if (line.starts_with("# ")) {
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == "status") statusColumn = i;
    } else if (cells.size() > 1 && statusColumn < cells.size() && cells[0] == backend && cells[1] == server) {
      return cells[statusColumn];
    }
  }
  return "";
}

#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RedisClient.h"

// Whether nothing listens on this loopback port now.
inline bool LoopbackPortFree(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return free;
}

// A loopback port that is free, and whose cluster bus port (10000 above) is free too.
inline int FreeRedisPort() {
  static std::mt19937 random(std::random_device{}());
  for (int tries = 0; tries < 200; ++tries) {
    const int port = std::uniform_int_distribution<int>(20000, 54999)(random);
    if (LoopbackPortFree(port) && LoopbackPortFree(port + 10000)) return port;
  }
  throw std::runtime_error("no free loopback port for redis-server");
}

// In a forked child: becomes the program, its output appended to log.
[[noreturn]] inline void ExecWithLog(std::vector<std::string>& args, const std::filesystem::path& log) {
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Runs a program and waits for it; its output goes to log. The exit status, or -1.
inline int RunProgram(std::vector<std::string> args, const std::filesystem::path& log) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ExecWithLog(args, log);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One redis-server on a free loopback port with its data in folder, for the life of the object.
// It writes every acknowledged write to its append-only file before answering. It dies with the
// test (also when the test crashes), and when CARDGAME_REDIS_PIDS names a folder, its process id
// is left there for the test script to clean up after.
class RedisProcess {
 public:
  RedisProcess(std::filesystem::path folder, std::vector<std::string> extra = {})
      : folder_(std::move(folder)), extra_(std::move(extra)) {
    std::filesystem::create_directories(folder_);
    for (int tries = 0; tries < 5; ++tries) {
      port_ = FreeRedisPort();
      if (Start()) return;
    }
    throw std::runtime_error("redis-server did not start; see " + (folder_ / "redis.log").string() +
                             " (scripts/setup.sh installs it)");
  }
  ~RedisProcess() { Kill(); }
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  int Port() const { return port_; }
  const std::filesystem::path& Folder() const { return folder_; }

  // Starts it (again) on its port and folder; true once it answers.
  bool Start() {
    std::vector<std::string> args = {"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                     "--dir", folder_.string(), "--save", "", "--appendonly", "yes",
                                     "--appendfsync", "always", "--daemonize", "no", "--logfile", ""};
    args.insert(args.end(), extra_.begin(), extra_.end());
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ExecWithLog(args, folder_ / "redis.log");
    }
    if (const char* pids = std::getenv("CARDGAME_REDIS_PIDS"); pids && *pids)
      std::ofstream(std::filesystem::path(pids) / std::to_string(pid_)) << pid_ << "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      try {
        RedisClient probe("127.0.0.1", port_, std::chrono::milliseconds(500));
        return true;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    Kill();
    return false;
  }

  // Ends it at once, as a crash or a power cut would: no chance to write anything more.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    if (const char* pids = std::getenv("CARDGAME_REDIS_PIDS"); pids && *pids) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(pids) / std::to_string(pid_), ec);
    }
    pid_ = -1;
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> extra_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A Redis Cluster of three masters on loopback ports, every slot served, for the life of the object.
class RedisClusterProcesses {
 public:
  // beforeForming runs once the nodes are up but know nothing of one another yet.
  explicit RedisClusterProcesses(const std::filesystem::path& folder, const std::function<void(int seedPort)>& beforeForming = {}) {
    for (int i = 0; i < 3; ++i)
      nodes_.push_back(std::make_unique<RedisProcess>(
          folder / ("node" + std::to_string(i)),
          std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-node-timeout", "2000"}));
    if (beforeForming) beforeForming(nodes_.front()->Port());
    std::vector<std::string> create = {"redis-cli", "--cluster", "create"};
    for (const auto& n : nodes_) create.push_back("127.0.0.1:" + std::to_string(n->Port()));
    create.insert(create.end(), {"--cluster-replicas", "0", "--cluster-yes"});
    if (RunProgram(create, folder / "create.log") != 0)
      throw std::runtime_error("redis-cli --cluster create failed; see " + (folder / "create.log").string());
    // Every node must know every slot's owner before the cluster answers reliably.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (const auto& n : nodes_) {
      RedisClient node("127.0.0.1", n->Port());
      while (node.Command("", {"CLUSTER", "INFO"}).text.find("cluster_state:ok") == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) throw std::runtime_error("the cluster did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }

  int SeedPort() const { return nodes_.front()->Port(); }
  // How many keys each node holds.
  std::vector<long long> KeysPerNode(const std::filesystem::path& scratch) {
    std::vector<long long> keys;
    for (const auto& n : nodes_) {
      const auto out = scratch / ("dbsize-" + std::to_string(n->Port()));
      std::filesystem::remove(out);
      RunProgram({"redis-cli", "-p", std::to_string(n->Port()), "DBSIZE"}, out);
      std::ifstream in(out);
      long long count = -1;
      in >> count;
      keys.push_back(count);
    }
    return keys;
  }
  RedisProcess& Node(size_t i) { return *nodes_[i]; }

 private:
  std::vector<std::unique_ptr<RedisProcess>> nodes_;
};

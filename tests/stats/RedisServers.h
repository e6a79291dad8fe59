#pragma once

#include <fcntl.h>
#include <hiredis/hiredis.h>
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
#include <utility>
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

using Environment = std::vector<std::pair<std::string, std::string>>;

// In a forked child: becomes the program, its output appended to log.
[[noreturn]] inline void ExecWithLog(std::vector<std::string>& args, const std::filesystem::path& log,
                                     const Environment& environment = {}) {
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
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

// Starts a program in the background with its output appended to log. It dies with the test (also
// when the test crashes), and when CARDGAME_REDIS_PIDS names a folder, its process id is left there
// for the test script to clean up after. The process id, or -1.
inline pid_t StartTracked(std::vector<std::string> args, const std::filesystem::path& log,
                          const Environment& environment = {}) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ExecWithLog(args, log, environment);
  }
  if (const char* pids = std::getenv("CARDGAME_REDIS_PIDS"); pids && *pids)
    std::ofstream(std::filesystem::path(pids) / std::to_string(pid)) << pid << "\n";
  return pid;
}

// Ends a program StartTracked started with signal (at once, as a crash would, by default) and
// waits for it; pid becomes -1.
inline void StopTracked(pid_t& pid, int signal = SIGKILL) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  ::waitpid(pid, nullptr, 0);
  if (const char* pids = std::getenv("CARDGAME_REDIS_PIDS"); pids && *pids) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(pids) / std::to_string(pid), ec);
  }
  pid = -1;
}

// One command to the Redis node on this loopback port itself, not routed anywhere: its answer as
// text (an integer as digits, an array as its elements' texts, one a line), or "" when it did not
// answer.
inline std::string AskRedisNode(int port, const std::vector<std::string>& command) {
  const timeval timeout{2, 0};
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port, timeout);
  if (!c || c->err) {
    if (c) redisFree(c);
    return "";
  }
  redisSetTimeout(c, timeout);
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& a : command) {
    argv.push_back(a.c_str());
    lengths.push_back(a.size());
  }
  auto* reply = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  std::string text;
  const std::function<void(const redisReply*)> add = [&](const redisReply* r) {
    if (r->type == REDIS_REPLY_INTEGER) text += std::to_string(r->integer) + "\n";
    else if (r->type == REDIS_REPLY_ARRAY)
      for (size_t i = 0; i < r->elements; ++i) add(r->element[i]);
    else if (r->str) text += std::string(r->str, r->len) + "\n";
  };
  if (reply) {
    add(reply);
    freeReplyObject(reply);
  }
  redisFree(c);
  return text;
}

// One redis-server on a free loopback port with its data in folder, for the life of the object.
// It writes every acknowledged write to its append-only file before answering. It is started with
// StartTracked: it dies with the test, and the test script can stop what a dead test left.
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
    pid_ = StartTracked(args, folder_ / "redis.log");
    if (pid_ < 0) return false;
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
  void Kill() { StopTracked(pid_); }
  // Freezes it (SIGSTOP) and lets it go on (SIGCONT): a node that is there but does not answer.
  void Pause() const { ::kill(pid_, SIGSTOP); }
  void Resume() const { ::kill(pid_, SIGCONT); }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> extra_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A Redis Cluster of three masters on loopback ports, every slot served, each master with
// replicasPerMaster replicas in sync, for the life of the object.
class RedisClusterProcesses {
 public:
  // beforeForming runs once the nodes are up but know nothing of one another yet.
  explicit RedisClusterProcesses(const std::filesystem::path& folder, const std::function<void(int seedPort)>& beforeForming = {},
                                 int replicasPerMaster = 0) {
    for (int i = 0; i < 3 * (1 + replicasPerMaster); ++i)
      nodes_.push_back(std::make_unique<RedisProcess>(
          folder / ("node" + std::to_string(i)),
          std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-node-timeout", "2000"}));
    if (beforeForming) beforeForming(nodes_.front()->Port());
    std::vector<std::string> create = {"redis-cli", "--cluster", "create"};
    for (const auto& n : nodes_) create.push_back("127.0.0.1:" + std::to_string(n->Port()));
    create.insert(create.end(), {"--cluster-replicas", std::to_string(replicasPerMaster), "--cluster-yes"});
    if (RunProgram(create, folder / "create.log") != 0)
      throw std::runtime_error("redis-cli --cluster create failed; see " + (folder / "create.log").string());
    // Every node must know every slot's owner before the cluster answers reliably, and every
    // replica must have caught up with its master.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const auto& n : nodes_)
      while (!Settled(n->Port())) {
        if (std::chrono::steady_clock::now() > end) throw std::runtime_error("the cluster did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
  }

  // Whether the node sees the cluster whole and, if it is a replica, is in sync with its master.
  static bool Settled(int port) {
    if (AskRedisNode(port, {"CLUSTER", "INFO"}).find("cluster_state:ok") == std::string::npos) return false;
    const std::string replication = AskRedisNode(port, {"INFO", "replication"});
    return replication.find("role:master") != std::string::npos ||
           replication.find("master_link_status:up") != std::string::npos;
  }
  // Whether the node on port is a master now.
  static bool IsMaster(int port) { return AskRedisNode(port, {"ROLE"}).starts_with("master\n"); }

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
  size_t Size() const { return nodes_.size(); }

 private:
  std::vector<std::unique_ptr<RedisProcess>> nodes_;
};

#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;

// One reply of Redis, copied out of the client library's own.
struct RedisValue {
  enum class Kind { Nil, Text, Integer, Array, Status, Error };
  Kind kind = Kind::Nil;
  std::string text;  // Text, Status and Error
  long long integer = 0;
  std::vector<RedisValue> elements;

  bool IsError() const { return kind == Kind::Error; }
};

using RedisCommand = std::vector<std::string>;

// Commands that must run on one node, in order, one after the other: all their keys share the slot
// of key (a hash tag makes sure of that).
struct RedisBatch {
  std::string key;
  std::vector<RedisCommand> commands;
  // Answered only once every replica of its node has confirmed its writes (WAIT), so that a
  // replica promoted after the node dies holds everything that was answered.
  bool replicated = false;
};

// The cluster slot of a key: CRC16 of the key, or of its hash tag (the text between the first '{'
// and the next '}', when not empty), modulo 16384.
uint16_t RedisKeySlot(std::string_view key);

// A thread-safe client of one Redis server or of a Redis Cluster, which it recognises by itself.
// Keeps a few connections per node and opens more when every one is in use. In a cluster it routes
// each batch by the slot of its key, follows ASK to a slot's importing node, and learns the slot map
// anew when a node answers MOVED or cannot be reached: after a failover, from the nodes still up.
class RedisClient {
 public:
  // Connects to host:port; throws std::runtime_error when Redis does not answer.
  RedisClient(std::string host, int port, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  bool IsCluster() const { return cluster_; }
  // The number of nodes that serve slots (1 without a cluster).
  size_t NodeCount();

  // Sends each batch to its node, all of them before reading any answer, so that batches on
  // different nodes are under way together; answers per batch, one per command. Error replies are
  // answers like any other; throws std::runtime_error when Redis cannot be reached, keeps
  // redirecting, or its replicas did not confirm a replicated batch in time.
  std::vector<std::vector<RedisValue>> Run(const std::vector<RedisBatch>& batches);
  std::vector<RedisValue> Run(std::string_view key, std::vector<RedisCommand> commands);
  RedisValue Command(std::string_view key, RedisCommand command);

 private:
  struct Node {
    std::string host;
    int port = 0;
    std::mutex mutex;
    std::vector<redisContext*> idle;
    int replicas = -1;  // replicas in sync, as the node last told; -1 before it was asked
    std::chrono::steady_clock::time_point replicasAskedAt;
  };

  Node& NodeAt(const std::string& host, int port);  // mapMutex_ held exclusively
  Node* NodeNamed(std::string_view address, const Node& answering);
  Node* NodeFor(std::string_view key);
  redisContext* Borrow(Node& node);
  void GiveBack(Node& node, redisContext* c);
  // How many replicas the node has in sync, asked on c at most once a second unless fresh is set;
  // -1 when c broke.
  int ReplicasOf(Node& node, redisContext* c, bool fresh);
  // Learns the slot map, unless it was learnt anew since generation seen.
  void RefreshSlots(uint64_t seen);

  const std::string seedHost_;
  const int seedPort_;
  const std::chrono::milliseconds timeout_;
  bool cluster_ = false;
  std::mutex refreshMutex_;
  std::atomic<uint64_t> generation_{0};  // slot maps learnt so far
  std::shared_mutex mapMutex_;
  std::map<std::string, std::unique_ptr<Node>> nodes_;
  std::array<Node*, 16384> slots_{};
  Node* single_ = nullptr;
};

/*
 * Sends commands to one Redis server or to a cluster and copies the answers into RedisValue. The
 * constructor asks the seed host whether it belongs to a cluster and, if so, loads the slot table;
 * from then on Run picks a node by slot, borrows a connection, queues the commands, reads the
 * answers and repeats what was redirected or cut off. mapMutex_ guards nodes_ and slots_, each
 * node's own mutex guards its idle connections, and the two are never held together. Nodes stay in
 * nodes_ until destruction, so Node pointers remain valid after mapMutex_ is released.
 */
#include "RedisClient.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

// CRC16-CCITT (XMODEM): polynomial 0x1021, initial value 0, as cluster slots are computed.
uint16_t Crc16(std::string_view data) {
  uint16_t crc = 0;
  for (const char ch : data) {
    crc = static_cast<uint16_t>(crc ^ (static_cast<uint8_t>(ch) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

timeval ToTimeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  // 1500 ms gives tv_sec 1 and tv_usec 500000.
  tv.tv_usec = static_cast<suseconds_t>(ms.count() % 1000 * 1000);
  return tv;
}

// Recurses into arrays, so nested answers such as those of EXEC and CLUSTER SLOTS come out whole.
// The result owns its text, so the caller can free the reply right after. Nil and reply types not
// listed keep the default kind Nil.
RedisValue Copy(const redisReply* r) {
  RedisValue v;
  switch (r->type) {
    case REDIS_REPLY_STRING:
      v.kind = RedisValue::Kind::Text;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      v.kind = RedisValue::Kind::Status;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      v.kind = RedisValue::Kind::Error;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_INTEGER:
      v.kind = RedisValue::Kind::Integer;
      v.integer = r->integer;
      break;
    case REDIS_REPLY_ARRAY:
      v.kind = RedisValue::Kind::Array;
      v.elements.reserve(r->elements);
      for (size_t i = 0; i < r->elements; ++i) v.elements.push_back(Copy(r->element[i]));
      break;
    default:
      break;
  }
  return v;
}

// Puts the command into the connection's output buffer, which redisGetReply sends later. Run must
// therefore read one reply for each command queued here.
void Append(redisContext* c, const RedisCommand& command) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  argv.reserve(command.size());
  lengths.reserve(command.size());
  for (const std::string& a : command) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

// Which redirection, if any, an answer asks for.
enum class Redirect { None, Moved, Again };

// EXECABORT, the answer to EXEC after a queued command was refused, counts as no redirection; Run
// finds the cause in the earlier reply.
Redirect RedirectOf(const RedisValue& v) {
  if (!v.IsError()) return Redirect::None;
  if (v.text.starts_with("MOVED ")) return Redirect::Moved;
  // A slot in migration, or a cluster that is settling: the same request succeeds a little later.
  if (v.text.starts_with("ASK ") || v.text.starts_with("TRYAGAIN") || v.text.starts_with("CLUSTERDOWN"))
    return Redirect::Again;
  return Redirect::None;
}

// Rounds in Run, the first included. The pauses of 5 << attempt ms come before attempts 2 to 5
// (counted from 0): 20, 40, 80 and 160 ms, 300 ms in all.
constexpr int MAX_ATTEMPTS = 6;

}  // namespace

uint16_t RedisKeySlot(std::string_view key) {
  const size_t open = key.find('{');
  if (open != std::string_view::npos) {
    const size_t close = key.find('}', open + 1);
    // The tag must not be empty: "cardgame:lb:{lb3}:all:points" hashes just "lb3", while in "a{}b"
    // open is 1 and close is 2, so the whole key is hashed.
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  return static_cast<uint16_t>(Crc16(key) % 16384);
}

RedisClient::RedisClient(std::string host, int port, std::chrono::milliseconds timeout)
    : seedHost_(std::move(host)), seedPort_(port), timeout_(timeout) {
  {
    const std::unique_lock lock(mapMutex_);
    // NodeFor answers single_ as long as cluster_ is false, so this must be set before the first
    // Command below.
    single_ = &NodeAt(seedHost_, seedPort_);
  }
  const RedisValue info = Command("", {"INFO", "cluster"});
  if (info.IsError()) throw std::runtime_error("Redis at " + seedHost_ + ":" + std::to_string(seedPort_) + ": " + info.text);
  // Written here alone, before other threads can use the object, so later reads need no lock.
  cluster_ = info.text.find("cluster_enabled:1") != std::string::npos;
  if (cluster_) RefreshSlots();
}

// Frees idle connections only, so no call may still be running with a borrowed one.
RedisClient::~RedisClient() {
  for (auto& [name, node] : nodes_)
    for (redisContext* c : node->idle) redisFree(c);
}

size_t RedisClient::NodeCount() {
  if (!cluster_) return 1;
  const std::shared_lock lock(mapMutex_);
  std::vector<Node*> seen;
  for (Node* n : slots_)
    if (n && std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
  return seen.size();
}

// Finds or creates the entry for host:port without connecting, so no network wait happens under
// the lock. A Node keeps its address as the map grows, which slots_ and single_ rely on.
RedisClient::Node& RedisClient::NodeAt(const std::string& host, int port) {
  std::unique_ptr<Node>& node = nodes_[host + ":" + std::to_string(port)];
  if (!node) {
    node = std::make_unique<Node>();
    node->host = host;
    node->port = port;
  }
  return *node;
}

RedisClient::Node* RedisClient::NodeFor(std::string_view key) {
  const std::shared_lock lock(mapMutex_);
  if (!cluster_) return single_;
  Node* node = slots_[RedisKeySlot(key)];
  // A slot with no known owner goes to the seed node; if that answers MOVED, Run reloads the
  // table.
  return node ? node : single_;
}

// Takes the connection returned last, or opens one with the lock released, so that a slow connect
// does not hold up other users of the node. An idle connection is not tested here; a dead one
// shows when its reply is read. The caller must end with GiveBack or redisFree.
redisContext* RedisClient::Borrow(Node& node) {
  {
    const std::lock_guard lock(node.mutex);
    if (!node.idle.empty()) {
      redisContext* c = node.idle.back();
      node.idle.pop_back();
      return c;
    }
  }
  redisContext* c = redisConnectWithTimeout(node.host.c_str(), node.port, ToTimeval(timeout_));
  if (!c || c->err) {
    const std::string why = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    throw std::runtime_error("cannot reach Redis at " + node.host + ":" + std::to_string(node.port) + ": " + why);
  }
  redisSetTimeout(c, ToTimeval(timeout_));
  return c;
}

// The connection must have no unread replies left, or the next borrower would receive answers to
// somebody else's commands.
void RedisClient::GiveBack(Node& node, redisContext* c) {
  const std::lock_guard lock(node.mutex);
  node.idle.push_back(c);
}

// Asks the seed, then the known nodes, until one returns the table. If none does it throws and
// slots_ stays as it was. Call it without holding mapMutex_, which it takes itself.
void RedisClient::RefreshSlots() {
  std::vector<std::pair<std::string, int>> candidates{{seedHost_, seedPort_}};
  {
    const std::shared_lock lock(mapMutex_);
    for (const auto& [name, node] : nodes_) candidates.emplace_back(node->host, node->port);
  }
  std::string lastError = "no node answered";
  for (const auto& [host, port] : candidates) {
    Node* asked = nullptr;
    {
      const std::unique_lock lock(mapMutex_);
      asked = &NodeAt(host, port);
    }
    RedisValue slots;
    try {
      redisContext* c = Borrow(*asked);
      auto* reply = static_cast<redisReply*>(redisCommand(c, "CLUSTER SLOTS"));
      if (!reply) {
        lastError = c->errstr;
        redisFree(c);
        continue;
      }
      slots = Copy(reply);
      freeReplyObject(reply);
      GiveBack(*asked, c);
    } catch (const std::runtime_error& e) {
      lastError = e.what();
      continue;
    }
    if (slots.kind != RedisValue::Kind::Array) {
      lastError = "CLUSTER SLOTS: " + slots.text;
      continue;
    }
    // Emptied and refilled under one exclusive lock, so that NodeFor never sees a half-built
    // table.
    const std::unique_lock lock(mapMutex_);
    slots_.fill(nullptr);
    for (const RedisValue& range : slots.elements) {
      // A range holds its first slot, its last slot, the master and then any replicas, which are
      // ignored here. A node begins with its host and port.
      if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
      const RedisValue& master = range.elements[2];
      // An empty host means the node that answered.
      const std::string nodeHost = master.elements[0].text.empty() ? host : master.elements[0].text;
      Node& n = NodeAt(nodeHost, static_cast<int>(master.elements[1].integer));
      // The last slot belongs to the range: 0 to 5460 fills 5461 entries. The bounds keep an odd
      // answer from writing outside slots_.
      for (long long s = range.elements[0].integer; s <= range.elements[1].integer && s < 16384; ++s)
        if (s >= 0) slots_[static_cast<size_t>(s)] = &n;
    }
    return;
  }
  throw std::runtime_error("cannot learn the cluster's slots: " + lastError);
}

// Works in rounds over the indexes of unanswered batches, so the answers keep the caller's order.
// A batch is repeated whole even if part of it already ran, so its commands must bear running
// twice. When it throws, other batches may have taken effect.
std::vector<std::vector<RedisValue>> RedisClient::Run(const std::vector<RedisBatch>& batches) {
  std::vector<std::vector<RedisValue>> answers(batches.size());
  std::vector<size_t> pending(batches.size());
  for (size_t i = 0; i < batches.size(); ++i) pending[i] = i;
  std::string lastProblem;
  for (int attempt = 0; attempt < MAX_ATTEMPTS && !pending.empty(); ++attempt) {
    // The first repeat comes at once, since a fresh connection or a reloaded slot table may be all
    // it needs.
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
    // Batches grouped by node; every group's commands are written before any answer is read.
    std::vector<std::pair<Node*, std::vector<size_t>>> groups;
    for (const size_t i : pending) {
      // Looked up anew each round, because RefreshSlots may have given the slot to another node.
      Node* node = NodeFor(batches[i].key);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == node; });
      if (it == groups.end()) {
        groups.push_back({node, {}});
        it = groups.end() - 1;
      }
      it->second.push_back(i);
    }
    std::vector<redisContext*> connections(groups.size(), nullptr);
    std::vector<size_t> again;
    bool moved = false;
    for (size_t g = 0; g < groups.size(); ++g) {
      try {
        connections[g] = Borrow(*groups[g].first);
      } catch (const std::runtime_error& e) {
        lastProblem = e.what();
        again.insert(again.end(), groups[g].second.begin(), groups[g].second.end());
        continue;
      }
      for (const size_t i : groups[g].second)
        for (const RedisCommand& command : batches[i].commands) Append(connections[g], command);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
      redisContext* c = connections[g];
      if (!c) continue;
      bool broken = false;
      for (const size_t i : groups[g].second) {
        std::vector<RedisValue> replies;
        // After a failed read the group's remaining batches read nothing and go straight to the
        // next round.
        for (size_t k = 0; k < batches[i].commands.size() && !broken; ++k) {
          void* reply = nullptr;
          if (redisGetReply(c, &reply) != REDIS_OK || !reply) {
            // A connection that died (Redis restarted, or a timeout): drop it and try once more.
            lastProblem = std::string("Redis at ") + groups[g].first->host + ":" +
                          std::to_string(groups[g].first->port) + ": " + (c->errstr[0] ? c->errstr : "no answer");
            broken = true;
            break;
          }
          replies.push_back(Copy(static_cast<redisReply*>(reply)));
          freeReplyObject(reply);
        }
        if (broken) {
          again.push_back(i);
          continue;
        }
        Redirect redirect = Redirect::None;
        // Checked only after every reply of the batch was read, so the connection stays in step
        // even if the batch is repeated.
        for (const RedisValue& v : replies)
          if (const Redirect r = RedirectOf(v); r != Redirect::None) {
            redirect = r;
            lastProblem = v.text;
          }
        if (redirect == Redirect::None) {
          answers[i] = std::move(replies);
        } else {
          moved = moved || redirect == Redirect::Moved;
          again.push_back(i);
        }
      }
      if (broken) {
        redisFree(c);
        // Its idle siblings most likely died of the same cause: open fresh ones instead.
        const std::lock_guard lock(groups[g].first->mutex);
        for (redisContext* idle : groups[g].first->idle) redisFree(idle);
        groups[g].first->idle.clear();
      } else {
        GiveBack(*groups[g].first, c);
      }
    }
    // One reload serves all batches that moved, and it runs after the connections are back in
    // their pools.
    if (moved && cluster_) RefreshSlots();
    pending = std::move(again);
  }
  if (!pending.empty()) throw std::runtime_error(lastProblem.empty() ? "Redis did not answer" : lastProblem);
  return answers;
}

std::vector<RedisValue> RedisClient::Run(std::string_view key, std::vector<RedisCommand> commands) {
  std::vector<RedisBatch> batches{{std::string(key), std::move(commands)}};
  return std::move(Run(batches).front());
}

RedisValue RedisClient::Command(std::string_view key, RedisCommand command) {
  std::vector<RedisCommand> commands{std::move(command)};
  return std::move(Run(key, std::move(commands)).front());
}

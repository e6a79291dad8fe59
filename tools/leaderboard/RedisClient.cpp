/*
 * Sends batches of commands to a single Redis server or a Redis Cluster and returns their replies
 * as plain values. Run is the core, and Command and the one-key Run are wrappers around it: it
 * finds the node for each batch's key in a slot map, pipelines the batches per node over pooled
 * connections, and repeats those that were redirected or lost. RefreshSlots rebuilds the map when
 * an attempt shows it may be out of date. mapMutex_ guards the map and the node table, and each
 * node's mutex guards its idle connections and replica count; no network call is made under
 * either.
 */
#include "RedisClient.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <thread>

namespace {

// CRC16-CCITT (XMODEM): polynomial 0x1021, initial value 0, as cluster slots are computed.
uint16_t Crc16(std::string_view data) {
  // Each byte enters at the high end, and the bit shifted out decides whether the polynomial is
  // applied. "123456789" gives 0x31C3.
  uint16_t crc = 0;
  for (const char ch : data) {
    crc = static_cast<uint16_t>(crc ^ (static_cast<uint8_t>(ch) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

// tv_usec takes just the part below a second: 1500 ms becomes 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>(ms.count() % 1000 * 1000);
  return tv;
}

// Deep copy, so the caller can free the hiredis reply straight after. Text is taken by length and
// may hold zero bytes. A nil, or a type not listed, leaves the value as constructed.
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

// Queues a command in the connection's output buffer; hiredis sends it when a reply is next asked
// for. Each command queued owes one reply, which must be read before the connection is reused.
// Lengths go along, so arguments may hold any bytes.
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
enum class Redirect { None, Moved, Ask, Again };

// Errors that match none of these prefixes are ordinary answers, which Run hands to its caller.
Redirect RedirectOf(const RedisValue& v) {
  if (!v.IsError()) return Redirect::None;
  if (v.text.starts_with("MOVED ")) return Redirect::Moved;
  // The slot is being migrated and this key has gone already: ask the importing node, this once.
  if (v.text.starts_with("ASK ")) return Redirect::Ask;
  // A migration that holds some of a transaction's keys on each side, or a cluster that is settling
  // after a failover: the same request succeeds a little later.
  if (v.text.starts_with("TRYAGAIN") || v.text.starts_with("CLUSTERDOWN")) return Redirect::Again;
  return Redirect::None;
}

// The "HOST:PORT" that ends a MOVED or ASK answer ("MOVED 3999 127.0.0.1:6381").
std::string_view RedirectAddress(std::string_view text) {
  const size_t space = text.rfind(' ');
  return space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
}

// The slot a MOVED answer names, or -1.
int RedirectSlot(std::string_view text) {
  // The slot stands between the first and the last space: "MOVED 3999 host:6381" gives 3999. The
  // range check matters because the result indexes slots_.
  const size_t first = text.find(' ');
  const size_t second = text.rfind(' ');
  if (first == std::string_view::npos || second <= first) return -1;
  int slot = -1;
  const auto [end, error] = std::from_chars(text.data() + first + 1, text.data() + second, slot);
  return error == std::errc() && end == text.data() + second && slot >= 0 && slot < 16384 ? slot : -1;
}

// Replicas that are in sync with a master, from its INFO replication ("slave0:ip=…,state=online,…").
int OnlineReplicas(std::string_view info) {
  int online = 0;
  for (size_t at = info.find("\nslave"); at != std::string_view::npos; at = info.find("\nslave", at + 1)) {
    const size_t end = info.find('\n', at + 1);
    const std::string_view line = info.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    // The digit after "slave" tells a replica's line from other fields that begin with the same
    // word, such as slave_repl_offset. A replica still loading its first copy has another state
    // and is not counted.
    if (line.size() > 5 && line[5] >= '0' && line[5] <= '9' && line.find("state=online") != std::string_view::npos)
      ++online;
  }
  return online;
}

// How long a write waits for its replicas, and how long a node's count of them is trusted.
constexpr std::chrono::milliseconds REPLICATION_WAIT(1000);
constexpr std::chrono::seconds REPLICAS_KEPT(1);

// The first retry follows at once; the later ones wait 20, 40, 80 and 160 ms, so a call sleeps at
// most about 300 ms between its attempts.
constexpr int MAX_ATTEMPTS = 6;

}  // namespace

// Keys with the same non-empty text between the first '{' and the next '}' share a slot, whatever
// surrounds it: "{ann}:a" and "{ann}:b" both hash "ann". With "{}" or no closing brace the whole
// key counts. "123456789" falls in slot 12739.
uint16_t RedisKeySlot(std::string_view key) {
  const size_t open = key.find('{');
  if (open != std::string_view::npos) {
    const size_t close = key.find('}', open + 1);
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  return static_cast<uint16_t>(Crc16(key) % 16384);
}

// Connects at once and throws std::runtime_error when the seed cannot be reached or refuses INFO.
// timeout holds for connecting and for each wait on the socket; as WAIT may hold its reply for
// REPLICATION_WAIT, a shorter timeout can end that read first and make Run repeat the group.
RedisClient::RedisClient(std::string host, int port, std::chrono::milliseconds timeout)
    : seedHost_(std::move(host)), seedPort_(port), timeout_(timeout) {
  {
    // The lock must be released before Command, which takes mapMutex_ again in NodeFor. single_
    // has to be set by then, since it is the node used while no slots are known.
    const std::unique_lock lock(mapMutex_);
    single_ = &NodeAt(seedHost_, seedPort_);
  }
  const RedisValue info = Command("", {"INFO", "cluster"});
  if (info.IsError()) throw std::runtime_error("Redis at " + seedHost_ + ":" + std::to_string(seedPort_) + ": " + info.text);
  cluster_ = info.text.find("cluster_enabled:1") != std::string::npos;
  if (cluster_) RefreshSlots(generation_);
}

// Frees idle connections; one borrowed by a Run still in progress is not in these lists, so calls
// must have ended.
RedisClient::~RedisClient() {
  for (auto& [name, node] : nodes_)
    for (redisContext* c : node->idle) redisFree(c);
}

// Counts the distinct nodes that own slots, which leaves out nodes that are known but serve none.
size_t RedisClient::NodeCount() {
  if (!cluster_) return 1;
  const std::shared_lock lock(mapMutex_);
  std::vector<Node*> seen;
  for (Node* n : slots_)
    if (n && std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
  return seen.size();
}

// Finds or creates the node; the caller holds mapMutex_ exclusively, as this may insert. The nodes
// are held by pointer and nothing here erases one, so a Node* stays valid after the lock is
// released.
RedisClient::Node& RedisClient::NodeAt(const std::string& host, int port) {
  std::unique_ptr<Node>& node = nodes_[host + ":" + std::to_string(port)];
  if (!node) {
    node = std::make_unique<Node>();
    node->host = host;
    node->port = port;
  }
  return *node;
}

// Turns a redirect's address into a node, or nullptr when it is malformed. Splitting at the last
// colon keeps the colons of an IPv6 host. It locks mapMutex_ itself, so the caller must not hold
// it.
RedisClient::Node* RedisClient::NodeNamed(std::string_view address, const Node& answering) {
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return nullptr;
  int port = 0;
  const auto [end, error] = std::from_chars(address.data() + colon + 1, address.data() + address.size(), port);
  if (error != std::errc() || end != address.data() + address.size() || port <= 0 || port > 65535) return nullptr;
  // An empty host means the host of the node that answered.
  const std::string host = colon == 0 ? answering.host : std::string(address.substr(0, colon));
  const std::unique_lock lock(mapMutex_);
  return &NodeAt(host, port);
}

RedisClient::Node* RedisClient::NodeFor(std::string_view key) {
  const std::shared_lock lock(mapMutex_);
  if (!cluster_) return single_;
  Node* node = slots_[RedisKeySlot(key)];
  // A slot without a known owner goes to the seed node; if that is the wrong one, its MOVED answer
  // tells Run the right one.
  return node ? node : single_;
}

// The caller owns the connection until it passes it to GiveBack or frees it. Connecting happens
// outside the node's lock, so a slow connect does not hold up threads that could take an idle
// connection. Throws when the node cannot be reached.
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

// Takes back healthy connections with no reply outstanding; a leftover reply would be read by the
// next borrower as the answer to its own command.
void RedisClient::GiveBack(Node& node, redisContext* c) {
  const std::lock_guard lock(node.mutex);
  node.idle.push_back(c);
}

// Returns the number of online replicas, or -1 when the connection failed and must be dropped. An
// error reply to INFO counts as 0, so no WAIT is sent. It reads the next reply on c, so nothing
// may be queued there. fresh skips the remembered count.
int RedisClient::ReplicasOf(Node& node, redisContext* c, bool fresh) {
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(node.mutex);
    if (!fresh && node.replicas >= 0 && now - node.replicasAskedAt < REPLICAS_KEPT) return node.replicas;
  }
  auto* reply = static_cast<redisReply*>(redisCommand(c, "INFO replication"));
  if (!reply) return -1;
  const RedisValue info = Copy(reply);
  freeReplyObject(reply);
  const int replicas = info.IsError() ? 0 : OnlineReplicas(info.text);
  const std::lock_guard lock(node.mutex);
  node.replicas = replicas;
  node.replicasAskedAt = now;
  return replicas;
}

void RedisClient::RefreshSlots(uint64_t seen) {
  // Many requests notice a failover at once: one of them asks, the others use its answer.
  const std::lock_guard refreshing(refreshMutex_);
  // seen is the generation the caller worked with. If two threads fail at generation 4, the first
  // moves it to 5 and the second returns here without asking again.
  if (generation_ != seen) return;
  std::vector<std::pair<std::string, int>> candidates{{seedHost_, seedPort_}};
  {
    // The addresses are copied so that the lock is not held during the network calls below. The
    // seed is tried first, then the nodes learned since, which may still answer when the seed is
    // down.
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
    // An error reply leaves the connection usable, so it has been given back already; the next
    // candidate is asked.
    if (slots.kind != RedisValue::Kind::Array) {
      lastError = "CLUSTER SLOTS: " + slots.text;
      continue;
    }
    const std::unique_lock lock(mapMutex_);
    // Slots that the answer does not cover stay null, and NodeFor sends their keys to the seed
    // node.
    slots_.fill(nullptr);
    for (const RedisValue& range : slots.elements) {
      if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
      const RedisValue& master = range.elements[2];
      // An empty host means the node that answered.
      const std::string nodeHost = master.elements[0].text.empty() ? host : master.elements[0].text;
      Node& n = NodeAt(nodeHost, static_cast<int>(master.elements[1].integer));
      // A range holds its first slot, its last slot and then the master: 0 to 5460 assigns 5461
      // entries to one node. The bounds keep a strange answer from writing outside the array.
      for (long long s = range.elements[0].integer; s <= range.elements[1].integer && s < 16384; ++s)
        if (s >= 0) slots_[static_cast<size_t>(s)] = &n;
    }
    ++generation_;
    return;
  }
  throw std::runtime_error("cannot learn the cluster's slots: " + lastError);
}

// Returns the replies in the order of the batches, or throws std::runtime_error if some batch is
// still unanswered after the last attempt or its replicas did not confirm in time. A lost
// connection does not tell whether its commands ran, so a batch can be carried out more than once
// and should bear repeating. Redis errors other than redirections come back as values.
std::vector<std::vector<RedisValue>> RedisClient::Run(const std::vector<RedisBatch>& batches) {
  std::vector<std::vector<RedisValue>> answers(batches.size());
  std::vector<size_t> pending(batches.size());
  for (size_t i = 0; i < batches.size(); ++i) pending[i] = i;
  // The node an ASK answer sent a batch to, for its next attempt only.
  std::vector<Node*> asked(batches.size(), nullptr);
  std::string lastProblem;
  // Kept apart from lastProblem because it outlives later attempts: such a write is not repeated,
  // but the call still ends in an exception.
  std::string unreplicated;
  for (int attempt = 0; attempt < MAX_ATTEMPTS && !pending.empty(); ++attempt) {
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
    // Read before the nodes are chosen, so that RefreshSlots can tell whether another thread has
    // renewed the map since.
    const uint64_t generation = generation_;
    // Batches grouped by node; every group's commands are written before any answer is read.
    struct Group {
      Node* node = nullptr;
      std::vector<size_t> batches;
      redisContext* connection = nullptr;
      int replicas = 0;  // the WAIT at the group's end waits for these
    };
    std::vector<Group> groups;
    for (const size_t i : pending) {
      Node* node = asked[i] ? asked[i] : NodeFor(batches[i].key);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.node == node; });
      if (it == groups.end()) it = groups.insert(groups.end(), Group{node, {}, nullptr, 0});
      it->batches.push_back(i);
    }
    std::vector<size_t> again;
    std::vector<Node*> nextAsked(batches.size(), nullptr);
    bool stale = false;  // a node moved slots or could not be reached: the map may be out of date
    // c is borrowed and so not in idle, which means it is freed once. A count of -1 makes the next
    // ReplicasOf ask again.
    const auto dropConnections = [&](Group& g, redisContext* c) {
      redisFree(c);
      // Its idle siblings most likely died of the same cause: open fresh ones instead.
      const std::lock_guard lock(g.node->mutex);
      for (redisContext* idle : g.node->idle) redisFree(idle);
      g.node->idle.clear();
      g.node->replicas = -1;
      stale = true;
    };
    const auto nodeProblem = [](const Node& n, redisContext* c) {
      return "Redis at " + n.host + ":" + std::to_string(n.port) + ": " + (c->errstr[0] ? c->errstr : "no answer");
    };
    for (Group& g : groups) {
      try {
        g.connection = Borrow(*g.node);
      } catch (const std::runtime_error& e) {
        // The group's connection stays null, so the reading loop skips it and its batches wait for
        // the next attempt.
        lastProblem = e.what();
        again.insert(again.end(), g.batches.begin(), g.batches.end());
        stale = true;
        continue;
      }
      if (std::any_of(g.batches.begin(), g.batches.end(), [&](size_t i) { return batches[i].replicated; })) {
        // Must come before anything is queued: the call waits for its own reply and would
        // otherwise receive the first batch's.
        g.replicas = ReplicasOf(*g.node, g.connection, false);
        if (g.replicas < 0) {
          lastProblem = nodeProblem(*g.node, g.connection);
          dropConnections(g, g.connection);
          g.connection = nullptr;
          again.insert(again.end(), g.batches.begin(), g.batches.end());
          continue;
        }
      }
      for (const size_t i : g.batches) {
        if (asked[i]) Append(g.connection, {"ASKING"});
        for (const RedisCommand& command : batches[i].commands) Append(g.connection, command);
      }
      // One WAIT at the end covers the writes queued before it on this connection, so the batches
      // of a group share its cost.
      if (g.replicas > 0)
        Append(g.connection, {"WAIT", std::to_string(g.replicas), std::to_string(REPLICATION_WAIT.count())});
    }
    for (Group& g : groups) {
      redisContext* c = g.connection;
      if (!c) continue;
      const auto read = [&](RedisValue& into) {
        void* reply = nullptr;
        if (redisGetReply(c, &reply) != REDIS_OK || !reply) return false;
        into = Copy(static_cast<redisReply*>(reply));
        freeReplyObject(reply);
        return true;
      };
      // Once set, the remaining batches of the group are put off without reading, because replies
      // can no longer be matched to commands.
      bool broken = false;
      std::vector<size_t> answered;
      for (const size_t i : g.batches) {
        std::vector<RedisValue> replies(batches[i].commands.size());
        RedisValue asking;
        // ASKING has a reply of its own; left unread, it would shift the later replies by one.
        broken = broken || (asked[i] && !read(asking));
        for (size_t k = 0; k < replies.size() && !broken; ++k) broken = !read(replies[k]);
        if (broken) {
          // A connection that died (Redis restarted or failed, or a timeout): drop it, try again.
          again.push_back(i);
          continue;
        }
        Redirect redirect = Redirect::None;
        // A redirection may stand on any command of the batch, and one is enough to repeat the
        // whole batch.
        for (const RedisValue& v : replies) {
          const Redirect r = RedirectOf(v);
          if (r == Redirect::None) continue;
          redirect = r;
          lastProblem = v.text;
          if (r == Redirect::Moved) {
            // The one slot is corrected at once, which helps even if the refresh after this
            // attempt fails; the refresh picks up other slots that moved too.
            stale = true;
            if (Node* to = NodeNamed(RedirectAddress(v.text), *g.node); to && RedirectSlot(v.text) >= 0) {
              const std::unique_lock lock(mapMutex_);
              slots_[static_cast<size_t>(RedirectSlot(v.text))] = to;
            }
          } else if (r == Redirect::Ask) {
            nextAsked[i] = NodeNamed(RedirectAddress(v.text), *g.node);
          }
        }
        if (redirect == Redirect::None) {
          answers[i] = std::move(replies);
          answered.push_back(i);
        } else {
          again.push_back(i);
        }
      }
      RedisValue acknowledged;
      // Read even when the batches were redirected, so that the connection goes back with no reply
      // pending.
      if (!broken && g.replicas > 0 && !read(acknowledged)) broken = true;
      if (broken) {
        lastProblem = nodeProblem(*g.node, c);
        // Nothing of this group counts as done: a write may have reached the node but not its replicas.
        for (const size_t i : answered) again.push_back(i);
        dropConnections(g, c);
        continue;
      }
      // Only what the node carried out needs its replicas; a batch it sent elsewhere is tried again.
      const bool confirming = g.replicas > 0 && std::any_of(answered.begin(), answered.end(),
                                                            [&](size_t i) { return batches[i].replicated; });
      if (confirming && (acknowledged.kind != RedisValue::Kind::Integer || acknowledged.integer < g.replicas)) {
        // A replica that went away no longer counts; one that is there and silent does.
        const int now = ReplicasOf(*g.node, c, true);
        const long long confirmed = acknowledged.kind == RedisValue::Kind::Integer ? acknowledged.integer : 0;
        if (now < 0 || confirmed < now) {
          unreplicated = "Redis at " + g.node->host + ":" + std::to_string(g.node->port) + ": " +
                         std::to_string(confirmed) + " of " + std::to_string(g.replicas) +
                         " replicas confirmed the write in time" +
                         (acknowledged.IsError() ? " (" + acknowledged.text + ")" : "");
        }
        if (now < 0) {
          // The batches were answered, so they are not repeated; the problem has been noted in
          // unreplicated.
          dropConnections(g, c);
          continue;
        }
      }
      GiveBack(*g.node, c);
    }
    if (stale && cluster_) {
      try {
        RefreshSlots(generation);
      } catch (const std::runtime_error& e) {
        // Not fatal: the next attempt goes on with the map as it stands.
        lastProblem = e.what();
      }
    }
    // Replaced as a whole, so an ASK target lasts for one attempt and the slot map decides again
    // after it.
    asked = std::move(nextAsked);
    pending = std::move(again);
  }
  // Unanswered batches are reported ahead of unconfirmed ones.
  if (!pending.empty()) throw std::runtime_error(lastProblem.empty() ? "Redis did not answer" : lastProblem);
  if (!unreplicated.empty()) throw std::runtime_error(unreplicated);
  return answers;
}

// One batch gives one list of replies, so front() exists. The batch's replicated flag is left at
// its default.
std::vector<RedisValue> RedisClient::Run(std::string_view key, std::vector<RedisCommand> commands) {
  std::vector<RedisBatch> batches{{std::string(key), std::move(commands)}};
  return std::move(Run(batches).front());
}

// One command gives one reply, so front() exists here as well; an error from Redis is returned,
// not thrown.
RedisValue RedisClient::Command(std::string_view key, RedisCommand command) {
  std::vector<RedisCommand> commands{std::move(command)};
  return std::move(Run(key, std::move(commands)).front());
}

// Figures of the leaderboard server over HTTP on loopback: rank and upload latency (p50, p99) on
// boards of 10 thousand to 10 million records active in the window, on SQLite and on Redis; and
// requests per second with 8 and 64 clients, uploads and ranks mixed, against one and two server
// processes. Redis runs with its append-only file synced on every write, as the README advises.
//
// The boards are large: run one engine or size at a time with --benchmark_filter, for example
//   bench_leaderboard --benchmark_filter='Redis/10000000'
// CARDGAME_BENCH_SQLITE_MAX (default 1000000) caps the SQLite boards, which fill slowly and whose
// rank grows with them.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/stats/RedisServers.h"
#include "LeaderboardServer.h"
#include "RedisLeaderboardStore.h"
#include "SqliteLeaderboardStore.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t HOUR_MS = 3600 * 1000;
const char* const PLAYER_STATS = "/rest/leaderboard/v3/playerStats";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t SqliteMax() {
  const char* v = std::getenv("CARDGAME_BENCH_SQLITE_MAX");
  return v ? std::atoll(v) : 1'000'000;
}

// CARDGAME_BENCH_APPENDFSYNC=everysec shows what syncing once a second instead would give.
std::string AppendFsync() {
  const char* v = std::getenv("CARDGAME_BENCH_APPENDFSYNC");
  return v ? v : "always";
}

std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cardgame-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Identifiers as long as the game's: a device's advertising id and a GUID, 36 characters each.
std::string DeviceId(int64_t i, unsigned kind) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4000-8000-%012llx", static_cast<unsigned>(i * 2654435761u), kind,
                static_cast<unsigned long long>(i));
  return text;
}

PlayerStats Record(int64_t i, int64_t score) {
  PlayerStats r;
  r.advId = DeviceId(i, 0xadu);
  r.clientId = DeviceId(i, 0xc1u);
  r.clientVersion = 1;
  r.scorePoints = score;
  r.gamesStarted = 10;
  r.gamesWon = 4;
  r.gamesLost = 6;
  return r;
}

// Scores as a board has them: many small, few large.
int64_t DrawScore(std::mt19937_64& random) {
  return static_cast<int64_t>(std::exponential_distribution<double>(1.0 / 3000.0)(random));
}

// One board at a time, kept between the benchmarks that use the same engine and size.
struct Board {
  std::string engine;
  int64_t size = 0;
  std::filesystem::path folder;
  std::unique_ptr<RedisProcess> redis;
  std::unique_ptr<RedisProcess> replica;  // engine "RedisWithReplica": uploads wait for it
  std::shared_ptr<RedisClient> client;
  std::unique_ptr<LeaderboardStore> store;
  double redisBytesPerRecord = 0;

  ~Board() {
    store.reset();
    client.reset();
    replica.reset();
    redis.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::unique_ptr<LeaderboardStore> NewStore() {
    if (engine == "Sqlite") return std::make_unique<SqliteLeaderboardStore>((folder / "leaderboard.db").string());
    return std::make_unique<RedisLeaderboardStore>(client, RedisLeaderboardStore::Options{});
  }
};

std::unique_ptr<Board> g_board;

// What Redis says it holds for data, in bytes ("used_memory" of INFO memory).
long long RedisUsedMemory(RedisClient& redis) {
  const std::string info = redis.Command("", {"INFO", "memory"}).text;
  const size_t at = info.find("used_memory:");
  return at == std::string::npos ? 0 : std::atoll(info.c_str() + at + 12);
}

Board& BoardOf(const std::string& engine, int64_t size) {
  if (g_board && g_board->engine == engine && g_board->size == size) return *g_board;
  g_board.reset();
  auto board = std::make_unique<Board>();
  board->engine = engine;
  board->size = size;
  board->folder = MakeFolder();
  if (engine != "Sqlite") {
    board->redis = std::make_unique<RedisProcess>(board->folder / "redis");
    if (engine == "RedisWithReplica") {
      board->replica = std::make_unique<RedisProcess>(
          board->folder / "replica", std::vector<std::string>{"--replicaof", "127.0.0.1", std::to_string(board->redis->Port())});
      const auto end = Clock::now() + std::chrono::seconds(20);
      while (AskRedisNode(board->redis->Port(), {"INFO", "replication"}).find("state=online") == std::string::npos) {
        if (Clock::now() > end) throw std::runtime_error("the replica did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    board->client = std::make_shared<RedisClient>("127.0.0.1", board->redis->Port());
  }
  board->store = board->NewStore();
  // The fill is an import, not acknowledged uploads: Redis need not sync each batch to disk, nor
  // rewrite its file while it grows (the rewrite forks, and a large board's copy may not fit).
  long long emptyMemory = 0;
  if (board->client) {
    board->client->Command("", {"CONFIG", "SET", "appendfsync", "no"});
    board->client->Command("", {"CONFIG", "SET", "auto-aof-rewrite-percentage", "0"});
    if (board->replica) AskRedisNode(board->replica->Port(), {"CONFIG", "SET", "appendfsync", "no"});
    emptyMemory = RedisUsedMemory(*board->client);
  }
  // Every record active within the last 47 hours; filled in batches, as an import would, from a
  // few threads so that Redis always has the next batch at hand.
  const int64_t now = NowMs();
  const auto start = Clock::now();
  const int fillers = engine == "Sqlite" ? 1 : 4;
  std::vector<std::thread> threads;
  std::mutex failureMutex;
  std::string failure;
  for (int f = 0; f < fillers; ++f)
    threads.emplace_back([&, f] {
      std::mt19937_64 random(static_cast<uint64_t>(7 + f));
      std::vector<std::pair<PlayerStats, int64_t>> batch;
      try {
        for (int64_t i = f; i < size; i += fillers) {
          batch.emplace_back(Record(i, DrawScore(random)), now - static_cast<int64_t>(random() % (47 * HOUR_MS)));
          if (batch.size() == 5000 || i + fillers >= size) {
            board->store->PutMany(batch);
            batch.clear();
          }
        }
      } catch (const std::exception& e) {
        const std::lock_guard lock(failureMutex);
        failure = e.what();
      }
    });
  for (std::thread& t : threads) t.join();
  if (!failure.empty()) throw std::runtime_error("filling the board failed: " + failure);
  const double fillSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (board->client) {
    board->client->Command("", {"CONFIG", "SET", "appendfsync", AppendFsync()});
    if (board->replica) AskRedisNode(board->replica->Port(), {"CONFIG", "SET", "appendfsync", AppendFsync()});
    board->redisBytesPerRecord =
        static_cast<double>(RedisUsedMemory(*board->client) - emptyMemory) / static_cast<double>(size);
  }
  std::fprintf(stderr, "filled %s with %lld records in %.1f s\n", engine.c_str(), static_cast<long long>(size),
               fillSeconds);
  g_board = std::move(board);
  return *g_board;
}

// A server in this process on the board, with the real clock.
struct InProcessServer {
  explicit InProcessServer(LeaderboardStore& store)
      : server(store, {}, [](const std::string&) {}, {}, LeaderboardServer::Rules{{}, 0}) {
    port = server.Bind("127.0.0.1", 0);
    thread = std::thread([this] { server.Serve(); });
    while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~InProcessServer() {
    server.Stop();
    thread.join();
  }
  LeaderboardServer server;
  int port = 0;
  std::thread thread;
};

std::string RankTarget(int64_t points) {
  return "/rest/leaderboard/v3/leaderboardStats?points=" + std::to_string(points) + "&clientVersion=1&hours=48";
}

std::unique_ptr<httplib::Client> NewClient(int port) {
  auto http = std::make_unique<httplib::Client>("127.0.0.1", port);
  http->set_keep_alive(true);
  // As the game's HTTP layer does; else a body sent apart from its head waits for a delayed ack.
  http->set_tcp_nodelay(true);
  http->set_read_timeout(60);
  return http;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

bool SkipTooLarge(benchmark::State& state, const std::string& engine, int64_t size) {
  if (engine != "Sqlite" || size <= SqliteMax()) return false;
  state.SkipWithError("SQLite boards above CARDGAME_BENCH_SQLITE_MAX are left out: too slow to fill and to rank");
  return true;
}

// Rank requests one after another; latency of each.
void Rank(benchmark::State& state, const std::string& engine) {
  const int64_t size = state.range(0);
  if (SkipTooLarge(state, engine, size)) return;
  Board& board = BoardOf(engine, size);
  InProcessServer server(*board.store);
  auto http = NewClient(server.port);
  std::mt19937_64 random(11);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto res = http->Get(RankTarget(DrawScore(random)));
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!res || res->status != 200) state.SkipWithError("a rank request failed");
  }
  ReportPercentiles(state, ms);
  if (board.redisBytesPerRecord > 0) state.counters["redis_bytes_per_record"] = board.redisBytesPerRecord;
}

// Uploads one after another, alone or while rankClients ask for ranks all the time.
void Upload(benchmark::State& state, const std::string& engine, int rankClients) {
  const int64_t size = state.range(0);
  if (SkipTooLarge(state, engine, size)) return;
  Board& board = BoardOf(engine, size);
  InProcessServer server(*board.store);
  std::atomic<bool> stop{false};
  std::atomic<long> ranks{0};
  std::vector<std::thread> load;
  for (int c = 0; c < rankClients; ++c)
    load.emplace_back([&, c] {
      auto http = NewClient(server.port);
      std::mt19937_64 random(static_cast<uint64_t>(100 + c));
      while (!stop)
        if (const auto res = http->Get(RankTarget(DrawScore(random))); res && res->status == 200) ++ranks;
    });
  auto http = NewClient(server.port);
  std::mt19937_64 random(13);
  std::vector<double> ms;
  int64_t uploads = 0;
  const auto begin = Clock::now();
  for (auto _ : state) {
    // New players uploading: a player already on the board may only raise its record, which a
    // random score would not.
    const PlayerStats record = Record(size + uploads++, DrawScore(random));
    const auto start = Clock::now();
    const auto res = http->Put(PLAYER_STATS, ToJson(record), "application/json");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!res || res->status != 200) state.SkipWithError("an upload failed");
  }
  stop = true;
  for (std::thread& t : load) t.join();
  ReportPercentiles(state, ms);
  if (rankClients > 0)
    state.counters["ranks_per_s"] = static_cast<double>(ranks) / std::chrono::duration<double>(Clock::now() - begin).count();
}

// The server program, as deployed.
struct ServerProcess {
  explicit ServerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), {CARDGAME_LEADERBOARD, "--listen", "127.0.0.1:0", "--connections-per-client", "256",
                                "--uploads-per-minute", "0"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0 || ::read(fds[0], &c, 1) != 1) break;
      line += c;
    }
    ::close(fds[0]);
    const std::string prefix = "Listening on http://127.0.0.1:";
    if (!line.starts_with(prefix)) throw std::runtime_error("the server did not start: " + line);
    port = std::stoi(line.substr(prefix.size()));
  }
  ~ServerProcess() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  int port = 0;
};

// Clients that each alternate an upload and a rank request as fast as answers come, spread over
// the server processes; requests per second over all of them.
void Throughput(benchmark::State& state, const std::string& engine) {
  const int clients = static_cast<int>(state.range(0));
  const int processes = static_cast<int>(state.range(1));
  const int64_t size = 100'000;
  Board& board = BoardOf(engine, size);
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int p = 0; p < processes; ++p) {
    if (engine == "Sqlite")
      servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{"--db", (board.folder / "leaderboard.db").string()}));
    else
      servers.push_back(std::make_unique<ServerProcess>(
          std::vector<std::string>{"--redis", "127.0.0.1:" + std::to_string(board.redis->Port())}));
  }
  for (auto _ : state) {
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    const auto end = Clock::now() + std::chrono::seconds(5);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        auto http = NewClient(servers[static_cast<size_t>(c) % servers.size()]->port);
        std::mt19937_64 random(static_cast<uint64_t>(1000 + c));
        for (long i = 0; Clock::now() < end; ++i) {
          httplib::Result res =
              i % 2 == 0 ? http->Put(PLAYER_STATS,
                                     ToJson(Record(size + (int64_t{c} << 32) + i, DrawScore(random))),
                                     "application/json")
                         : http->Get(RankTarget(DrawScore(random)));
          if (res && res->status == 200) {
            ++done;
          } else if (failed++ == 0) {
            std::fprintf(stderr, "first failure: %s\n",
                         res ? ("status " + std::to_string(res->status)).c_str() : httplib::to_string(res.error()).c_str());
          }
        }
      });
    const auto start = Clock::now();
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["requests_per_s"] = static_cast<double>(done) / seconds;
    state.counters["failed"] = static_cast<double>(failed);
  }
}

const std::vector<int64_t> SIZES = {10'000, 100'000, 1'000'000, 10'000'000};

void Register() {
  for (const std::string engine : {"Sqlite", "Redis"}) {
    for (const int64_t size : SIZES) {
      const int64_t slowRanks = engine == "Sqlite" ? std::max<int64_t>(20, 200'000'000 / (size * 100)) : 2000;
      benchmark::RegisterBenchmark(("Rank/" + engine).c_str(), [engine](benchmark::State& s) { Rank(s, engine); })
          ->Arg(size)
          ->Iterations(std::min<int64_t>(2000, slowRanks))
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Upload/" + engine).c_str(), [engine](benchmark::State& s) { Upload(s, engine, 0); })
          ->Arg(size)
          ->Iterations(1000)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("UploadWhile8Rank/" + engine).c_str(),
                                   [engine](benchmark::State& s) { Upload(s, engine, 8); })
          ->Arg(size)
          ->Iterations(engine == "Sqlite" && size >= 1'000'000 ? 50 : 500)
          ->Unit(benchmark::kMillisecond);
    }
    if (engine == "Redis") {
      // What waiting for a replica costs an upload (the replica on the same machine).
      const std::string replicated = "RedisWithReplica";
      benchmark::RegisterBenchmark(("Upload/" + replicated).c_str(),
                                   [replicated](benchmark::State& s) { Upload(s, replicated, 0); })
          ->Arg(100'000)
          ->Iterations(1000)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("UploadWhile8Rank/" + replicated).c_str(),
                                   [replicated](benchmark::State& s) { Upload(s, replicated, 8); })
          ->Arg(100'000)
          ->Iterations(500)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("Throughput/" + engine).c_str(), [engine](benchmark::State& s) { Throughput(s, engine); })
        ->ArgNames({"clients", "processes"})
        ->Args({8, 1})
        ->Args({64, 1})
        ->Args({8, 2})
        ->Args({64, 2})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_board.reset();
  benchmark::Shutdown();
  return 0;
}

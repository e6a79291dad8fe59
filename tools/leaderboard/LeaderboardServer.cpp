/*
 * Answers the leaderboard's HTTP requests: each handler checks its input, asks the store and sends
 * the result as JSON, or refuses with a reason that also reaches the log. The constructor settles
 * the clock and the log function and registers the handlers; Bind must then succeed before Serve,
 * which holds its calling thread until Stop. Handlers run on the server's worker threads and share
 * the store, clock and log function, so all three must bear concurrent calls. Two atomic flags let
 * Serve and Stop meet in either order.
 */
#include "LeaderboardServer.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "UploadedRecord.h"

namespace {

constexpr const char* PLAYER_STATS_PATH = "/rest/leaderboard/v3/playerStats";
constexpr const char* LEADERBOARD_STATS_PATH = "/rest/leaderboard/v3/leaderboardStats";
constexpr const char* JSON = "application/json";

int64_t SystemClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The whole text must be one number that fits Int: "12x" leaves end short of the text's end, and
// from_chars reports an overflow as an error. It takes a minus sign but no plus sign or leading
// space.
template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Fills in the answer but does not end the handler, so the caller has to return right after it.
void BadRequest(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content(why + "\n", "text/plain");
  // The reason goes to the log line too; it names fields, never their values.
  res.set_header("X-Refused", why);
}

// A query parameter that must be there once, as a decimal integer.
template <typename Int>
std::optional<Int> IntegerParam(const httplib::Request& req, const char* name, httplib::Response& res) {
  // A repeated parameter such as "points=1&points=2" is refused rather than one value picked. Both
  // failures here have already filled res, so a caller that gets no value just returns.
  if (req.get_param_value_count(name) != 1) {
    BadRequest(res, std::string("give ") + name + " once");
    return std::nullopt;
  }
  const auto value = ParseInteger<Int>(req.get_param_value(name));
  if (!value) BadRequest(res, std::string(name) + " must be a decimal integer");
  return value;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  // The last colon divides host from port, because an IPv6 host has colons of its own:
  // "[::1]:8765" gives "[::1]", then "::1" without the brackets, and 8765.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const auto port = ParseInteger<int>(text.substr(colon + 1));
  if (host.empty() || !port || *port < 0 || *port > 65535) return std::nullopt;
  return ListenAddress{std::string(host), *port};
}

LeaderboardServer::LeaderboardServer(LeaderboardStore& store, Clock clock, LogLine log, GuardedHttpServer::Limits limits)
    : store_(store),
      clock_(std::move(clock)),
      log_(std::move(log)),
      server_(std::make_unique<GuardedHttpServer>(limits)) {
  // Calling an empty std::function throws, so both defaults must be in place before a request is
  // answered.
  if (!clock_) clock_ = SystemClockMs;
  if (!log_) log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  Route();
}

LeaderboardServer::~LeaderboardServer() { Stop(); }

int LeaderboardServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  if (bound > 0) server_->WidenBacklog();
  return bound;
}

bool LeaderboardServer::Serve() {
  // Announce first, then look: a Stop racing with us either sees us serving or is seen here.
  serving_ = true;
  // Serve sets serving_ and then reads stopRequested_; Stop sets stopRequested_ and then reads
  // serving_. With sequentially consistent atomics at least one sees the other; if either side
  // read first, both could miss. Nothing clears stopRequested_, so after a Stop any later Serve
  // returns true at once.
  if (stopRequested_) {
    serving_ = false;
    return true;
  }
  const bool served = server_->listen_after_bind();
  // Cleared also when listening failed; otherwise Stop would wait forever for an accept loop that
  // is not coming.
  serving_ = false;
  return served;
}

bool LeaderboardServer::IsRunning() const { return server_->is_running(); }

void LeaderboardServer::Stop() {
  stopRequested_ = true;
  // The library ignores a stop before its accept loop runs; wait for that loop, or for Serve's end.
  while (serving_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

void LeaderboardServer::Route() {
  httplib::Server& s = *server_;
  // Answers go out in more than one write; without this, delayed acknowledgements stall each one.
  s.set_tcp_nodelay(true);
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    // The path without its query: a device identifier has no place in the log.
    std::string line = req.remote_addr + " \"" + req.method + " " + req.path + "\" " + std::to_string(res.status) +
                       " " + std::to_string(res.body.size());
    if (res.has_header("X-Refused")) line += " refused: " + res.get_header_value("X-Refused");
    log_(line);
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    std::string what = "internal error";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    res.status = 500;
    res.set_content(what + "\n", "text/plain");
  });

  s.Put(PLAYER_STATS_PATH, [this](const httplib::Request& req, httplib::Response& res) {
    std::string error;
    const std::optional<PlayerStats> record = ParseUploadedRecord(req.body, error);
    if (!record) return BadRequest(res, error);
    // The store's Put leaves it to its caller to make sure that the record has a key.
    if (LeaderboardStore::RecordKey(*record).empty()) return BadRequest(res, "a record needs an advId or a clientId");
    // The answer is the record as stored, stamped with the server's clock and not with a time the
    // client sent.
    res.set_content(ToJson(store_.Put(*record, clock_())), JSON);
  });

  s.Get(PLAYER_STATS_PATH, [this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value_count("advId") != 1 || req.get_param_value("advId").empty())
      return BadRequest(res, "give advId once, not empty");
    const std::optional<PlayerStats> record = store_.FindByAdvId(req.get_param_value("advId"));
    if (!record) {
      res.status = 404;
      return;
    }
    res.set_content(ToJson(*record), JSON);
  });

  s.Get(LEADERBOARD_STATS_PATH, [this](const httplib::Request& req, httplib::Response& res) {
    const auto points = IntegerParam<int64_t>(req, "points", res);
    if (!points) return;
    const auto hours = IntegerParam<int64_t>(req, "hours", res);
    if (!hours) return;
    // The upper bound, 24 * 366 * 100 = 878400 hours, is about 3.16e12 milliseconds, so turning
    // the hours into milliseconds stays far inside int64_t.
    if (*hours < 1 || *hours > MAX_HOURS) return BadRequest(res, "hours must be from 1 to " + std::to_string(MAX_HOURS));
    // The client names its protocol version; every version so far is answered alike.
    if (req.has_param("clientVersion") && !IntegerParam<int32_t>(req, "clientVersion", res)) return;
    res.set_content(ToJson(store_.Rank(*points, *hours, clock_())), JSON);
  });
}

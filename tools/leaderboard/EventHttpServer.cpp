/*
 * Answers HTTP requests with one event loop for all socket work and a pool of workers that run the
 * handler. Bind has to succeed before Serve, which accepts clients and blocks until Stop. An
 * admitted socket becomes a Connection, kept alive by the shared pointer inside its pending
 * operation, that goes from head to body, handler and answer, then to the next request or its end.
 * The counters behind the limits belong to the loop thread and need no lock, so a worker posts its
 * answer back to the loop instead of changing them.
 */
#include "EventHttpServer.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

using Clock = std::chrono::steady_clock;

// Sent without waiting to a connection that is turned away: a client that does not read must not
// hold anything of ours.
void TurnAway(tcp::socket& socket, const std::string& why) {
  // The length counts the newline added after the reason: "too many connections" is 20 characters,
  // so 21 is sent.
  const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(why.size() + 1) + "\r\nConnection: close\r\n\r\n" + why + "\n";
  ::send(socket.native_handle(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

struct EventHttpServer::Impl {
  // Reads the server's limits while the server is still being constructed, so limits_ must be
  // initialised before impl_.
  Impl(EventHttpServer& s, Handler h, LogLine l)
      : server(s), handler(std::move(h)), log(std::move(l)), pool(s.limits_.workers) {}

  void Accept();
  void Admit(tcp::socket socket);

  EventHttpServer& server;

  // Several workers may call this at once, so whatever it shares must allow that.
  Handler handler;
  LogLine log;
  // Loop thread only.
  std::map<std::string, size_t> perClient;
  size_t open = 0;
  size_t pending = 0;  // requests handed to the workers and not yet answered
  // Member order matters: destroying the loop destroys its unfinished operations and the
  // Connections they hold, whose destructors still use the counters above. The acceptor and timer
  // need the loop, so they come after it.
  asio::io_context loop{1};
  tcp::acceptor acceptor{loop};
  asio::steady_timer acceptPause{loop};
  asio::thread_pool pool;
};

// Must be owned by a shared_ptr before Start, because every operation captures shared_from_this.
// When an operation ends without starting another, the last pointer goes and the socket closes.
class EventHttpServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(EventHttpServer& server, tcp::socket socket, std::string client)
      : impl_(*server.impl_),
        limits_(server.limits_),
        stream_(std::move(socket)),
        buffer_(limits_.headBytes + limits_.bodyBytes + 4096),
        client_(std::move(client)) {}

  // Undoes the counting in Admit. An address with nothing left open is erased, or the map would
  // grow with each new client.
  ~Connection() {
    --impl_.open;
    const auto it = impl_.perClient.find(client_);
    if (it != impl_.perClient.end() && --it->second == 0) impl_.perClient.erase(it);
  }

  // One deadline covers head and body together, so sending slowly in small pieces gains a client
  // no extra time.
  void Start() {
    deadline_ = Clock::now() + limits_.requestArrival;
    ReadHead();
  }

 private:
  // Between requests: the idle time runs until a first byte comes, then the request's own time.
  void AwaitNext() {
    // Bytes of a following request may have arrived with the last one; waiting for more could then
    // wait for nothing.
    if (buffer_.size() > 0) return Start();
    stream_.expires_after(limits_.idle);
    stream_.async_read_some(buffer_.prepare(512), [self = shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return;  // idle too long, or the client left: the socket goes with this object
      self->buffer_.commit(n);
      self->Start();
    });
  }

  void ReadHead() {
    // A parser serves a single message, so each request gets a fresh one, with its limits set
    // before reading.
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(limits_.headBytes));
    parser_->body_limit(limits_.bodyBytes);
    stream_.expires_at(deadline_);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHead(ec); });
  }

  void OnHead(beast::error_code ec) {
    // Noted before the error is looked at, so a refusal can still be logged with its request. The
    // query is left out: "/top?n=5" is logged as "/top".
    if (parser_->is_header_done()) {
      const auto& head = parser_->get();
      line_ = std::string(head.method_string()) + " " + std::string(head.target().substr(0, head.target().find('?')));
    }
    if (ec) return Fail(ec);
    const auto& head = parser_->get();
    if (head.target().size() > limits_.targetBytes) return Refuse(414, "the request target is too long");
    if (static_cast<size_t>(std::distance(head.begin(), head.end())) > limits_.headerCount)
      return Refuse(431, "too many header fields");
    if (head.version() >= 11 && head.find(http::field::host) == head.end())
      return Refuse(400, "an HTTP/1.1 request needs a Host header");
    if (parser_->is_done()) return Dispatch();
    // A client that asks first sends its body only once told to go on (or after waiting a while).
    if (beast::iequals(head[http::field::expect], "100-continue")) {
      // Static because the write reads these bytes after this function has returned.
      static constexpr std::string_view GO_ON = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(limits_.write);
      return asio::async_write(stream_, asio::buffer(GO_ON.data(), GO_ON.size()),
                               [self = shared_from_this()](beast::error_code e, size_t) {
                                 if (!e) self->ReadBody();
                               });
    }
    ReadBody();
  }

  void ReadBody() {
    stream_.expires_at(deadline_);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code e, size_t) {
      if (e) return self->Fail(e);
      self->Dispatch();
    });
  }

  // A request that could not be read: answered when the fault is the request's, else dropped.
  void Fail(beast::error_code ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      // Still within the request line: its target is what is too long.
      const auto data = buffer_.cdata();
      const std::string_view seen(static_cast<const char*>(data.data()), data.size());
      return seen.find('\n') == std::string_view::npos ? Refuse(414, "the request target is too long")
                                                       : Refuse(431, "the request head is too large");
    }
    if (ec == http::error::body_limit) return Refuse(413, "the body is too large");
    // bad_method only serves to name the HTTP parser's error category. The two excluded errors
    // share it but mean that the client stopped sending, so there is nobody to answer.
    if (ec.category() == make_error_code(http::error::bad_method).category() && ec != http::error::end_of_stream &&
        ec != http::error::partial_message)
      return Refuse(400, "malformed request: " + ec.message());
    // Out of time, or the client went away.
  }

  // Closes after answering: unread bytes of this request could otherwise be taken for the start of
  // the next.
  void Refuse(int status, const std::string& why) { Send(HttpAnswer::Refusal(status, why), false); }

  void Dispatch() {
    // Counts running and waiting requests alike: with 4 workers and 8 queued, the thirteenth is
    // turned away.
    if (impl_.pending >= limits_.workers + limits_.queuedRequests)
      return Send(HttpAnswer::Refusal(503, "the server is busy"), false);
    ++impl_.pending;
    http::request<http::string_body> message = parser_->release();
    // With a limit of 3, the first two requests may keep the connection and the third ends it.
    keepAlive_ = message.keep_alive() && ++served_ < limits_.requestsPerConnection;
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    // "/top?n=5" gives the path "/top" and parses "n=5"; without a mark the whole target is the
    // path. The path is passed on as sent, not percent-decoded.
    const size_t mark = target.find('?');
    request.path = std::string(target.substr(0, mark));
    if (mark != std::string_view::npos) request.query = ParseQuery(target.substr(mark + 1));
    for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
    request.body = std::move(message.body());
    request.remoteAddress = client_;
    asio::post(impl_.pool, [self = shared_from_this(), request = std::move(request)]() mutable {
      HttpAnswer answer;
      // An exception leaving a pool task would end the process, and the pending count would never
      // be lowered.
      try {
        answer = self->impl_.handler(request);
      } catch (const std::exception& e) {
        answer = HttpAnswer::Refusal(500, e.what());
      } catch (...) {
        answer = HttpAnswer::Refusal(500, "internal error");
      }
      // The connection goes back to the loop with the answer, so that it always ends there.
      Connection& connection = *self;
      // Goes through the reference because self may already be moved from when the first argument
      // is evaluated.
      asio::post(connection.impl_.loop, [self = std::move(self), answer = std::move(answer)]() mutable {
        // Freed before sending, so a client slow to read its answer takes no place in the queue.
        --self->impl_.pending;
        self->Send(std::move(answer), self->keepAlive_);
      });
    });
  }

  void Send(HttpAnswer answer, bool keepAlive) {
    answer_.emplace(static_cast<http::status>(answer.status), 11);
    if (!answer.contentType.empty()) answer_->set(http::field::content_type, answer.contentType);
    // set replaces a field of the same name, so the handler's own Content-Type wins over the one
    // above.
    for (const auto& [name, value] : answer.headers) answer_->set(name, value);
    answer_->body() = std::move(answer.body);
    answer_->keep_alive(keepAlive);
    // Comes after the body is in place, since it derives Content-Length from it.
    answer_->prepare_payload();
    logLine_ = client_ + " \"" + (line_.empty() ? "-" : line_) + "\" " + std::to_string(answer.status) + " " +
               std::to_string(answer_->body().size());
    if (!answer.refused.empty()) logLine_ += " refused: " + answer.refused;
    stream_.expires_after(limits_.write);
    http::async_write(stream_, *answer_, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
      self->impl_.log(self->logLine_);
      self->answer_.reset();
      // Otherwise a later request that fails before its head is complete would be logged under
      // this one's name.
      self->line_.clear();
      if (ec) return;
      if (keepAlive) return self->AwaitNext();
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  Impl& impl_;
  const Limits& limits_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> answer_;
  const std::string client_;
  Clock::time_point deadline_;
  std::string line_;  // method and path of the request in hand
  std::string logLine_;
  size_t served_ = 0;
  bool keepAlive_ = false;
};

EventHttpServer::EventHttpServer(Limits limits, Handler handler, LogLine log)
    : limits_(limits), impl_(std::make_unique<Impl>(*this, std::move(handler), std::move(log))) {}

void EventHttpServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, most likely: wait for connections to close rather than spin.
      acceptPause.expires_after(std::chrono::milliseconds(50));
      acceptPause.async_wait([this](beast::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    // The next accept is armed only after this socket is counted, so the limits hold exactly.
    Admit(std::move(socket));
    Accept();
  });
}

void EventHttpServer::Impl::Admit(tcp::socket socket) {
  beast::error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string client = peer.address().to_string();
  if (open >= server.limits_.connections) return TurnAway(socket, "too many connections");
  size_t& held = perClient[client];
  if (held >= server.limits_.connectionsPerClient) return TurnAway(socket, "too many connections from this address");
  // Counted before the Connection exists, because its destructor takes both counts down again.
  ++held;
  ++open;
  socket.set_option(tcp::no_delay(true), ec);
  std::make_shared<Connection>(server, std::move(socket), std::move(client))->Start();
}

// Serve must have returned by the time members are destroyed: Stop asks the loop to end but does
// not wait for it.
EventHttpServer::~EventHttpServer() {
  Stop();
  // Workers still in a handler post their answers to the loop: it must outlive them.
  impl_->pool.join();
}

// The host must be a numeric address, as no name is looked up. Port 0 lets the system choose, and
// the result tells which; -1 means failure.
int EventHttpServer::Bind(const std::string& host, int port) {
  beast::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) return -1;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  tcp::acceptor& a = impl_->acceptor;
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    a.close(ec);
    return -1;
  }
  return a.local_endpoint().port();
}

// Good for one run: the acceptor is closed at the end and a stopped loop is not restarted.
bool EventHttpServer::Serve() {
  if (!impl_->acceptor.is_open()) return false;
  running_ = true;
  impl_->Accept();
  impl_->loop.run();
  beast::error_code ignored;
  impl_->acceptor.close(ignored);
  running_ = false;
  return true;
}

// May be called from another thread. Answers still being written are abandoned.
void EventHttpServer::Stop() { impl_->loop.stop(); }

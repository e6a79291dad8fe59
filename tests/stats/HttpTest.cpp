/*
 * Drives the HTTP client against a small local server and checks what is sent, what comes back and
 * when. Requests start on a World, and an answer is filled in only while frames run, so the
 * waiting loops alternate single frames with short sleeps until a flag is set or ten seconds have
 * passed. The fixture owns the server, its thread and the world, and the tests read status, error
 * and body from the shared answer. A component's routine makes the same wait from inside the
 * world, and the last test checks query encoding without a server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "StatsFixtures.h"
#include "TestServers.h"
#include "runtime/http/Http.h"

using namespace runtime;

namespace {

// The library adds the connection's addresses as headers of its own (LOCAL_ADDR, ...).
std::string SentName(const std::string& name) { return name.find('_') == std::string::npos ? name + ";" : ""; }

// A small server of fixed answers, and a world whose frames drive the requests.
struct HttpTest : testing::Test {
  // Members are destroyed in reverse order: the world goes first, then the thread, and last the
  // server that the thread's callbacks use.
  httplib::Server server;
  ServerThread thread;
  World world;
  HeadlessRunner run{world};

  HttpTest() {
    server.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("héllo", "text/plain"); });
    server.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Only names are echoed, because the Host value holds a port that can differ from run to
      // run.
      std::string names;
      for (const auto& [name, value] : req.headers) names += SentName(name);
      res.set_content(req.method + "|" + req.body + "|" + names, "text/plain");
    });
    server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string names;
      for (const auto& [name, value] : req.headers) names += SentName(name);
      res.set_content(req.method + "||" + names, "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(5000, 'x'), "text/plain"); });
    // Answers a little later, so a test can be sure the request is still under way after a frame.
    server.Get("/late", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      res.set_content("héllo", "text/plain");
    });
    // The port is bound while the arguments are evaluated, so it is known before the listening
    // thread starts, and every handler is already registered by then.
    thread.Start(
        server.bind_to_any_port("127.0.0.1"), [this] { server.listen_after_bind(); },
        [this] { return server.is_running(); }, [this] { server.stop(); });
  }

  std::string Url(const std::string& path) const { return thread.Url() + path; }

  // Steps one frame at a time, since an answer cannot complete without one. It returns false after
  // ten seconds instead of hanging, and an answer that is already done costs no frame.
  bool Finish(const std::shared_ptr<const HttpResponse>& r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r->done && std::chrono::steady_clock::now() < end) {
      run.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r->done;
  }
};

}  // namespace

TEST_F(HttpTest, GetAndPutCarryTheirBodiesAndNoHeaderOfOurOwn) {
  const auto get = HttpGet(world, Url("/text"));
  const auto put = HttpPut(world, Url("/echo"), "{\"a\":\"ü\"}");
  const auto plainGet = HttpGet(world, Url("/echo"));
  // All three requests share one world, so frames spent waiting for the first also move the others
  // on; each call has its own ten seconds.
  ASSERT_TRUE(Finish(get) && Finish(put) && Finish(plainGet));

  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->body, "héllo");
  EXPECT_FALSE(get->Failed()) << get->error;
  // Only what the transport itself needs: no content type, agent or expectation of ours.
  EXPECT_EQ(put->body, "PUT|{\"a\":\"ü\"}|Accept;Content-Length;Host;");
  EXPECT_EQ(plainGet->body, "GET||Accept;Host;");
}

TEST_F(HttpTest, AnAnswerOf400OrMoreFailsWithItsStatusLineAndKeepsTheBody) {
  const auto r = HttpGet(world, Url("/missing"));
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(r->body, "no such thing");
}

TEST_F(HttpTest, ATransportFailureHasNoStatusAndSaysWhy) {
  // The address is built while the server still runs, because the port is needed after it has
  // stopped.
  const std::string url = Url("/text");
  thread.Stop();  // nothing listens on that port any more
  const auto r = HttpGet(world, url);
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->status, 0);
  EXPECT_TRUE(r->Failed());
  // The first letter is left out so that both "Connect" and "connect" match.
  EXPECT_NE(r->error.find("onnect"), std::string::npos) << r->error;
}

TEST_F(HttpTest, RedirectsAreFollowedUnlessTurnedOff) {
  const auto followed = HttpGet(world, Url("/moved"));
  HttpOptions noRedirects;
  noRedirects.followRedirects = false;
  const auto seen = HttpGet(world, Url("/moved"), noRedirects);
  ASSERT_TRUE(Finish(followed) && Finish(seen));
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, "héllo");
  // With following turned off, the 302 that set_redirect sends by default is a normal answer; the
  // test for /missing shows a 404 counted as an error.
  EXPECT_EQ(seen->status, 302);
  EXPECT_FALSE(seen->Failed()) << seen->error;
}

TEST_F(HttpTest, AnAnswerLargerThanTheBoundFails) {
  HttpOptions small;
  small.maxResponseBytes = 1000;
  const auto r = HttpGet(world, Url("/big"), small);
  // The same 5000 bytes pass with default options, so the failure comes from the bound of 1000 and
  // not from the handler.
  const auto fits = HttpGet(world, Url("/big"));
  ASSERT_TRUE(Finish(r) && Finish(fits));
  EXPECT_EQ(r->error, "The answer is larger than 1000 bytes");
  EXPECT_EQ(fits->body.size(), 5000u);
}

TEST_F(HttpTest, CompletesOnlyInsideAFrameAndKeepsTheLoopAwake) {
  const auto r = HttpGet(world, Url("/late"));
  run.Step(2);  // the request is under way
  ASSERT_FALSE(r->done);
  EXPECT_TRUE(world.IsAnimating()) << "a sleeping backend would answer late";
  // Three times the handler's delay with no Step in between, so completion outside a frame would
  // show here.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(r->done) << "the answer is there, but no frame has taken it in";
  ASSERT_TRUE(Finish(r));
  EXPECT_EQ(r->body, "héllo");
}

namespace {
class Fetcher : public Component {
 public:
  // Must be set before Start runs, which is why the test assigns it before its first Step.
  std::string url;
  std::string got;
  bool finished = false;

 protected:
  void Start() override { StartRoutine("fetch", Fetch()); }

 private:
  Routine Fetch() {
    const auto r = HttpGet(GetWorld(), url);
    co_await WaitForResponse(r);
    // The text is copied before the flag is raised, so whoever sees finished can read got.
    got = r->body;
    finished = true;
  }
};
}  // namespace

TEST_F(HttpTest, ARoutineAwaitsTheAnswerAcrossAScreenChange) {
  world.GetScreens().Register(0, [](World&) {});
  world.GetScreens().Register(1, [](World&) {});
  GameObject& keeper = world.CreateObject("keeper");
  // Without this the screen change would take the object and its waiting routine away.
  keeper.KeepAcrossScreens();
  Fetcher& f = keeper.AddComponent<Fetcher>();
  f.url = Url("/text");
  run.Step(2);
  world.GetScreens().Open(1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The answer is local to the routine, so Finish cannot be used and the loop watches the
  // component's flag.
  while (!f.finished && std::chrono::steady_clock::now() < end) {
    run.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(f.finished);
  EXPECT_EQ(f.got, "héllo");
}

TEST(EscapeQueryValue, EncodesEveryByteButUnreservedOnes) {
  EXPECT_EQ(EscapeQueryValue("0123abcXYZ-._~"), "0123abcXYZ-._~");
  // A space becomes %20 and a literal plus becomes %2B, so a server that reads plus as a space
  // still gets the right text.
  EXPECT_EQ(EscapeQueryValue("a b&c=d/e?f+g#h"), "a%20b%26c%3Dd%2Fe%3Ff%2Bg%23h");
  // One character, but two bytes in UTF-8 (C3 A9), each encoded on its own.
  EXPECT_EQ(EscapeQueryValue("é"), "%C3%A9");
  EXPECT_EQ(EscapeQueryValue(""), "");
}

/*
 * Runs the new-app notice dialog against an HTTP server on the loopback address and checks what it
 * requests, logs, shows and opens. The usual course is to script an answer by path, create the
 * dialog with a chosen draw, and step frames until no routine is left; only then are the list of
 * requests, the log and the dialog's scale settled enough to compare. The server answers on a
 * thread of its own, so its answers and its list of requests share one mutex. Visibility is read
 * from the local scale: one is shown, zero is hidden.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtrasFixtures.h"
#include "extras/NewAppInformer.h"

using namespace runtime;

namespace {
// A notice server on 127.0.0.1 and a free port: scripted answers by path (404 otherwise), and the
// paths it was asked for.
class NoticeServer {
 public:
  struct Answer {
    // The defaults let {200, body} stand for a plain success; an empty body or location is not
    // sent at all.
    Answer(int s = 200, std::string b = {}, std::string l = {}) : status(s), body(std::move(b)), location(std::move(l)) {}
    int status;
    std::string body;
    std::string location;  // of a redirect
  };

  NoticeServer() {
    // The pattern matches every path, so an unscripted request is still recorded before it gets
    // its 404. The lock is needed because this runs on the server's side while the test scripts
    // answers or reads the list.
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      const std::lock_guard lock(mutex_);
      seen_.push_back(req.path);
      const auto it = answers_.find(req.path);
      if (it == answers_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.status;
      if (!it->second.location.empty()) res.set_header("Location", it->second.location);
      if (!it->second.body.empty()) res.set_content(it->second.body, "application/json");
    });
    // Binding before the thread starts fixes the port, so Url() is valid as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waiting for the listening loop means that a server destroyed right after its construction,
    // as one test does, is normally stopped while it runs. The wait ends after ten seconds in any
    // case.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~NoticeServer() {
    // stop() makes listen_after_bind() return; without it the join would wait for ever.
    server_.stop();
    thread_.join();
  }
  // The handler and the thread both capture this, so the object must stay at one address.
  NoticeServer(const NoticeServer&) = delete;
  NoticeServer& operator=(const NoticeServer&) = delete;

  void Script(const std::string& path, Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  // Returns a copy made under the lock, so the caller can compare it even while another request is
  // being recorded.
  std::vector<std::string> Seen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> seen_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

const std::string OWN_NOTICE = "/xol.cardgame.json";

// The menu with the notice dialog, talking to a local notice server. The game ends before the
// server does, so that no request is left half way.
struct NoticeScreen {
  // Members are destroyed in reverse order, so server must stay declared before screen.
  NoticeServer server;
  ExtrasScreen screen;

  explicit NoticeScreen(PlatformKind platform = PlatformKind::Android) {
    Platform& p = screen.world.GetPlatform();
    p.kind = platform;
    p.packageIdentifier = "xol.cardgame";
    // Answers true for every address and opens nothing itself; the tests read the addresses back
    // through Opened().
    p.urlOpener = [](std::string_view) { return true; };
  }

  // One creation of the dialog's screen, with this draw.
  NewAppInformer& Create(bool debugMode = false, double draw = 0.0) {
    return screen.Create<NewAppInformer>(
        [&](NewAppInformer& n) {
          n.serverUrl = server.Url();
          n.debugMode = debugMode;
          n.random = [draw] { return draw; };
        },
        "new_version_dialog");
  }

  // Frames, with real time for the network in between, until every routine has ended.
  bool PumpUntilIdle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (screen.world.Routines().Count() > 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      screen.run.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  const std::vector<std::string>& Opened() { return screen.world.GetPlatform().OpenedUrls(); }
  std::vector<LogEntry> Log() const { return screen.log.Entries(); }
};

// Shown and Hidden are not exact opposites: a dialog scaled to 0.5 is neither, which is why some
// tests check both.
bool Shown(const NewAppInformer& dialog) {
  const Vec3 s = dialog.Object().LocalScale();
  return s.x == 1 && s.y == 1 && s.z == 1;
}
bool Hidden(const NewAppInformer& dialog) {
  const Vec3 s = dialog.Object().LocalScale();
  return s.x == 0 && s.y == 0 && s.z == 0;
}
}  // namespace

TEST(NewAppInformer, ShowsANoticeThatNamesAnAppForThisPlatformAndInstallsIt) {
  const std::string PLAY_PAGE = "https://play.google.com/store/apps/details?id=com.xol.korvel2";
  struct Case {
    const char* what;
    PlatformKind platform;
    bool debugMode;
    std::string body;
    // Scripted with the body, and then expected as the one path requested.
    std::string path;
    bool shown;
    std::string opened;  // by the install button, when shown
    bool stays;          // after the install button
  };
  // The identifier must belong to the platform in use: Android ignores an Apple one and iOS an
  // Android one, and desktop shows nothing outside debug mode even with both. Debug mode asks for
  // /debug.json instead; there desktop shows the dialog without any identifier, while Android
  // still needs its own.
  const std::vector<Case> cases = {
      {"Android", PlatformKind::Android, false, R"({"androidIdentifier":"com.xol.korvel2","exitApp":false})", OWN_NOTICE,
       true, PLAY_PAGE, false},
      {"Android, exitApp", PlatformKind::Android, false, R"({"androidIdentifier":"com.xol.korvel2","exitApp":true})",
       OWN_NOTICE, true, PLAY_PAGE, true},
      {"iOS", PlatformKind::IOS, false, R"({"appleIdentifier":"1234567","androidIdentifier":"com.xol.korvel2"})",
       OWN_NOTICE, true, "https://apps.apple.com/app/id1234567", false},
      {"unknown keys", PlatformKind::Android, false, R"({"androidIdentifier":"com.xol.korvel2","version":3,"x":{"y":[]}})",
       OWN_NOTICE, true, PLAY_PAGE, false},
      {"Apple only, on Android", PlatformKind::Android, false, R"({"appleIdentifier":"1234567"})", OWN_NOTICE, false, "",
       false},
      {"empty Android id", PlatformKind::Android, false, R"({"androidIdentifier":"","appleIdentifier":"1"})", OWN_NOTICE,
       false, "", false},
      {"Android only, on iOS", PlatformKind::IOS, false, R"({"androidIdentifier":"com.xol.korvel2"})", OWN_NOTICE, false,
       "", false},
      {"desktop", PlatformKind::Desktop, false, R"({"appleIdentifier":"1","androidIdentifier":"com.xol.korvel2"})",
       OWN_NOTICE, false, "", false},
      {"debug, desktop", PlatformKind::Desktop, true, R"({"exitApp":false})", "/debug.json", true, "", false},
      {"debug, Android", PlatformKind::Android, true, R"({"appleIdentifier":"1"})", "/debug.json", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoticeScreen t(c.platform);
    t.server.Script(c.path, {200, c.body});
    NewAppInformer& dialog = t.Create(c.debugMode);
    EXPECT_TRUE(Hidden(dialog)) << "hidden until a notice applies";
    ASSERT_TRUE(t.PumpUntilIdle());
    EXPECT_EQ(t.server.Seen(), std::vector<std::string>{c.path});
    EXPECT_TRUE(WasLogged(t.Log(), "Request completed"));
    // The parsed notice is kept even when the dialog stays hidden: one for another platform is a
    // valid answer, not an error.
    EXPECT_TRUE(dialog.dataFromServer.has_value());
    ASSERT_EQ(Shown(dialog), c.shown);
    if (!c.shown) continue;
    dialog.InstallButtonClicked();
    // An empty expectation means that nothing may be opened: the debug notice on desktop names no
    // app, so its button just hides the dialog.
    EXPECT_EQ(t.Opened(), c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    // Only the notice with exitApp set to true keeps the dialog up after the button.
    EXPECT_EQ(Shown(dialog), c.stays);
    EXPECT_EQ(Hidden(dialog), !c.stays);
  }
}

TEST(NewAppInformer, FailedOrUnreadableAnswersAreLoggedAndShowNothing) {
  struct Case {
    const char* what;
    NoticeServer::Answer answer;  // to the game's own notice
    std::string error;
  };
  // An answer with another status reports that status, while a 200 reports what is wrong with its
  // content. The 404 carries a body, which must not reach the log. A known key of the wrong type
  // rejects the whole notice: the last case has a usable identifier and still shows nothing.
  const std::vector<Case> cases = {
      {"redirect", {302, "", "/moved.json"}, "HTTP status 302: not a notice"},
      {"no notice", {404, "no such file"}, "HTTP/1.1 404 Not Found"},
      {"server error", {500, ""}, "HTTP/1.1 500 Internal Server Error"},
      {"broken JSON", {200, R"({"androidIdentifier": )"}, "The new version notice is unreadable: not valid JSON"},
      {"not an object", {200, R"(["com.xol.korvel2"])"}, "The new version notice is unreadable: not a JSON object"},
      {"number for a text", {200, R"({"androidIdentifier": 5})"},
       "The new version notice is unreadable: \"androidIdentifier\" is not a text"},
      {"text for a boolean", {200, R"({"androidIdentifier": "com.xol.korvel2", "exitApp": "yes"})"},
       "The new version notice is unreadable: \"exitApp\" is not a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoticeScreen t;
    t.server.Script(OWN_NOTICE, c.answer);
    // A good notice waits at the redirect's target, so following the redirect would show the
    // dialog and add a second path to the list.
    t.server.Script("/moved.json", {200, R"({"androidIdentifier":"com.xol.korvel2"})"});
    NewAppInformer& dialog = t.Create();
    ASSERT_TRUE(t.PumpUntilIdle());
    EXPECT_EQ(t.server.Seen(), std::vector<std::string>{OWN_NOTICE}) << "a redirect is not followed";
    const auto log = t.Log();
    // Completion is logged for failures too, and before the error, so the order of the two entries
    // matters.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (LogEntry{LogLevel::Info, "Request completed"}));
    EXPECT_EQ(log[1], (LogEntry{LogLevel::Error, c.error}));
    EXPECT_FALSE(dialog.dataFromServer.has_value());
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(t.screen.noticeCheck.alreadyChecked) << "no retry in this run";
  }
}

TEST(NewAppInformer, AServerThatCannotBeReachedIsLoggedAndShowsNothing) {
  std::string closed;
  {
    // This server lives just long enough to give a well-formed address; once the scope ends,
    // nothing should answer there.
    NoticeServer gone;
    closed = gone.Url();
  }
  NoticeScreen t;
  NewAppInformer& dialog = t.screen.Create<NewAppInformer>([&](NewAppInformer& n) {
    n.serverUrl = closed;
    n.random = [] { return 0.0; };
  });
  ASSERT_TRUE(t.PumpUntilIdle());
  const auto log = t.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "Request completed");
  EXPECT_EQ(log[1].level, LogLevel::Error);
  EXPECT_FALSE(log[1].text.empty());
  EXPECT_TRUE(Hidden(dialog));
}

TEST(NewAppInformer, ChecksOnlyOnADrawBelowOneTenth) {
  struct Case {
    double draw;
    bool checks;
  };
  // The limit itself is excluded: 0.1 starts no check, 0.0999 does.
  for (const Case& c : std::vector<Case>{{0.1, false}, {0.0999, true}, {0.0, true}, {1.0, false}, {0.5, false}}) {
    SCOPED_TRACE(c.draw);
    NoticeScreen t;
    t.server.Script(OWN_NOTICE, {200, R"({"androidIdentifier":"com.xol.korvel2"})"});
    NewAppInformer& dialog = t.Create(false, c.draw);
    // The flag is set during creation, before any answer has been handled, and a draw that is too
    // high leaves it false.
    EXPECT_EQ(t.screen.noticeCheck.alreadyChecked, c.checks);
    ASSERT_TRUE(t.PumpUntilIdle());
    EXPECT_EQ(t.server.Seen().size(), c.checks ? 1u : 0u);
    EXPECT_EQ(Shown(dialog), c.checks);
  }
}

TEST(NewAppInformer, ChecksAtMostOncePerRunButDrawsAgainUntilItHas) {
  NoticeScreen t;
  t.server.Script(OWN_NOTICE, {200, R"({"androidIdentifier":"com.xol.korvel2"})"});
  int draws = 0;
  // All dialogs share one NoticeScreen, because the once-per-run flag lives in its screen and not
  // in the dialog.
  auto create = [&](double draw) {
    return &t.screen.Create<NewAppInformer>([&](NewAppInformer& n) {
      n.serverUrl = t.server.Url();
      n.random = [&draws, draw] {
        ++draws;
        return draw;
      };
    });
  };
  // 0.7 starts no check and leaves the run open, so the second dialog draws again and makes the
  // request. The third finds the check done and does not draw, although its 0.0 would have passed:
  // two draws, one request.
  create(0.7);
  create(0.0);
  ASSERT_TRUE(t.PumpUntilIdle());
  NewAppInformer* later = create(0.0);
  ASSERT_TRUE(t.PumpUntilIdle());
  EXPECT_EQ(t.server.Seen().size(), 1u);
  EXPECT_EQ(draws, 2) << "no draw once a check has run";
  EXPECT_TRUE(Hidden(*later));
}

TEST(NewAppInformer, DropsATrailingSlashAndNoServerMeansNoCheck) {
  NoticeScreen t;
  t.server.Script(OWN_NOTICE, {200, R"({"androidIdentifier":"com.xol.korvel2"})"});
  bool drawn = false;
  t.screen.Create<NewAppInformer>([&](NewAppInformer& n) {
    // An empty address ends the matter before the draw and leaves the run's check unused, so the
    // second dialog below can still make it.
    n.serverUrl = "";
    n.random = [&] {
      drawn = true;
      return 0.0;
    };
  });
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(t.screen.noticeCheck.alreadyChecked);

  NewAppInformer& dialog = t.screen.Create<NewAppInformer>([&](NewAppInformer& n) {
    n.serverUrl = t.server.Url() + "/";
    n.random = [] { return 0.0; };
  });
  // The slash is removed from the field itself. Left in front of a path that starts with one, it
  // would give //xol.cardgame.json, for which no answer is scripted.
  EXPECT_EQ(dialog.serverUrl, t.server.Url());
  ASSERT_TRUE(t.PumpUntilIdle());
  EXPECT_EQ(t.server.Seen(), std::vector<std::string>{OWN_NOTICE});
  EXPECT_TRUE(Shown(dialog));
}

TEST(NewAppInformer, AnIdentifierThatIsNoStoreIdentifierOpensNothing) {
  for (const PlatformKind platform : {PlatformKind::Android, PlatformKind::IOS}) {
    NoticeScreen t(platform);
    // Both identifiers are present and not empty, so the dialog shows; their form matters only at
    // the button. One would add a second id parameter to a store address and the other contains
    // path steps, so neither may be opened.
    t.server.Script(OWN_NOTICE, {200, R"({"androidIdentifier":"x&id=evil.app","appleIdentifier":"12/../34"})"});
    NewAppInformer& dialog = t.Create();
    ASSERT_TRUE(t.PumpUntilIdle());
    ASSERT_TRUE(Shown(dialog));
    dialog.InstallButtonClicked();
    EXPECT_TRUE(t.Opened().empty());
    EXPECT_EQ(CountLogged(t.Log(), LogLevel::Warning), 1u);
    EXPECT_TRUE(Hidden(dialog));
  }
}

TEST(NewAppInformer, EndsWithItsScreenWhileTheRequestIsUnderWay) {
  NoticeScreen t;
  t.server.Script(OWN_NOTICE, {200, R"({"androidIdentifier":"com.xol.korvel2"})"});
  NewAppInformer& dialog = t.Create();
  // Destroyed straight after creation, before the test pumps any frames, so the request has had no
  // chance to be handled.
  t.screen.world.Destroy(dialog.Object());
  ASSERT_TRUE(t.PumpUntilIdle());
  // Further steps give a late answer the chance to turn up; the missing log line shows that the
  // routine ended with its object.
  t.screen.run.Step(5);
  EXPECT_FALSE(WasLogged(t.Log(), "Request completed"));
}

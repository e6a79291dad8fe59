#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/AdMediator.h"
#include "ads/Dispatcher.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/TestAdNetwork.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

// A configuration server on 127.0.0.1 that answers one path with what the test set and counts
// the requests.
class ConfigServer {
 public:
  explicit ConfigServer(std::string body = "{}") : body_(std::move(body)) {
    server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      const std::lock_guard lock(mutex_);
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ConfigServer() {
    server_.stop();
    thread_.join();
  }
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  void Answer(int status, std::string body) {
    const std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

  std::atomic<int> requests{0};

 private:
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A fresh process for the ads: no front, nothing fetched, the local test network behind the SDK
// with a short latency, a world with its dispatcher, and the log in memory.
struct AdsWorld {
  LogCapture log;
  std::shared_ptr<xol::AdMediator::sdk::TestAdNetwork> network;
  std::unique_ptr<runtime::World> world;
  std::unique_ptr<runtime::HeadlessRunner> run;

  explicit AdsWorld(xol::AdMediator::sdk::TestAdNetwork::Settings settings = Fast()) {
    xol::AdMediator::AdMediator::ResetForTests();
    network = xol::AdMediator::sdk::TestAdNetwork::Create(std::move(settings));
    xol::AdMediator::sdk::MobileAds::SetBackend(network);
    NewWorld();
  }
  // The next run of the frame loop in the same process: the old world and its objects end first.
  void NewWorld() {
    run.reset();
    world.reset();
    world = std::make_unique<runtime::World>();
    run = std::make_unique<runtime::HeadlessRunner>(*world);
    xol::AdMediator::Dispatcher::Create(*world);
  }
  ~AdsWorld() {
    // The adapters go while the network still hears of it.
    network->WaitIdle();
    xol::AdMediator::AdMediator::ResetForTests();
    network->Shutdown();
    xol::AdMediator::sdk::MobileAds::SetBackend(nullptr);
  }

  static xol::AdMediator::sdk::TestAdNetwork::Settings Fast() {
    xol::AdMediator::sdk::TestAdNetwork::Settings settings;
    settings.defaultLatencyMs = 1;
    return settings;
  }
  // Shown ads stay open until the test closes them, so that what follows a show is in a known order.
  static xol::AdMediator::sdk::TestAdNetwork::Settings ClosedByTheTest() {
    xol::AdMediator::sdk::TestAdNetwork::Settings settings = Fast();
    settings.autoClose = false;
    return settings;
  }

  // The network's events delivered, then one frame for what they queued on the main thread.
  void Settle() {
    network->WaitIdle();
    run->Step();
  }
  // Frames until the condition holds, letting the network work in between.
  bool RunUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < end) {
      network->WaitIdle();
      run->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  // Jumps the frame clock to this many game seconds since the start, in one frame.
  void AdvanceTo(double seconds) {
    const double step = seconds - world->Time().time;
    world->Frame(step, step);
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> lines;
    for (const runtime::LogEntry& e : log.Entries()) lines.push_back(e.text);
    return lines;
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : Texts())
      if (l == line) return true;
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : Texts()) n += l == line;
    return n;
  }
  // The lines that start with the prefix, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& l : Texts())
      if (l.rfind(prefix, 0) == 0) found.push_back(l);
    return found;
  }
};

// Every test unit id starts so; the network's own texts never do.
inline void ExpectNoUnitIdInClear(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) EXPECT_EQ(line.find("test/"), std::string::npos) << line;
}

// How an adapter writes a unit id to the log.
inline std::string Masked(const std::string& id) {
  return id.size() <= 4 ? id : std::string(id.size() - 4, '*') + id.substr(id.size() - 4);
}

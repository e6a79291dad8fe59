#pragma once

// A local ad network for development and tests: it serves no real ads, but raises the events of
// the mobile ads SDK from a worker thread after a latency, as a real network would.
//
// What a unit does is written in its id:
//
//   test/<kind>[/<option>[,<option>...]]
//
// <kind> is banner, interstitial or rewarded and must match the ad it is used for. Options:
//   fill             the load succeeds (the default)
//   nofill           the load fails with "No fill"
//   fillafter=N      the first N loads of this unit fail with "No fill", the later ones succeed
//   doublefail       a failing load reports its failure twice, as a banner's refresh may
//   latency=MS       milliseconds before each event (default: Settings::defaultLatencyMs)
//   class=NAME       the mediation adapter class the response info names (default
//                    Settings::defaultClass)
//   failshow         showing fails with "Ad failed to show" (full-screen ads)
//   noreward         a rewarded video closes without paying
//   doublereward     a rewarded video reports its reward twice
//   countdown=S      seconds a rewarded video must run before it pays (default 5); passed to the
//                    presenter
// Anything else (an unknown kind or option, a bad number) makes every load fail with a message
// saying what is wrong. Messages never repeat the unit id, since the adapters log them.
//
// The game presents what is shown through a TestAdPresenter. Without one (in tests), a shown
// full-screen ad closes by itself after its latency and a rewarded video pays unless the unit says
// noreward; with Settings::autoClose false it stays open until CloseShownAd.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/sdk/MobileAds.h"

namespace xol::AdMediator::sdk {

// Shows the test network's ads on the screen. Called on the thread that shows, hides or
// destroys the ad (the main thread in the game).
class TestAdPresenter {
 public:
  virtual ~TestAdPresenter() = default;
  // The banner became visible (true) or hidden (false); the view names unit, size and position.
  virtual void ShowBanner(const BannerView& view, bool visible) = 0;
  virtual void RemoveBanner(const BannerView& view) = 0;
  // Presents a full-screen ad; onClosed(rewardEarned) must be called once, from any thread, when
  // the player closes it. countdownSeconds is 0 for interstitials.
  virtual void PresentFullScreen(AdFormat kind, const std::string& adUnitId, int countdownSeconds,
                                 std::function<void(bool rewardEarned)> onClosed) = 0;
};

// How one unit id reads; error is set when it cannot be read.
struct TestUnitBehaviour {
  AdFormat kind = AdFormat::Banner;
  bool fill = true;
  int fillAfter = 0;
  bool doubleFail = false;
  std::optional<int> latencyMs;
  std::optional<std::string> mediationClass;
  bool failShow = false;
  bool noReward = false;
  bool doubleReward = false;
  int countdownSeconds = 5;
  std::string error;

  static TestUnitBehaviour Parse(const std::string& adUnitId);
};

// Made only by Create: a presenter's late close finds it through a weak reference, and its end
// always joins its worker, even when the last reference goes inside one of its own events.
class TestAdNetwork : public AdNetworkBackend, public std::enable_shared_from_this<TestAdNetwork> {
 public:
  struct Settings {
    int defaultLatencyMs = 100;
    std::string defaultClass = "TestNetworkAdapter";
    // Without a presenter: close a shown full-screen ad after its latency.
    bool autoClose = true;
    // What Initialize reports.
    std::map<std::string, AdapterState> adapterStates{{"TestNetworkAdapter", AdapterState::Ready}};
  };

  static std::shared_ptr<TestAdNetwork> Create();
  static std::shared_ptr<TestAdNetwork> Create(Settings settings);
  ~TestAdNetwork() override;
  TestAdNetwork(const TestAdNetwork&) = delete;
  TestAdNetwork& operator=(const TestAdNetwork&) = delete;

  // The game's screens; nullptr (the start) lets shown ads close by themselves.
  void SetPresenter(std::shared_ptr<TestAdPresenter> presenter);

  // Blocks until no event is waiting or being delivered. A shown ad that waits for its close is
  // not waiting work.
  void WaitIdle();
  // Closes the oldest shown full-screen ad that waits for its close (autoClose off, no presenter);
  // false when there is none. Its events follow on the worker thread.
  bool CloseShownAd(bool rewardEarned);
  size_t ShownAdCount() const;
  // Drops the waiting events and ends the worker thread; later calls start it again. Called from
  // one of the network's own events, the worker ends after that event and is joined later.
  void Shutdown();
  // Whether the events are raised by a worker thread; without threads (the browser build) the
  // frame loop raises them by calling RunDueEvents.
  static bool HasWorkerThread();
  // Raises the events whose time has come, on the calling thread. Without a worker thread the game
  // calls it every frame; with one it does nothing.
  void RunDueEvents();
  // Whether events wait to be raised.
  bool HasWaitingEvents() const;

  // What the consent calls set, for tests.
  bool SecondNetworkConsent() const;
  bool SecondNetworkInitialized() const;
  std::map<std::string, bool> ThirdNetworkMetaData() const;

  void Initialize(std::function<void(std::map<std::string, AdapterState>)> onComplete) override;
  void Load(std::shared_ptr<AdObject> ad) override;
  void Show(std::shared_ptr<AdObject> ad) override;
  void Hide(AdObject& ad) override;
  void Destroyed(AdObject& ad) override;
  void SetSecondNetworkConsent(bool consent) override;
  void InitializeSecondNetwork() override;
  void SetThirdNetworkMetaData(const std::string& key, bool value) override;

 private:
  struct Task {
    std::chrono::steady_clock::time_point due;
    uint64_t order;
    std::function<void()> run;
  };
  struct ShownAd {
    std::shared_ptr<AdObject> ad;
    TestUnitBehaviour behaviour;
  };

  explicit TestAdNetwork(Settings settings);
  // The deleter of Create's pointer.
  static void Release(TestAdNetwork* network);
  void Post(int delayMs, std::function<void()> run);
  void RunTask(Task& task);
  void WorkerLoop(uint64_t generation);
  void StopWorker();
  int LatencyOf(const TestUnitBehaviour& behaviour) const;
  // Queues the events that follow the close of a shown ad.
  void Closed(const std::shared_ptr<AdObject>& ad, const TestUnitBehaviour& behaviour, bool rewardEarned);

  const Settings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;  // kept sorted by (due, order)
  uint64_t nextOrder_ = 0;
  bool running_ = false;  // a task is being run outside the lock
  uint64_t generation_ = 0;  // a shutdown ends the worker of the generation before
  std::thread worker_;
  // Workers stopped from their own thread, not yet joined.
  std::vector<std::thread> retired_;
  std::shared_ptr<TestAdPresenter> presenter_;
  std::deque<ShownAd> shown_;
  std::map<std::string, int> loadsByUnit_;
  bool secondNetworkConsent_ = false;
  bool secondNetworkInitialized_ = false;
  std::map<std::string, bool> thirdNetworkMetaData_;
};

}  // namespace xol::AdMediator::sdk

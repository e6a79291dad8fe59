/*
 * Serves ads as their unit ids describe: each load or show parses the id again and turns the
 * outcome into events. Load, Initialize and the close of a full-screen ad all go through Post,
 * which keeps one queue sorted by due time. A worker thread, started by the first post, runs that
 * queue; in a build without threads the caller of RunDueEvents does. One mutex guards the queue,
 * the worker's state, the presenter, the shown ads and the load counts, and it is released before
 * an event runs or the presenter is called, since both may lead back into Post.
 */
#include "ads/sdk/TestAdNetwork.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string_view>
#include <vector>

#include "runtime/Log.h"
#include "runtime/Threads.h"

namespace xol::AdMediator::sdk {

namespace {

// The error texts in Parse spell out this limit and the countdown's, so change them together.
constexpr int MAX_LATENCY_MS = 60'000;
constexpr int MAX_COUNTDOWN_SECONDS = 600;
constexpr int MAX_FILL_AFTER = 1'000'000;

// The network whose worker runs on this thread, if any.
thread_local const TestAdNetwork* t_workerOf = nullptr;

// The whole text must be a number from 0 to max: "12x" stops before the end, an empty text or an
// overflow gives an error, and "-1" parses but is refused by the range check.
std::optional<int> ParseNumber(std::string_view text, int max) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max) return std::nullopt;
  return value;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one. So "test/banner/"
// has one empty option, which Parse reports as unknown. The views point into the text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

const char* KindWord(AdFormat kind) {
  switch (kind) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
  }
  return "?";
}

}  // namespace

// Error texts name the position of what is wrong, never the text itself: the adapters log them.
TestUnitBehaviour TestUnitBehaviour::Parse(const std::string& adUnitId) {
  TestUnitBehaviour behaviour;
  std::vector<std::string_view> parts = Split(adUnitId, '/');
  if (parts.size() < 2 || parts.size() > 3 || parts[0] != "test") {
    behaviour.error = "Unparsable test ad unit: expected the word test, a kind and options";
    return behaviour;
  }
  if (parts[1] == "banner") {
    behaviour.kind = AdFormat::Banner;
  } else if (parts[1] == "interstitial") {
    behaviour.kind = AdFormat::Interstitial;
  } else if (parts[1] == "rewarded") {
    behaviour.kind = AdFormat::Rewarded;
  } else {
    behaviour.error = "Unparsable test ad unit: unknown kind (banner, interstitial or rewarded)";
    return behaviour;
  }
  if (parts.size() < 3) return behaviour;

  int position = 0;
  for (std::string_view option : Split(parts[2], ',')) {
    ++position;
    // Only records the error; the check at the end of the loop body stops the parsing. Options
    // read before the bad one keep their effect.
    auto fail = [&](const char* what) {
      behaviour.error = "Unparsable test ad unit: option " + std::to_string(position) + " " + what;
    };
    // Only the first equals sign splits, so "class=a=b" names the class "a=b". Without one, substr
    // takes the whole option as the name.
    size_t equals = option.find('=');
    std::string_view name = option.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    // Tells "latency" from "latency=": the first is an unknown option, the second a known one with
    // a bad number.
    bool hasValue = equals != std::string_view::npos;

    if (!hasValue && name == "fill") {
      behaviour.fill = true;
    } else if (!hasValue && name == "nofill") {
      behaviour.fill = false;
    } else if (!hasValue && name == "doublefail") {
      behaviour.doubleFail = true;
    } else if (!hasValue && name == "failshow") {
      behaviour.failShow = true;
    } else if (!hasValue && name == "noreward") {
      behaviour.noReward = true;
    } else if (!hasValue && name == "doublereward") {
      behaviour.doubleReward = true;
    } else if (hasValue && name == "latency") {
      // Stays optional, so that an explicit 0 differs from no latency given, where LatencyOf takes
      // the default.
      behaviour.latencyMs = ParseNumber(value, MAX_LATENCY_MS);
      if (!behaviour.latencyMs) fail("needs milliseconds from 0 to 60000");
    } else if (hasValue && name == "fillafter") {
      auto count = ParseNumber(value, MAX_FILL_AFTER);
      if (!count) fail("needs a count of loads");
      behaviour.fillAfter = count.value_or(0);
    } else if (hasValue && name == "countdown") {
      auto seconds = ParseNumber(value, MAX_COUNTDOWN_SECONDS);
      if (!seconds) fail("needs seconds from 0 to 600");
      behaviour.countdownSeconds = seconds.value_or(0);
    } else if (hasValue && name == "class") {
      if (value.empty()) fail("needs a class name");
      behaviour.mediationClass = std::string(value);
    } else {
      fail("is unknown");
    }
    if (!behaviour.error.empty()) return behaviour;
  }
  return behaviour;
}

std::shared_ptr<TestAdNetwork> TestAdNetwork::Create() { return Create(Settings{}); }

std::shared_ptr<TestAdNetwork> TestAdNetwork::Create(Settings settings) {
  // The constructor is private and the pointer needs its own deleter, so make_shared cannot be
  // used here.
  return std::shared_ptr<TestAdNetwork>(new TestAdNetwork(std::move(settings)), &TestAdNetwork::Release);
}

TestAdNetwork::TestAdNetwork(Settings settings) : settings_(std::move(settings)) {}

// Runs on whichever thread drops the last reference. Deleting on the worker itself would leave its
// std::thread unjoined, and destroying a joinable std::thread ends the program.
void TestAdNetwork::Release(TestAdNetwork* network) {
  if (t_workerOf != network) {
    delete network;
    return;
  }
  // An event handler held the last reference. A thread cannot join itself: another one ends the
  // network, joining this worker once the event is over.
  std::thread([network] { delete network; }).detach();
}

// The worker uses the mutex, the queue and the condition variables, so it must be joined before
// the members go.
TestAdNetwork::~TestAdNetwork() { StopWorker(); }

void TestAdNetwork::SetPresenter(std::shared_ptr<TestAdPresenter> presenter) {
  std::lock_guard lock(mutex_);
  presenter_ = std::move(presenter);
}

// A browser build without threads cannot start one: its frame loop raises the events instead.
constexpr bool WORKER_THREAD = runtime::HAS_THREADS;

bool TestAdNetwork::HasWorkerThread() { return WORKER_THREAD; }

void TestAdNetwork::RunDueEvents() {
  if (WORKER_THREAD) return;
  std::unique_lock lock(mutex_);
  // The queue and the clock are read again each round, because an event may post others while the
  // lock is open; one posted without delay runs in this same call.
  while (!tasks_.empty() && tasks_.front().due <= std::chrono::steady_clock::now()) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    RunTask(task);
    lock.lock();
  }
}

bool TestAdNetwork::HasWaitingEvents() const {
  std::lock_guard lock(mutex_);
  return !tasks_.empty();
}

// An exception must not get past here: on the worker thread it would end the program.
void TestAdNetwork::RunTask(Task& task) {
  try {
    task.run();
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("Test ad network event failed: ") + e.what());
  } catch (...) {
    runtime::Log::Error("Test ad network event failed: unknown error");
  }
  // Dropped outside the lock: it may hold the last reference to an ad.
  task.run = nullptr;
}

void TestAdNetwork::Post(int delayMs, std::function<void()> run) {
  {
    std::lock_guard lock(mutex_);
    // StopWorker moves the thread away, which makes worker_ not joinable, so the next post starts
    // a new one. The generation is copied here, under the lock, to tie the worker to the current
    // one.
    if (WORKER_THREAD && !worker_.joinable())
      worker_ = std::thread([this, generation = generation_] { WorkerLoop(generation); });
    Task task{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), nextOrder_++, std::move(run)};
    // Equal due times fall back to the posting order. With tasks due at 100 and 200 waiting, a new
    // one due at 100 goes between them.
    auto at = std::upper_bound(tasks_.begin(), tasks_.end(), task, [](const Task& a, const Task& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    tasks_.insert(at, std::move(task));
  }
  // The worker may be sleeping until a later task is due, so it has to look at the front of the
  // queue again.
  wake_.notify_all();
}

void TestAdNetwork::WorkerLoop(uint64_t generation) {
  t_workerOf = this;
  std::unique_lock lock(mutex_);
  while (true) {
    // A shutdown ends this worker, even when a later post has started the next one.
    if (generation != generation_) break;
    if (tasks_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    auto due = tasks_.front().due;
    if (std::chrono::steady_clock::now() < due) {
      // Ends at the due time or at a notification. Either way the loop starts over, as an earlier
      // task or a shutdown may have come in.
      wake_.wait_until(lock, due);
      continue;
    }
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    // Set before the lock opens; otherwise WaitIdle could see an empty queue while the last event
    // is still being delivered.
    running_ = true;
    lock.unlock();
    RunTask(task);
    lock.lock();
    running_ = false;
  }
  idle_.notify_all();
}

void TestAdNetwork::WaitIdle() {
  std::unique_lock lock(mutex_);
  // With no worker there is nobody to wait for, so this returns at once, even with tasks queued in
  // a build without threads. Inside an event running_ is still true, so do not wait there.
  idle_.wait(lock, [this] { return (tasks_.empty() && !running_) || !worker_.joinable(); });
}

// Load counts, consent values and the presenter survive, so a unit with fillafter goes on counting
// where it was.
void TestAdNetwork::Shutdown() {
  StopWorker();
  std::lock_guard lock(mutex_);
  shown_.clear();
}

void TestAdNetwork::StopWorker() {
  std::vector<std::thread> ending;
  {
    std::lock_guard lock(mutex_);
    // A worker started in generation 0 finds 1 here and leaves its loop, while a worker started by
    // a later post carries 1 and stays.
    ++generation_;
    tasks_.clear();
    if (worker_.joinable()) retired_.push_back(std::move(worker_));
    // From inside an event the worker cannot be joined yet; it leaves its loop after the event.
    if (t_workerOf != this) ending.swap(retired_);
  }
  wake_.notify_all();
  idle_.notify_all();
  // Joined outside the lock, because the worker needs the mutex to see the new generation and
  // leave.
  for (std::thread& worker : ending) worker.join();
}

int TestAdNetwork::LatencyOf(const TestUnitBehaviour& behaviour) const {
  return behaviour.latencyMs.value_or(settings_.defaultLatencyMs);
}

void TestAdNetwork::Initialize(std::function<void(std::map<std::string, AdapterState>)> onComplete) {
  if (!onComplete) return;
  Post(settings_.defaultLatencyMs, [states = settings_.adapterStates, onComplete = std::move(onComplete)] {
    onComplete(states);
  });
}

void TestAdNetwork::Load(std::shared_ptr<AdObject> ad) {
  TestUnitBehaviour behaviour = TestUnitBehaviour::Parse(ad->AdUnitId());
  // Checked only for a readable id, since kind keeps its banner default when parsing fails before
  // it.
  if (behaviour.error.empty() && behaviour.kind != ad->Format()) {
    behaviour.error = std::string("Test ad unit is not for the ad format ") + KindWord(ad->Format());
  }
  int latency = behaviour.error.empty() ? LatencyOf(behaviour) : settings_.defaultLatencyMs;
  std::string failure = behaviour.error;
  if (failure.empty()) {
    std::lock_guard lock(mutex_);
    // Takes the count before this load: with fillafter=2 the first two loads see 0 and 1 and fail,
    // the third sees 2 and is filled. The count belongs to the unit id, so all ad objects of that
    // unit share it.
    int loads = loadsByUnit_[ad->AdUnitId()]++;
    if (!behaviour.fill || loads < behaviour.fillAfter) failure = "No fill";
  }
  if (!failure.empty()) {
    int reports = behaviour.doubleFail ? 2 : 1;
    for (int i = 0; i < reports; ++i) {
      // The task holds the ad, which therefore lives until its event has run or been dropped.
      Post(latency, [ad, failure] { ad->DeliverFailedToLoad(AdError{failure}); });
    }
    return;
  }
  std::string mediationClass = behaviour.mediationClass.value_or(settings_.defaultClass);
  Post(latency, [ad, mediationClass] { ad->DeliverLoaded(ResponseInfo(mediationClass)); });
}

void TestAdNetwork::Show(std::shared_ptr<AdObject> ad) {
  TestUnitBehaviour behaviour = TestUnitBehaviour::Parse(ad->AdUnitId());
  std::shared_ptr<TestAdPresenter> presenter;
  {
    std::lock_guard lock(mutex_);
    presenter = presenter_;
  }
  if (ad->Format() == AdFormat::Banner) {
    if (presenter) presenter->ShowBanner(static_cast<const BannerView&>(*ad), true);
    return;
  }
  // Comes before the presenter is used, so an ad that fails to show never reaches the screen.
  if (behaviour.failShow) {
    Post(LatencyOf(behaviour), [ad] { ad->DeliverFailedToShow(AdError{"Ad failed to show"}); });
    return;
  }
  if (presenter) {
    int countdown = ad->Format() == AdFormat::Rewarded ? behaviour.countdownSeconds : 0;
    // The presenter may call back on any thread, or more than once by mistake.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The presenter may keep its callback for long. Weak references keep it from holding the ad or
    // the network alive, and a close that comes after either is gone does nothing.
    std::weak_ptr<AdObject> weakAd = ad;
    std::weak_ptr<TestAdNetwork> weakNetwork = weak_from_this();
    presenter->PresentFullScreen(ad->Format(), ad->AdUnitId(), countdown,
                                 [weakNetwork, weakAd, behaviour, done](bool rewardEarned) {
                                   if (done->exchange(true)) return;
                                   auto network = weakNetwork.lock();
                                   auto shownAd = weakAd.lock();
                                   if (network && shownAd) network->Closed(shownAd, behaviour, rewardEarned);
                                 });
    return;
  }
  if (settings_.autoClose) {
    Closed(ad, behaviour, true);
    return;
  }
  std::lock_guard lock(mutex_);
  // The list owns the ad until CloseShownAd or Shutdown takes it out.
  shown_.push_back(ShownAd{ad, behaviour});
}

void TestAdNetwork::Closed(const std::shared_ptr<AdObject>& ad, const TestUnitBehaviour& behaviour, bool rewardEarned) {
  bool pays = ad->Format() == AdFormat::Rewarded && rewardEarned && !behaviour.noReward;
  // An ad with both noreward and doublereward reports none, since pays is already false.
  int reports = pays ? (behaviour.doubleReward ? 2 : 1) : 0;
  // Rewards and close share one task, so the rewards are delivered first and no other queued event
  // comes between.
  Post(LatencyOf(behaviour), [ad, reports] {
    for (int i = 0; i < reports; ++i) ad->DeliverUserEarnedReward(Reward{1, "reward"});
    ad->DeliverClosed();
  });
}

bool TestAdNetwork::CloseShownAd(bool rewardEarned) {
  ShownAd shown;
  {
    std::lock_guard lock(mutex_);
    if (shown_.empty()) return false;
    // Taken out under the lock, but closed after it: Closed posts, and the mutex is not recursive.
    shown = std::move(shown_.front());
    shown_.pop_front();
  }
  Closed(shown.ad, shown.behaviour, rewardEarned);
  return true;
}

size_t TestAdNetwork::ShownAdCount() const {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

void TestAdNetwork::Hide(AdObject& ad) {
  if (ad.Format() != AdFormat::Banner) return;
  std::shared_ptr<TestAdPresenter> presenter;
  {
    std::lock_guard lock(mutex_);
    presenter = presenter_;
  }
  if (presenter) presenter->ShowBanner(static_cast<const BannerView&>(ad), false);
}

void TestAdNetwork::Destroyed(AdObject& ad) {
  // Full-screen ads need nothing here: their events still queued do nothing once the ad is
  // destroyed.
  if (ad.Format() != AdFormat::Banner) return;
  std::shared_ptr<TestAdPresenter> presenter;
  {
    std::lock_guard lock(mutex_);
    presenter = presenter_;
  }
  if (presenter) presenter->RemoveBanner(static_cast<const BannerView&>(ad));
}

void TestAdNetwork::SetSecondNetworkConsent(bool consent) {
  std::lock_guard lock(mutex_);
  secondNetworkConsent_ = consent;
}

void TestAdNetwork::InitializeSecondNetwork() {
  std::lock_guard lock(mutex_);
  secondNetworkInitialized_ = true;
}

void TestAdNetwork::SetThirdNetworkMetaData(const std::string& key, bool value) {
  std::lock_guard lock(mutex_);
  thirdNetworkMetaData_[key] = value;
}

bool TestAdNetwork::SecondNetworkConsent() const {
  std::lock_guard lock(mutex_);
  return secondNetworkConsent_;
}

bool TestAdNetwork::SecondNetworkInitialized() const {
  std::lock_guard lock(mutex_);
  return secondNetworkInitialized_;
}

// Returns a copy, so the caller reads it without the lock.
std::map<std::string, bool> TestAdNetwork::ThirdNetworkMetaData() const {
  std::lock_guard lock(mutex_);
  return thirdNetworkMetaData_;
}

}  // namespace xol::AdMediator::sdk

/*
 * Tests the queue that carries work from other threads to the main thread. RunOnMainThread only
 * stores an action; the dispatcher component runs the stored ones during a frame, here one call of
 * run.Step. The tests therefore queue, step, and compare what ran, in which order and how often. A
 * single dispatcher serves the whole process through Dispatcher::instance, and it must survive
 * screen changes.
 */
#include "ads/Dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using xol::AdMediator::Dispatcher;

namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    Dispatcher::Create(world);
    run.Step();  // the dispatcher's first frame, so every test starts with an empty queue
  }

  // Declared before the world so that it also records what the world writes while being made and
  // torn down.
  LogCapture log;
  runtime::World world;
  // Takes the world by reference, so it must stay below it.
  runtime::HeadlessRunner run{world};
  std::vector<std::string> ran;
};

}  // namespace

TEST_F(DispatcherTest, AnActionQueuedOnTheMainThreadWaitsForTheNextFrameAndKeepsItsPlace) {
  Dispatcher::RunOnMainThread([&] { ran.push_back("first"); });
  Dispatcher::RunOnMainThread([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty()) << "never inside the call, even on the main thread";

  run.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  run.Step();
  EXPECT_EQ(ran.size(), 2u) << "each action runs once";
}

// A frame runs only what was queued before it began. An action that queues itself again therefore
// cannot keep a frame from ending.
TEST_F(DispatcherTest, AnActionQueuedByARunningActionRunsInTheNextFrame) {
  Dispatcher::RunOnMainThread([&] {
    ran.push_back("outer");
    Dispatcher::RunOnMainThread([&] { ran.push_back("inner"); });
  });
  Dispatcher::RunOnMainThread([&] { ran.push_back("after outer"); });
  run.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "after outer"}));
  run.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "after outer", "inner"}));
}

TEST_F(DispatcherTest, AFailingActionIsLoggedAndTheNextOneStillRuns) {
  Dispatcher::RunOnMainThread([] { throw std::runtime_error("broken reward"); });
  // An int carries no message, unlike the exception above, so below only the level of its log
  // entry is checked.
  Dispatcher::RunOnMainThread([] { throw 42; });
  Dispatcher::RunOnMainThread([&] { ran.push_back("next"); });
  run.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (runtime::LogEntry{runtime::LogLevel::Error, "Dispatcher action failed: broken reward"}));
  EXPECT_EQ(entries[1].level, runtime::LogLevel::Error);
}

TEST_F(DispatcherTest, ActionsFromManyThreadsEachRunOnceOnTheMainThread) {
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 2000;
  std::vector<int> runs(THREADS * PER_THREAD, 0);  // touched on the main thread only
  std::vector<std::vector<int>> orderByThread(THREADS);
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  std::atomic<int> finished{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // The thread number is copied, since the loop changes t while the thread is running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < PER_THREAD; ++i) {
        Dispatcher::RunOnMainThread([&, t, i] {
          if (std::this_thread::get_id() != main) ++offMain;
          // Every action has its own slot: thread 3, action 5 lands at 3 * 2000 + 5 = 6005. A lost
          // action leaves 0 there and a repeated one leaves 2.
          ++runs[static_cast<size_t>(t * PER_THREAD + i)];
          orderByThread[static_cast<size_t>(t)].push_back(i);
        });
      }
      ++finished;
    });
  }
  // Frames run while the threads queue.
  while (finished < THREADS) run.Step();
  for (auto& thread : threads) thread.join();
  // A thread counts as finished only after its last action is queued, so a single further frame
  // runs whatever the loop left behind.
  run.Step();

  EXPECT_EQ(offMain, 0);
  for (size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k], 1) << "action " << k;
  for (int t = 0; t < THREADS; ++t) {
    const auto& order = orderByThread[static_cast<size_t>(t)];
    ASSERT_EQ(order.size(), static_cast<size_t>(PER_THREAD));
    // Order is promised only within one thread; how the threads mix is left open.
    for (int i = 0; i < PER_THREAD; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i) << "thread " << t;
  }
}

TEST_F(DispatcherTest, TheDispatcherOutlivesScreenChangesAndIsMadeOnce) {
  Dispatcher* first = Dispatcher::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&Dispatcher::Create(world), first);

  world.GetScreens().Register(0, [](runtime::World& w) { w.CreateObject("menu"); });
  world.GetScreens().Register(1, [](runtime::World& w) { w.CreateObject("game"); });
  // Opening takes effect during the next frame, hence the step after each call.
  world.GetScreens().Open(0);
  run.Step();
  world.GetScreens().Open(1);
  run.Step();
  ASSERT_EQ(world.Find("menu"), nullptr) << "the screen change happened";
  EXPECT_EQ(Dispatcher::instance, first);

  // A stray second component does not run the queue a second time.
  world.CreateObject("stray").AddComponent<Dispatcher>();
  int count = 0;
  Dispatcher::RunOnMainThread([&] { ++count; });
  // Two frames, so that an action left in the queue by mistake would run again and show up in the
  // count.
  run.Step(2);
  EXPECT_EQ(count, 1) << "still run after the screen change, and only once";
  EXPECT_EQ(Dispatcher::instance, first);
}

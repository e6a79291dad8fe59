/*
 * Checks how log events are formatted and how they reach the sinks registered at the time. Sinks
 * are shared by the whole process, so a test that adds one removes it again, and a capture object
 * collects the events for comparison. The last test logs from several threads while another keeps
 * changing the list of sinks.
 */
#include "runtime/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "RuntimeFixtures.h"

using namespace runtime;
using ::testing::ElementsAre;

TEST(LogLine, StartsWithTheLevelWord) {
  const struct {
    LogLevel level;
    const char* line;
  } cases[] = {
      {LogLevel::Info, "[info] Load state"},
      {LogLevel::Warning, "[warning] Load state"},
      {LogLevel::Error, "[error] Load state"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLogLine(c.level, "Load state"), c.line);
}

TEST(Log, MemorySinkSeesEachEventUntilRemoved) {
  LogCapture capture;
  auto second = std::make_shared<MemoryLogSink>();
  Log::AddSink(second);
  Log::Info("one");
  Log::Warning("two");
  // Removing one sink must leave the others in place: "three" reaches the capture but not this
  // sink.
  Log::RemoveSink(*second);
  Log::Error("three");

  EXPECT_THAT(second->Lines(), ElementsAre("[info] one", "[warning] two"));
  EXPECT_THAT(capture.Entries(), ElementsAre(LogEntry{LogLevel::Info, "one"}, LogEntry{LogLevel::Warning, "two"},
                                             LogEntry{LogLevel::Error, "three"}));
}

TEST(Log, FileSinkAppendsOneLinePerEvent) {
  TempFolder folder;
  const auto path = folder / "game.log";
  // Text from before the sink was opened shows whether opening appends or truncates.
  WriteText(path, "[info] earlier run\n");
  LogCapture capture;
  {
    auto file = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(file->IsOpen());
    Log::AddSink(file);
    Log::Info("Load state");
    Log::Error("Cannot save");
    // The sink is removed and the local reference ends with this scope before the file is read
    // back.
    Log::RemoveSink(*file);
  }
  EXPECT_EQ(ReadText(path), "[info] earlier run\n[info] Load state\n[error] Cannot save\n");
}

TEST(Log, EventsFromSeveralThreadsAllArriveWholeWhileSinksComeAndGo) {
  LogCapture capture;
  constexpr int THREADS = 8;
  constexpr int EVENTS = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    threads.emplace_back([t] {
      for (int i = 0; i < EVENTS; ++i) Log::Info("thread " + std::to_string(t) + " event " + std::to_string(i));
    });
  }
  // Adds and removes sinks during the logging, so delivery overlaps with changes to the list.
  std::thread churn([] {
    for (int i = 0; i < 2000; ++i) {
      auto passing = std::make_shared<MemoryLogSink>();
      Log::AddSink(passing);
      Log::RemoveSink(*passing);
    }
  });
  // The capture is read after both kinds of thread have ended, so no event is still on its way.
  for (auto& thread : threads) thread.join();
  churn.join();

  std::vector<int> next(THREADS, 0);
  for (const LogEntry& entry : capture.Entries()) {
    int t = -1, i = -1;
    // A line mixed from two events would fail to parse or break the count below.
    ASSERT_EQ(std::sscanf(entry.text.c_str(), "thread %d event %d", &t, &i), 2) << entry.text;
    ASSERT_TRUE(t >= 0 && t < THREADS);
    // Each thread's numbers must run 0, 1, 2 and so on, so a lost, repeated or swapped event fails
    // here. Events of different threads may mix freely.
    EXPECT_EQ(i, next[static_cast<size_t>(t)]++) << "events of one thread arrive in order";
  }
  // Catches events missing at the end of a thread, which the order check alone would not notice.
  EXPECT_THAT(next, ::testing::Each(EVENTS));
}

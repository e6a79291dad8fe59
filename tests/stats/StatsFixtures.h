#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "stats/GlobalPlayerStatsController.h"

inline bool Has(const std::vector<runtime::LogEntry>& entries, runtime::LogLevel level, const std::string& text) {
  for (const auto& e : entries)
    if (e.level == level && e.text == text) return true;
  return false;
}

inline size_t CountText(const std::vector<runtime::LogEntry>& entries, const std::string& text) {
  size_t n = 0;
  for (const auto& e : entries) n += e.text == text;
  return n;
}

inline std::string StoredStatsText(const runtime::PreferenceStore& prefs) {
  return prefs.GetString(GlobalPlayerStatsController::PLAYER_STATS_KEY, "");
}

// A running game whose shared statistics controller talks to the given server. The device has an
// identifier unless told otherwise.
class StatsWorld {
 public:
  static constexpr const char* MACHINE_ID = "0123456789abcdef0123456789abcdef";

  explicit StatsWorld(const std::string& serverUrl, bool deviceHasIdentifier = true) {
    WriteText(folder_ / "machine-id", MACHINE_ID);
    world.GetPlatform().machineIdPath = (folder_ / (deviceHasIdentifier ? "machine-id" : "no-machine-id")).string();
    GlobalPlayerStatsController::LocalLeaderboardStats(std::nullopt);
    controller = &world.CreateObject("stats").AddComponent<GlobalPlayerStatsController>();
    controller->serverUrl = serverUrl;
  }

  std::string DeviceId() { return runtime::DeriveDeviceIdentifier(MACHINE_ID, world.GetPlatform().packageIdentifier); }

  // Frames, with real time passing between them for the network, until done or the time is up.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      run.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool PumpUntilLogged(runtime::LogLevel level, const std::string& text) {
    return PumpUntil([&] { return Has(log.Entries(), level, text); });
  }
  // Every routine of the controller has ended: its requests have been answered and handled.
  bool PumpUntilIdle() {
    return PumpUntil([&] { return world.Routines().Count() == 0; });
  }

  TempFolder folder_;
  LogCapture log;
  FreshStore prefs;
  runtime::World world;
  runtime::HeadlessRunner run{world};
  GlobalPlayerStatsController* controller = nullptr;

  runtime::PreferenceStore& Store() { return prefs.store; }
};

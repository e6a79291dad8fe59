#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../runtime/RuntimeFixtures.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "stats/GlobalPlayerStatsController.h"
#include "table/CardController2.h"
#include "table/PileController.h"

// The real game screen on the headless backend at 1280 x 800, with a fresh preference store and
// the first game's tips already seen (they would cover the table), resuming `saved` when given.
struct GameTable {
  TempFolder folder;
  std::optional<runtime::PreferenceStore> store;
  LogCapture log;
  std::unique_ptr<runtime::World> world;
  std::unique_ptr<runtime::HeadlessRunner> run;

  // beforeOpen runs once the store is ready, before the screen opens: settings a test needs.
  // storedFile: the preference file the game finds at its start (what a kill left), when given.
  explicit GameTable(const GameState* saved, const std::function<void(runtime::PreferenceStore&)>& beforeOpen = nullptr,
                     const std::string* storedFile = nullptr) {
    if (storedFile) WriteText(folder / std::string(runtime::PreferenceStore::FILE_NAME), *storedFile);
    store.emplace(folder.Path());
    store->SetInt(TUTORIAL_TIPS_KEY, 1);
    if (beforeOpen) beforeOpen(*store);
    if (saved) store->SetString(GameController::STATE_KEY, *GameController::SerializeState(*saved));
    world = std::make_unique<runtime::World>();
    world->SetWindowSize({1280, 800});
    run = std::make_unique<runtime::HeadlessRunner>(*world);
    RegisterScreens(*world, {.preferences = *store});
    world->GetScreens().Open(screens::GAME);
    run->Step();
  }
  GameTable(const GameTable&) = delete;
  GameTable& operator=(const GameTable&) = delete;
  ~GameTable() {
    run.reset();
    world.reset();
  }

  runtime::PreferenceStore& Store() { return *store; }
  const runtime::PreferenceStore& Store() const { return *store; }
  GameController& Driver() { return *GameDriver(*world); }
  GameState& State() { return Driver().gameState; }
  CardController2& View(const CardPtr& card) { return *Driver().cardElements.at(card->id); }
  void Tap(const CardPtr& card) { run->TapObject(View(card).Object()); }
  void Tap(PileController& pile) { run->TapObject(pile.Object()); }
  int Count(const std::string& text) const {
    const auto entries = log.Entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text == text; }));
  }
  PlayerStats Stats() { return GlobalPlayerStatsController::GetPlayerStats(*store).value_or(PlayerStats{}); }
};

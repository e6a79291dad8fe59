#include "app/ScreenTable.h"

#include <memory>
#include <utility>

#include "app/ScreenSetups.h"
#include "app/Services.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "util/KeyboardFocus.h"

#define CARDGAME_SCREEN_SET_UP(constant, number, name, caption, slot, button) void SetUp##name(runtime::World& world, const Services& services);
CARDGAME_SCREENS(CARDGAME_SCREEN_SET_UP)
#undef CARDGAME_SCREEN_SET_UP

namespace {
#define CARDGAME_SCREEN_ROW(constant, number, name, caption, slot, button) {number, SetUp##name, caption, slot, button},
constexpr ScreenRow ROWS[] = {CARDGAME_SCREENS(CARDGAME_SCREEN_ROW)};
#undef CARDGAME_SCREEN_ROW
}  // namespace

std::span<const ScreenRow> ScreenRows() { return ROWS; }

void RegisterScreens(runtime::World& world, Services services) {
  const auto shared = std::make_shared<const Services>(std::move(services));
  for (const ScreenRow& row : ROWS)
    world.GetScreens().Register(row.number, [setUp = row.setUp, shared](runtime::World& w) {
      // What the screen that ended left to the writer thread is on disk before the next one starts.
      shared->preferences.WaitIdle();
      // First, so that a key it uses for the controls reaches nothing else of the screen.
      AddKeyboardFocus(w);
      setUp(w, *shared);
    });
}

int FirstScreen(runtime::World&) { return screens::MAIN_MENU; }

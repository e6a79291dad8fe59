#include "app/ScreenTable.h"

#include "app/ScreenSetups.h"
#include "runtime/World.h"

#define CARDGAME_SCREEN_SET_UP(constant, number, name, caption, slot, button) void SetUp##name(runtime::World& world);
CARDGAME_SCREENS(CARDGAME_SCREEN_SET_UP)
#undef CARDGAME_SCREEN_SET_UP

namespace {
#define CARDGAME_SCREEN_ROW(constant, number, name, caption, slot, button) {number, SetUp##name, caption, slot, button},
constexpr ScreenRow ROWS[] = {CARDGAME_SCREENS(CARDGAME_SCREEN_ROW)};
#undef CARDGAME_SCREEN_ROW
}  // namespace

std::span<const ScreenRow> ScreenRows() { return ROWS; }

void RegisterScreens(runtime::World& world) {
  for (const ScreenRow& row : ROWS) world.GetScreens().Register(row.number, row.setUp);
}

int FirstScreen(runtime::World&) { return screens::MAIN_MENU; }

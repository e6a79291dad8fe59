#include "app/ScreenSetups.h"

#include "app/ScreenNumbers.h"

void RegisterScreens(runtime::World& world) {
  runtime::Screens& s = world.GetScreens();
  s.Register(screens::GALLERY, SetUpGallery);
  s.Register(screens::MAIN_MENU, SetUpMainMenu);
  s.Register(screens::GAME, SetUpGame);
  s.Register(screens::CONFIGURATION, SetUpConfiguration);
  s.Register(screens::STATISTICS, SetUpStatistics);
  s.Register(screens::SETTINGS, SetUpSettings);
  s.Register(screens::RULES, SetUpRules);
}

int FirstScreen(runtime::World&) { return screens::MAIN_MENU; }

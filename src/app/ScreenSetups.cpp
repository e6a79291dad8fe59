#include "app/ScreenSetups.h"

#include "app/ScreenNumbers.h"

void RegisterScreens(runtime::World& world) {
  runtime::Screens& s = world.GetScreens();
  s.Register(screens::GALLERY, SetUpGallery);
  s.Register(screens::GAME, SetUpGame);
}

int FirstScreen(runtime::World& world) {
  return world.GetScreens().IsRegistered(screens::MAIN_MENU) ? screens::MAIN_MENU : screens::GAME;
}

#pragma once

#include "runtime/World.h"

// Registers the set-up function of every screen of the game.
void RegisterScreens(runtime::World& world);
// The screen the game opens with.
int FirstScreen(runtime::World& world);

// The set-up of each screen, one file each.
void SetUpGallery(runtime::World& world);
void SetUpGame(runtime::World& world);

#pragma once

#include "runtime/World.h"

// Registers the set-up function of every screen of the game.
void RegisterScreens(runtime::World& world);
// The screen the game opens with.
int FirstScreen(runtime::World& world);

// The set-up of each screen, one file each.
void SetUpGallery(runtime::World& world);
void SetUpGame(runtime::World& world);
void SetUpMainMenu(runtime::World& world);
void SetUpConfiguration(runtime::World& world);
void SetUpStatistics(runtime::World& world);
void SetUpSettings(runtime::World& world);
void SetUpRules(runtime::World& world);

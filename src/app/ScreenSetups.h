#pragma once

#include "app/Services.h"
#include "runtime/World.h"

// Registers the set-up function of every screen of the table in app/ScreenTable.h; each is
// handed the services, kept for as long as the world keeps the set-ups.
void RegisterScreens(runtime::World& world, Services services);
// The screen the game opens with.
int FirstScreen(runtime::World& world);

// Set once the first game's tips were shown.
inline constexpr const char* TUTORIAL_TIPS_KEY = "tutorial_tips_shown";
// An integer, 1 once the player has ended a turn on a help pile: the table stops saying how.
inline constexpr const char* HELP_PILE_HINT_KEY = "help_pile_hint_done";

// The ad front, unless the services say there are no ads, with the game's slots: interstitials after a turn (0) and on leaving a game (1),
// the joker's rewarded video (0) and the banner during the player's turns.
void AddAdFront(runtime::World& world, const Services& services);

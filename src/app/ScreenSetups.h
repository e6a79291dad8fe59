#pragma once

#include "runtime/World.h"

// Registers the set-up function of every screen of the table in app/ScreenTable.h.
void RegisterScreens(runtime::World& world);
// The screen the game opens with.
int FirstScreen(runtime::World& world);

// Set once the first game's tips were shown.
inline constexpr const char* TUTORIAL_TIPS_KEY = "tutorial_tips_shown";
// An integer, 1 once the player has ended a turn on a help pile: the table stops saying how.
inline constexpr const char* HELP_PILE_HINT_KEY = "help_pile_hint_done";

// The menu's notice check asks for the notice server's test notice and shows it on any platform.
void SetNoticeDebugMode(bool debug);

// Without ads no screen carries the ad front or the consent notice.
void SetAdsEnabled(bool enabled);
bool AdsEnabled();
// The ad front with the game's slots: interstitials after a turn (0) and on leaving a game (1),
// the joker's rewarded video (0) and the banner during the player's turns.
void AddAdFront(runtime::World& world);

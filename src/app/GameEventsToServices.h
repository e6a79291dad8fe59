#pragma once

#include "play/GameEvents.h"

namespace runtime {
class PreferenceStore;
}

// The driver's events connected to the ad front (the banner during the player's turns,
// interstitial 0 after a turn and 1 on leaving, rewarded video 0 for a joker) and to the
// statistics record (every finished game counted and saved).
GameEvents AdsAndStatisticsEvents(runtime::PreferenceStore& prefs);

#pragma once

#include <string>
#include <vector>

#include "app/Services.h"
#include "runtime/World.h"

// Registers the set-up function of every screen of the table in app/ScreenTable.h; each is
// handed the services, kept for as long as the world keeps the set-ups.
void RegisterScreens(runtime::World& world, Services services);
// The screen the game opens with.
int FirstScreen(runtime::World& world);
// The pictures the menu's first frame draws besides the table: worth decoding while the window opens.
std::vector<std::string> MainMenuFirstPictures();

class GameController;
// The name of the object the game screen's driver sits on.
inline constexpr const char* GAME_DRIVER_OBJECT = "gameController";
// The game screen's driver, found among the world's objects; none while another screen is open.
GameController* GameDriver(const runtime::World& world);

// The statistics owner, asking the deployment's leaderboard server; the first one made lives on and
// runs the leaderboard requests.
void AddStatisticsOwner(runtime::World& world, const Services& services);

// The ad front, unless the services say there are no ads, with the game's slots: interstitials after a turn (0) and on leaving a game (1),
// the joker's rewarded video (0) and the banner during the player's turns.
void AddAdFront(runtime::World& world, const Services& services);

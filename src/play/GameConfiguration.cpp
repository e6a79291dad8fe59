/*
 * Reads the new game's settings from the preference store by key, passing fallbacks of 4 players,
 * 15 stock cards, 0.5 difficulty and "Player".
 */
#include "play/GameConfiguration.h"

#include "runtime/PreferenceStore.h"

int GetConfiguredNumberOfPlayers() { return runtime::Preferences().GetInt(NUMBER_OF_PLAYERS_KEY, 4); }
int GetConfiguredStockPileSize() { return runtime::Preferences().GetInt(STOCK_PILE_SIZE_KEY, 15); }
float GetConfiguredDifficulty() { return runtime::Preferences().GetFloat(DIFFICULTY_KEY, 0.5f); }
std::string GetConfiguredPlayerName() { return runtime::Preferences().GetString(PLAYER_NAME_KEY, "Player"); }

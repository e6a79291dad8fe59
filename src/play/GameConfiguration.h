#pragma once

#include <string>

// The new game's settings as the configuration screen stores them.
int GetConfiguredNumberOfPlayers();
int GetConfiguredStockPileSize();
float GetConfiguredDifficulty();
std::string GetConfiguredPlayerName();

inline constexpr const char* NUMBER_OF_PLAYERS_KEY = "NumberOfPlayers";
inline constexpr const char* DIFFICULTY_KEY = "Difficulty";
inline constexpr const char* STOCK_PILE_SIZE_KEY = "StockPileSize";
inline constexpr const char* PLAYER_NAME_KEY = "player_name";

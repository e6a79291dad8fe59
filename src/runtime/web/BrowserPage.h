#pragma once

// The page around the browser build: its storage, its test hooks and its screen-reader region.
// Only the browser build has these; they talk to the page's script (web/pre.js).

#include <string_view>

namespace runtime::web {

// Where the page keeps the preferences and the saved game: a folder backed by IndexedDB.
constexpr const char* STORAGE_FOLDER = "/data";

// Copies what changed in the storage folder to IndexedDB, after the write it follows; writes that
// come while a copy runs are taken by one more copy after it.
void PersistStorage();

// The first frame is on the canvas: the page shows it and sets window.cardgameReady.
void PageReady();

// Speaks a line through the page's live region (aria-live), for screen readers.
void Announce(std::string_view text);

// The game has ended (the back key on the menu): the page goes back to where the player came from.
void LeavePage();

}  // namespace runtime::web

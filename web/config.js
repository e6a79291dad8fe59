// The page's configuration, read before the game starts. A host serves its own copy.
self.cardgameConfig = {
  // The leaderboard server; it must answer this page's origin (cross-origin requests).
  leaderboardUrl: "http://127.0.0.1:8765",
  // "software" or "opengles2" (WebGL); empty: the game's default for a browser.
  renderer: "",
};

// Runs inside the game's module before main: the storage folder is mounted on IndexedDB and read
// back before the game looks at its preferences.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("cardgame-storage");
  FS.syncfs(true, function (error) {
    if (error) console.warn("[warning] The stored game could not be read from the browser's storage: " + error);
    removeRunDependency("cardgame-storage");
  });
});

// Copies the storage folder to IndexedDB after each write. One copy runs at a time; writes made
// meanwhile are taken by one more copy when it ends, so the last write is always copied.
(function () {
  let running = false;
  let again = false;
  function persist() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    // Whether a copy is still on its way to IndexedDB: a reload meanwhile would find the one before.
    window.cardgameStoring = true;
    FS.syncfs(false, function (error) {
      running = false;
      window.cardgameStoring = again;
      if (error) console.error("[error] The game could not be stored in the browser's storage: " + error);
      if (again) {
        again = false;
        persist();
      }
    });
  }
  Module.cardgamePage = Module.cardgamePage || {};
  Module.cardgamePage.persist = persist;
})();

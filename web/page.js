// The page around the game: its arguments from the configuration, its log in the console, the
// back gesture, a hidden tab, the offline copy, and the hooks for tests.
"use strict";
(function () {
  const config = self.cardgameConfig || {};
  const status = document.getElementById("status");
  const canvas = document.getElementById("canvas");

  const args = [];
  if (config.leaderboardUrl) args.push("--leaderboard-url", String(config.leaderboardUrl));
  if (config.renderer) args.push("--renderer", String(config.renderer));
  const language = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  if (language) args.push("--lang", language);

  // The game's log lines start with their level: errors reach the console as errors.
  function logLine(text) {
    if (text.startsWith("[error]")) console.error(text);
    else if (text.startsWith("[warning]")) console.warn(text);
    else console.log(text);
  }

  window.cardgameReady = false;
  window.cardgameDump = function () {
    if (!window.cardgameReady) return null;
    return Module.UTF8ToString(Module._cardgame_dump());
  };

  // The durations of the frames drawn since the last call, in milliseconds.
  window.cardgameFrameTimes = function () {
    return JSON.parse(Module.UTF8ToString(Module._cardgame_frame_times()));
  };

  var Module = (window.Module = {
    canvas: canvas,
    arguments: args,
    print: logLine,
    printErr: logLine,
    setStatus: function () {},
    onAbort: function (what) {
      status.hidden = false;
      status.textContent = "The game stopped: " + what;
    },
  });
  window.addEventListener("error", function (e) {
    status.hidden = false;
    status.textContent = "The game could not start: " + (e.message || e);
  });

  // The browser's back gesture is the game's back key; the page keeps one entry of its own to
  // take it, and gives it up only when the game ends.
  history.pushState({cardgame: true}, "");
  window.addEventListener("popstate", function () {
    if (Module._cardgame_back && window.cardgameReady) Module._cardgame_back();
    history.pushState({cardgame: true}, "");
  });

  // A hidden tab stores the game at once and stops its clock; the page may end while hidden.
  document.addEventListener("visibilitychange", function () {
    if (Module._cardgame_hidden && window.cardgameReady) Module._cardgame_hidden(document.hidden ? 1 : 0);
  });
  window.addEventListener("pagehide", function () {
    if (Module._cardgame_hidden && window.cardgameReady) Module._cardgame_hidden(1);
  });

  // Sound may start only after a touch: a context made before it waits, and is woken here.
  function wakeSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }
  ["pointerdown", "touchend", "keydown"].forEach(function (type) {
    document.addEventListener(type, wakeSound, {capture: true, passive: true});
  });
  // No menu on a long press, no zoom on a double tap.
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("dblclick", function (e) { e.preventDefault(); }, {passive: false});

  Module.cardgamePage = {
    ready: function () {
      status.hidden = true;
      window.cardgameReadyAt = performance.now();
      window.cardgameReady = true;
    },
    leave: function () {
      status.hidden = false;
      status.textContent = "The game has ended. Reload the page to play again.";
      history.go(-2);
    },
    announce: function (text) {
      const region = document.getElementById("announcer");
      // A new node per message, so that a repeated text is read again.
      const line = document.createElement("p");
      line.textContent = text;
      region.appendChild(line);
      while (region.childNodes.length > 5) region.removeChild(region.firstChild);
    },
  };

  // The offline copy; the page works without it (file pages, old browsers).
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("[warning] No offline copy: " + e);
    });
  }
})();

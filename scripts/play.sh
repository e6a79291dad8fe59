#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (cardgame --help lists them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" build/release -DCMAKE_BUILD_TYPE=Release -DCARDGAME_TESTS=OFF -DCARDGAME_BENCHMARKS=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && " $* " != *" --video "* ]]; then
  echo "No display here: playing a game of computer players in the terminal instead." >&2
  echo "(On a desktop this starts the game's window; offscreen: cardgame --video offscreen --script FILE.)" >&2
  exec "$top/build/release/tools/demo/cardgame-demo"
fi
exec "$top/build/release/bin/cardgame" "$@"

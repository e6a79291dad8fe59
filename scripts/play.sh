#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" build/release -DCMAKE_BUILD_TYPE=Release -DCARDGAME_TESTS=OFF -DCARDGAME_BENCHMARKS=OFF
exec "$top/build/release/tools/demo/cardgame-demo" "$@"

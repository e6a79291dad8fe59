#!/usr/bin/env bash
# The game in a browser: sets up what is missing, builds the browser version into build/web/ and
# serves it on 127.0.0.1 (a free port, or --port N), printing the address.
#   bash scripts/web.sh [--port N]     build and serve
#   bash scripts/web.sh build          only build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)

mode=serve
port=0
while (($#)); do
  case $1 in
    build) mode=build ;;
    --port) port=${2:?--port takes a number}; shift ;;
    --port=*) port=${1#--port=} ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

bash "$here/web-setup.sh"
# Debian's emscripten needs its own node modules (acorn, ...) for optimised builds.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# The interface pictures are drawn by the desktop's generator, the same as for the desktop game.
cmake -S "$top" -B "$top/build/web-host" -DCMAKE_BUILD_TYPE=Release -DCARDGAME_TESTS=OFF -DCARDGAME_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/web-host" --target cardgame_assets -j "$jobs" >/dev/null

emcmake cmake -S "$top" -B "$top/build/web" -DCMAKE_BUILD_TYPE=Release \
  -DCARDGAME_WEB_PREFIX="$top/build/web-deps/prefix" -DCARDGAME_WEB_ASSETS="$top/build/web-host/bin/assets" >/dev/null
cmake --build "$top/build/web" -j "$jobs"
echo "The page is in build/web/site"

[[ $mode == build ]] && exit 0
exec python3 "$here/web_serve.py" --dir "$top/build/web/site" --port "$port"

#!/usr/bin/env bash
# Sets up, builds (with address and undefined-behaviour sanitizers) and runs every test, then the
# ad tests once more under the thread sanitizer, then the browser build in headless Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" build/test -DCMAKE_BUILD_TYPE=Debug -DCARDGAME_SANITIZE=ON -DCARDGAME_BENCHMARKS=OFF
jobs=$(nproc 2>/dev/null || echo 2)
# The leaderboard's Redis tests start their own redis-server processes (a single one, one with a
# replica, clusters of three masters with and without replicas), server processes and HAProxy on
# free loopback ports with their data in temporary folders, and stop them. Should a test die before
# it could, the process ids it left here are stopped on the way out.
command -v redis-server >/dev/null && command -v redis-cli >/dev/null ||
  { echo "redis-server and redis-cli are missing: run scripts/setup.sh as root" >&2; exit 1; }
PATH=$PATH:/usr/sbin command -v haproxy >/dev/null ||
  { echo "haproxy is missing: run scripts/setup.sh as root" >&2; exit 1; }
CARDGAME_REDIS_PIDS=$(mktemp -d)
export CARDGAME_REDIS_PIDS
stop_leftover_redis() {
  local f
  for f in "$CARDGAME_REDIS_PIDS"/*; do
    [[ -f $f ]] && kill -9 "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$CARDGAME_REDIS_PIDS"
}
trap stop_leftover_redis EXIT
cd "$top/build/test"
ctest --output-on-failure -j "$jobs" "$@"
# The ad layer's threads once more, under the thread sanitizer.
bash "$here/test-tsan.sh"
# The browser build, played by touch in headless Chromium.
bash "$here/web-test.sh"

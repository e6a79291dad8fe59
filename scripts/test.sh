#!/usr/bin/env bash
# Sets up, builds (with address and undefined-behaviour sanitizers) and runs every test, then the
# ad tests once more under the thread sanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" build/test -DCMAKE_BUILD_TYPE=Debug -DCARDGAME_SANITIZE=ON -DCARDGAME_BENCHMARKS=OFF
jobs=$(nproc 2>/dev/null || echo 2)
cd "$top/build/test"
ctest --output-on-failure -j "$jobs" "$@"
# The ad layer's threads once more, under the thread sanitizer.
bash "$here/test-tsan.sh"

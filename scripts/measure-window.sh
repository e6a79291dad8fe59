#!/usr/bin/env bash
# Measures the game's window beside a bare SDL program under Xvfb: exec to window mapped, to the
# first frame, resident memory and threads of the menu, CPU while idle and while cards move (the
# computer player playing the human seat in a real 1280x720 window), as medians of RUNS starts
# (default 5). Builds build/measure (release, with the bare program) when needed; needs Xvfb and
# xev (apt-get install xvfb x11-utils).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
for tool in Xvfb xev python3; do
  command -v $tool >/dev/null || { echo "$tool is missing: apt-get install -y xvfb x11-utils python3" >&2; exit 1; }
done
bash "$here/build.sh" build/measure -DCMAKE_BUILD_TYPE=Release -DCARDGAME_TESTS=OFF -DCARDGAME_BENCHMARKS=ON >/dev/null
exec python3 "$here/measure_window.py" "$top/build/measure/bin/cardgame" "$top/build/measure/bench/bare_window" \
  --runs "${RUNS:-5}" "$@"

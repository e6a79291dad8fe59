#!/usr/bin/env bash
# The browser test: builds the browser version (scripts/web.sh build) and plays it by touch in
# Debian's headless Chromium against the leaderboard server, both on free loopback ports.
# Screenshots and the console go to build/web-test/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
bash "$here/web.sh" build

# The leaderboard server of the desktop build; the test build's when there is one.
leaderboard=${CARDGAME_LEADERBOARD:-$top/build/test/tools/leaderboard/cardgame-leaderboard}
if [[ ! -x $leaderboard ]]; then
  cmake --build "$top/build/web-host" --target cardgame-leaderboard -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
  leaderboard=$top/build/web-host/tools/leaderboard/cardgame-leaderboard
fi
# Selenium comes with Debian's Python.
python=/usr/bin/python3
[[ -x $python ]] && "$python" -c "import selenium" 2>/dev/null || python=python3
exec "$python" "$top/tests/web/browser_test.py" --site "$top/build/web/site" --leaderboard "$leaderboard" \
  --out "$top/build/web-test"

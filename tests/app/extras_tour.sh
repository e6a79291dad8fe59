#!/usr/bin/env bash
# The menu's extras in the real program: the third start within the rating window shows the rate
# button, the menu shows exactly one promotion, and a test notice from a local notice server
# brings up the new-version dialog.
set -euo pipefail
game=$1 server=$2 work=$3 lang=${4:-en}
rm -rf "$work"
mkdir -p "$work/prefs" "$work/notices"
echo '{"androidIdentifier":"xol.cardgame.next","appleIdentifier":"1234567","exitApp":false}' > "$work/notices/debug.json"
"$server" --dir "$work/notices" > "$work/server.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$work/server.txt" ] && break; sleep 0.1; done
url=$(head -n1 "$work/server.txt")
run() {
  "$game" --video offscreen --renderer software --no-sound --lang "$lang" --prefs-dir "$work/prefs" \
    --leaderboard-url http://127.0.0.1:9 --no-ads --notice-url "$url" --notice-debug --script "$1" 2> "$work/stderr.txt"
}
printf 'wait 0.2\nquit\n' > "$work/start.script"
run "$work/start.script"
run "$work/start.script"
cat > "$work/tour.script" <<STEPS
until newVersionDialog 20
wait 0.5
screenshot $work/menu-notice.png
dump $work/menu.json
tap newVersionLater
wait 0.3
screenshot $work/menu.png
tap rateButton
wait 0.5
screenshot $work/rating.png
tap ratingLater
wait 0.5
dump $work/menu-after.json
quit
STEPS
run "$work/tour.script"
fail() { echo "extras tour: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
grep -q "Request completed" "$work/stderr.txt" || fail "no notice was fetched"
for f in menu-notice menu rating; do [ -s "$work/$f.png" ] || fail "no $f.png"; done
# How many objects of that name the dump says are drawn.
shown() { grep -o "\"name\":\"$1\",\"parent\":[^}]*\"visible\":true" "$2" | wc -l | tr -d ' '; }
[ "$(shown otherGameButton "$work/menu.json")" = 1 ] || fail "the promotion button is not shown once"
[ "$(shown rateButton "$work/menu.json")" = 1 ] || fail "no rate button at the third start"
[ "$(shown newVersionDialog "$work/menu.json")" = 1 ] || fail "no new-version dialog"
[ "$(shown newVersionDialog "$work/menu-after.json")" = 0 ] || fail "the new-version dialog did not close"
echo "extras tour passed"

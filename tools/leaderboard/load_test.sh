#!/usr/bin/env bash
# Starts cardgame-leaderboard on a free loopback port with a fresh database and puts it under load.
#   load_test.sh DIR [cardgame-leaderboard-load options...]
# DIR holds both programs: BUILD/tools/leaderboard in a build tree.
set -euo pipefail
bin=${1:?usage: load_test.sh DIR [load options...]}
shift
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/cardgame-leaderboard" --listen 127.0.0.1:0 --db "$work/leaderboard.db" >"$work/out" 2>"$work/requests.log" &
pid=$!
address=
for _ in $(seq 100); do
  address=$(sed -n 's|^Listening on http://||p' "$work/out")
  [[ -n $address ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the server did not start" >&2; cat "$work/requests.log" >&2; exit 1; }
  sleep 0.1
done
[[ -n $address ]] || { echo "the server did not say where it listens" >&2; exit 1; }

"$bin/cardgame-leaderboard-load" --server "$address" "$@"
echo "server log lines: $(wc -l <"$work/requests.log")"

#!/usr/bin/env bash
# Starts cardgame-leaderboard on a free loopback port with a fresh board and puts it under load.
#   load_test.sh DIR [--redis] [cardgame-leaderboard-load options...]
# DIR holds both programs: BUILD/tools/leaderboard in a build tree. With --redis the board lives in
# a redis-server of its own (append-only file synced on every write), else in an SQLite file.
set -euo pipefail
bin=${1:?usage: load_test.sh DIR [--redis] [load options...]}
shift
engine=sqlite
if [[ ${1:-} == --redis ]]; then
  engine=redis
  shift
fi
work=$(mktemp -d)
pid=
redis_pid=
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [[ -n $redis_pid ]]; then kill -9 "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

board=(--db "$work/leaderboard.db")
if [[ $engine == redis ]]; then
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 30000))
    redis-server --port "$port" --bind 127.0.0.1 --dir "$work" --save "" --appendonly yes --appendfsync always \
      --daemonize no --logfile "$work/redis.log" &
    redis_pid=$!
    for _ in $(seq 100); do
      [[ $(redis-cli -p "$port" ping 2>/dev/null) == PONG ]] && break
      kill -0 "$redis_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [[ $(redis-cli -p "$port" ping 2>/dev/null) == PONG ]]; then break; fi
    kill -9 "$redis_pid" 2>/dev/null || true
    wait "$redis_pid" 2>/dev/null || true
    redis_pid=
  done
  [[ -n $redis_pid ]] || { echo "redis-server did not start" >&2; cat "$work/redis.log" >&2 || true; exit 1; }
  board=(--redis "127.0.0.1:$port")
fi

"$bin/cardgame-leaderboard" --listen 127.0.0.1:0 --uploads-per-minute 0 "${board[@]}" >"$work/out" 2>"$work/requests.log" &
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

#!/usr/bin/env bash
# More load clients than the server admits from one address: the load tool must live through the
# turned-away and dropped connections and report them as figures.
#   load_over_limit.sh DIR   (DIR holds cardgame-leaderboard and cardgame-leaderboard-load)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?usage: load_over_limit.sh DIR}
out=$(bash "$here/../../tools/leaderboard/load_test.sh" "$bin" --requests 4000 --clients 64 --max-seconds 60 2>/dev/null)
status=$?
echo "$out"
if ((status >= 128)); then
  echo "the load tool died of signal $((status - 128))" >&2
  exit 1
fi
# Exit 1 says that requests failed; it is expected here, but only with the figures that say how.
failed=$(sed -n 's/^failed requests: \([0-9]*\)$/\1/p' <<<"$out")
[[ -n $failed ]] || { echo "no count of failed requests" >&2; exit 1; }
sum=0
for kind in "refused (no connection)" "turned away (status 503)" "broken (connection lost)" "timed out" \
  "other error status" "unreadable answer" "not sent (out of time)"; do
  n=$(grep -F "  $kind: " <<<"$out" | sed 's/.*: //')
  [[ $n =~ ^[0-9]+$ ]] || { echo "no figure for '$kind'" >&2; exit 1; }
  sum=$((sum + n))
done
((sum == failed)) || { echo "the kinds add up to $sum, not $failed" >&2; exit 1; }
((status == (failed > 0 ? 1 : 0))) || { echo "exit status $status with $failed failed requests" >&2; exit 1; }
echo "load over the limit: $failed failed requests reported, exit $status"

#!/usr/bin/env bash
# Instructions per call of the saved game's encode and decode, counted by callgrind: a figure that
# a loaded machine does not move. Runs a bench_codec under valgrind (apt-get install valgrind).
#   bash bench/callgrind_codec.sh BUILD/bench/bench_codec
set -euo pipefail
bench=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --benchmark_filter='^BM_RoundTripMidGame$' \
  --benchmark_min_time=1 >/dev/null 2>&1
# The inclusive cost of each function as called from the benchmark's loop, and how often it was.
callgrind_annotate --inclusive=yes --tree=caller "$out" 2>/dev/null | awk '
  / < .*BM_RoundTripMidGame/ { gsub(",", "", $1); cost = $1; match($0, /\(([0-9,]+)x\)/); calls = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", calls); next }
  / \*  .*(EncodeGameState|DecodeGameState)\(/ {
    name = ($0 ~ /EncodeGameState/) ? "encode" : "decode"
    if (calls > 0) { per[name] = cost / calls; printf "%s: %d instructions a call (%d calls)\n", name, cost / calls, calls }
    cost = 0; calls = 0; next
  }
  / \* / { cost = 0; calls = 0 }
  END { printf "round trip: %d instructions\n", per["encode"] + per["decode"] }'

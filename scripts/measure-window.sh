#!/usr/bin/env bash
# Measures the window's weight under Xvfb: time to the first drawn frame, resident memory 3 s after
# the start and the CPU used over 5 s with nothing moving, with the default and the software renderer.
# SCREEN=N measures screen N instead of the gallery. Needs a release build (scripts/play.sh makes one) and Xvfb (apt-get install xvfb).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
game="$top/build/release/bin/cardgame"
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install -y xvfb" >&2; exit 1; }
[[ -x "$game" ]] || { echo "No release build: run scripts/play.sh first" >&2; exit 1; }
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
tick=$(getconf CLK_TCK)
for renderer in "" software; do
  prefs=$(mktemp -d)
  log=$(mktemp)
  DISPLAY=$display "$game" --screen "${SCREEN:-gallery}" --prefs-dir "$prefs" --no-sound ${renderer:+--renderer $renderer} 2>"$log" &
  pid=$!
  sleep 3
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  threads=$(awk '/Threads/ {print $2}' /proc/$pid/status)
  t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep 5
  t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  kill $pid
  wait $pid 2>/dev/null || true
  first=$(grep -o 'First frame drawn [0-9]* ms' "$log" || echo 'no first frame')
  echo "renderer ${renderer:-default}: ${first}, ${rss} kB resident, ${threads} threads, $(( (t1 - t0) * 1000 / tick )) ms CPU over 5 s idle"
  rm -rf "$prefs" "$log"
done

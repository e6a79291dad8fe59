#!/usr/bin/env bash
# Screenshots of every screen in every language at phone and desktop sizes:
#   scripts/screenshots.sh [FOLDER]        (default build/screenshots)
# Needs a built game (scripts/play.sh, or CARDGAME=path/to/cardgame). Each run starts from fresh
# preferences, so the consent notice, the first game's tips and an offline statistics screen show.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
out=${1:-$top/build/screenshots}
game=${CARDGAME:-$top/build/release/bin/cardgame}
languages=${LANGUAGES:-"de en fr ru"}
sizes=${SIZES:-"1280x720 800x600 720x1280 1080x2400"}
jobs=${JOBS:-4}
if [[ ! -x $game ]]; then
  echo "screenshots.sh: no game at $game; build it first (bash scripts/play.sh, or set CARDGAME)" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# One run per language and size; the window's middle and a point high on it serve the drags.
shoot() {
  local lang=$1 size=$2
  local w=${size%x*} h=${size#*x}
  local dir="$out/$lang-$size" work
  work=$(mktemp -d)
  mkdir -p "$dir"
  local mx=$((w / 2)) low=$((h * 3 / 4)) high=$((h / 4))
  cat >"$work/steps" <<EOF
wait 0.5
screenshot $dir/00-consent.png
tap consentAccept
wait 0.5
screenshot $dir/01-menu.png
tap newGameButton
wait 0.5
screenshot $dir/02-configuration.png
tap menuButton
wait 0.3
tap statisticsButton
sleep 1
screenshot $dir/03-statistics-offline.png
tap menuButton
wait 0.3
tap settingsButton
wait 0.3
screenshot $dir/04-settings.png
tap menuButton
wait 0.3
tap rulesButton
wait 0.3
# Offscreen, a frame is drawn only for a screenshot; the scroll bar needs the text laid out once.
screenshot $dir/05-rules-top.png
frames 1
screenshot $dir/05-rules-top.png
drag $mx $low $mx $high
wait 0.2
screenshot $dir/06-rules-scrolled.png
tap menuButton
wait 0.3
tap newGameButton
wait 0.3
tap playButton
wait 2.5
screenshot $dir/07-game-tip.png
tap tutorialNext
tap tutorialNext
tap tutorialNext
tap tutorialNext
tap tutorialNext
wait 0.5
screenshot $dir/08-game.png
tap menuButton
wait 0.5
screenshot $dir/09-menu-resume.png
quit
EOF
  if ! "$game" --video offscreen --renderer software --no-sound --lang "$lang" --size "$size" \
      --prefs-dir "$work/prefs" --leaderboard-url http://127.0.0.1:9 --script "$work/steps" \
      >"$dir/log.txt" 2>&1; then
    echo "screenshots.sh: the run for $lang $size failed; see $dir/log.txt" >&2
  fi
  if grep -q "script line" "$dir/log.txt"; then
    echo "screenshots.sh: a step failed for $lang $size:" >&2
    grep "script line" "$dir/log.txt" >&2
  fi
  rm -rf "$work"
}
export -f shoot
export out game

for lang in $languages; do
  for size in $sizes; do echo "$lang $size"; done
done | xargs -P "$jobs" -L 1 bash -c 'shoot "$0" "$1"'
echo "screenshots in $out"

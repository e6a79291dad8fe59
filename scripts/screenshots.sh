#!/usr/bin/env bash
# Screenshots of every screen in every language at phone and desktop sizes:
#   scripts/screenshots.sh [FOLDER]        (default build/screenshots)
# Needs a built game (scripts/play.sh, or CARDGAME=path/to/cardgame) and, for the end of a game,
# its tools cardgame-save and cardgame-prefs (found beside it or in build/release/tools; TOOLS=folder
# otherwise). The first run of each language and size starts from fresh preferences, so the
# consent notice, the first game's tips and an offline statistics screen show; two more runs
# resume a prepared table one move before its end, won and lost, for the end dialogs and Play again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
out=${1:-$top/build/screenshots}
game=${CARDGAME:-$top/build/release/bin/cardgame}
languages=${LANGUAGES:-"de en fr ru"}
sizes=${SIZES:-"1280x720 800x600 720x1280 1080x2400 1920x1080 2560x1440"}
jobs=${JOBS:-4}
if [[ ! -x $game ]]; then
  echo "screenshots.sh: no game at $game; build it first (bash scripts/play.sh, or set CARDGAME)" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
bin=$(cd "$(dirname "$game")" && pwd)
tool_save="" tool_prefs=""
for t in save prefs; do
  for d in "${TOOLS:-}" "$bin" "$bin/../tools/$t" "$top/build/release/tools/$t"; do
    if [[ -n $d && -x $d/cardgame-$t ]]; then
      declare "tool_$t=$d/cardgame-$t"
      break
    fi
  done
done
if [[ -z $tool_save || -z $tool_prefs ]]; then
  echo "screenshots.sh: cardgame-save or cardgame-prefs not found (set TOOLS): no end dialogs" >&2
fi

# Plays the steps in WORK/steps at a language and size, its log to LOG; says when a step failed.
run_steps() {
  local lang=$1 size=$2 work=$3 log=$4
  # CARDGAME_EXTRA_ARGS: further options of one run, as separate words.
  # shellcheck disable=SC2086
  if ! "$game" --video offscreen --renderer software --no-sound --lang "$lang" --size "$size" \
      --prefs-dir "$work/prefs" --leaderboard-url http://127.0.0.1:9 ${CARDGAME_EXTRA_ARGS:-} --script "$work/steps" >"$log" 2>&1; then
    echo "screenshots.sh: a run for $lang $size failed; see $log" >&2
  fi
  if grep -q "script line" "$log"; then
    echo "screenshots.sh: a step failed for $lang $size (see $log):" >&2
    grep "script line" "$log" >&2
  fi
}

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
wait 1.15
screenshot $dir/07-game-deal.png
wait 1.35
screenshot $dir/07-game-tip1.png
tap tutorialNext
wait 0.1
screenshot $dir/07-game-tip2.png
tap tutorialNext
wait 0.1
screenshot $dir/07-game-tip3.png
tap tutorialSkip
wait 0.5
screenshot $dir/08-game.png
tap menuButton
wait 0.5
screenshot $dir/09-menu-resume.png
quit
EOF
  run_steps "$lang" "$size" "$work" "$dir/log.txt"
  rm -rf "$work"
  if [[ -n $tool_save && -n $tool_prefs ]]; then
    shoot_end "$lang" "$size" won
    shoot_end "$lang" "$size" lost
    shoot_table "$lang" "$size" 2
    shoot_table "$lang" "$size" 4
    shoot_extras "$lang" "$size"
  fi
}

# A later start: the menu with its rating button and the rating dialog, then a game with the test ad
# network (the session the ad tests use): the table's keys, the joker dialog and the rewarded video.
shoot_extras() {
  local lang=$1 size=$2
  local dir="$out/$lang-$size" work
  work=$(mktemp -d)
  "$tool_prefs" --prefs-dir "$work/prefs" set xol.user_consent_1 --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set tutorial_tips_shown --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set tavik.start_counter --int 5 >/dev/null
  cat >"$work/steps" <<EOF
wait 0.5
screenshot $dir/30-menu-rating-button.png
tap rateButton
wait 0.6
screenshot $dir/31-rating.png
tap ratingLater
wait 0.5
tap newGameButton
wait 0.3
tap playButton
wait 2.5
key f1
wait 0.6
screenshot $dir/32-keys.png
key escape
wait 0.5
until jokerButton 40
tap jokerButton
wait 0.6
screenshot $dir/33-joker-dialog.png
tap jokerRewardOk
until adClose 5
sleep 1
screenshot $dir/34-rewarded-video.png
quit
EOF
  CARDGAME_EXTRA_ARGS="--remote-config-url $top/tests/app/ads_session.json" run_steps "$lang" "$size" "$work" "$dir/log-extras.txt"
  rm -rf "$work"
}

# A table in the middle of a game, with two or four players whose stock piles hold 12, 9, 5 and 2
# cards: the counts on every stock pile, empty places, the lit nameplate; then a card laid from the
# own stock (its count swells), a hand card chosen (the piles that take it light up) and laid
# where it does not fit (the line above the seat says why); then the turn ended on a help pile and
# the computer players' round (the seat that moves is lit).
mid_table_json() {
  local players=$1 id=100 p v k out="" seat
  local names=(Anja Brannik Oselle Dravo) sizes=(12 9 5 2)
  for ((p = 0; p < players; p++)); do
    local stock="" hand="" help=""
    # The own stock's top card is a 4, which goes on the first discard pile.
    for ((k = 1; k < ${sizes[p]}; k++)); do
      stock="$stock${stock:+,}$(printf '{"id":%d,"value":%d,"jocker":false}' "$id" $(((k + 3 * p) % 12 + 1)))"
      id=$((id + 1))
    done
    stock="$stock${stock:+,}$(printf '{"id":%d,"value":%d,"jocker":false}' "$id" $((p == 0 ? 4 : 10)))"; id=$((id + 1))
    for v in 2 7 9 11 12; do hand="$hand${hand:+,}$(printf '{"id":%d,"value":%d,"jocker":false}' "$id" "$v")"; id=$((id + 1)); done
    help="[$(printf '{"id":%d,"value":10,"jocker":false},{"id":%d,"value":8,"jocker":false}' "$id" $((id + 1)))],[],[$(printf '{"id":%d,"value":6,"jocker":false}' $((id + 2)))],[]"
    id=$((id + 3))
    seat=$(printf '{"name":"%s","score":%d,"movesInRow":0,"movesFromStock":0,"deltaScore":0,"stockPile":[%s],"handCards":[%s],"helpPiles":[%s]}' \
      "${names[p]}" $((137 * (p + 1))) "$stock" "$hand" "$help")
    out="$out${out:+,}$seat"
  done
  local discard stockcards=""
  discard="[$(printf '{"id":%d,"value":1,"jocker":false},{"id":%d,"value":2,"jocker":false},{"id":%d,"value":3,"jocker":false}' "$id" $((id + 1)) $((id + 2)))],[$(printf '{"id":%d,"value":1,"jocker":false}' $((id + 3)))],[],[]"
  id=$((id + 4))
  for ((k = 0; k < 30; k++)); do stockcards="$stockcards${stockcards:+,}$(printf '{"id":%d,"value":%d,"jocker":false}' "$id" $((k % 12 + 1)))"; id=$((id + 1)); done
  printf '{"pileSize":12,"sequence":%d,"version":0,"difficulty":0.5,"playerOnTurn":0,"discardPiles":[%s],"usedCards":[],"cardStock":[%s],"players":[%s]}\n' \
    "$id" "$discard" "$stockcards" "$out"
}

shoot_table() {
  local lang=$1 size=$2 players=$3
  local dir="$out/$lang-$size" work state
  work=$(mktemp -d)
  state=$(mid_table_json "$players" | "$tool_save" encode)
  "$tool_prefs" --prefs-dir "$work/prefs" set xol.user_consent_1 --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set tutorial_tips_shown --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set state_1 --string "$state" >/dev/null
  cat >"$work/steps" <<EOF
wait 0.5
tap resumeGameButton
wait 2.2
screenshot $dir/20-table-${players}p.png
tap player0/stockPile
tap discardPile0
wait 0.15
screenshot $dir/21-stock-count-changing-${players}p.png
wait 1.0
tap player0/handCards
wait 0.2
screenshot $dir/22-hand-card-chosen-${players}p.png
tap discardPile1
wait 0.3
screenshot $dir/23-refused-${players}p.png
wait 3.0
tap player0/handCards
tap player0/helpPile_1
wait 1.2
screenshot $dir/24-computer-turn-${players}p.png
quit
EOF
  run_steps "$lang" "$size" "$work" "$dir/log-table-$players.txt"
  rm -rf "$work"
}

# Two players, one move before the end: the human player's last stock card is a 1 (won), or the
# computer player's is and the human player ends the turn (lost). Card views are named id(value).
table_json() {
  local human_stock ai_stock stock="" id
  if [[ $1 == won ]]; then
    human_stock='{"id":1,"value":1,"jocker":false}'
    ai_stock='{"id":7,"value":11,"jocker":false},{"id":8,"value":3,"jocker":false}'
  else
    human_stock='{"id":1,"value":12,"jocker":false}'
    ai_stock='{"id":7,"value":1,"jocker":false}'
  fi
  for id in $(seq 14 33); do stock="$stock${stock:+,}{\"id\":$id,\"value\":12,\"jocker\":false}"; done
  local hand='{"id":2,"value":5,"jocker":false},{"id":3,"value":9,"jocker":false},{"id":4,"value":9,"jocker":false},{"id":5,"value":9,"jocker":false},{"id":6,"value":10,"jocker":false}'
  local ai_hand='{"id":9,"value":10,"jocker":false},{"id":10,"value":10,"jocker":false},{"id":11,"value":10,"jocker":false},{"id":12,"value":10,"jocker":false},{"id":13,"value":10,"jocker":false}'
  local empty='"helpPiles":[[],[],[],[]]'
  printf '{"pileSize":10,"sequence":34,"version":0,"difficulty":0.5,"playerOnTurn":0,"discardPiles":[[],[],[],[]],"usedCards":[],"cardStock":[%s],"players":[{"name":"Anja","score":137,"movesInRow":0,"movesFromStock":0,"deltaScore":0,"stockPile":[%s],"handCards":[%s],%s},{"name":"Brannik","score":0,"movesInRow":0,"movesFromStock":0,"deltaScore":0,"stockPile":[%s],"handCards":[%s],%s}]}\n' \
    "$stock" "$human_stock" "$hand" "$empty" "$ai_stock" "$ai_hand" "$empty"
}

shoot_end() {
  local lang=$1 size=$2 end=$3
  local dir="$out/$lang-$size" work state
  work=$(mktemp -d)
  state=$(table_json "$end" | "$tool_save" encode)
  "$tool_prefs" --prefs-dir "$work/prefs" set xol.user_consent_1 --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set tutorial_tips_shown --int 1 >/dev/null
  "$tool_prefs" --prefs-dir "$work/prefs" set state_1 --string "$state" >/dev/null
  if [[ $end == won ]]; then
    cat >"$work/steps" <<EOF
wait 0.5
tap resumeGameButton
wait 2.2
tap 1(1)
tap discardPile0
wait 0.9
screenshot $dir/10-won-counting.png
wait 1.5
screenshot $dir/11-won.png
tap gameWonDialog_playAgain
wait 2.2
screenshot $dir/12-play-again.png
quit
EOF
  else
    cat >"$work/steps" <<EOF
wait 0.5
tap resumeGameButton
wait 2.2
tap 3(9)
tap player0/helpPile_0
wait 3.5
screenshot $dir/13-lost.png
quit
EOF
  fi
  run_steps "$lang" "$size" "$work" "$dir/log-$end.txt"
  rm -rf "$work"
}
export -f run_steps shoot shoot_end table_json shoot_table mid_table_json shoot_extras
export out game tool_save tool_prefs top

for lang in $languages; do
  for size in $sizes; do echo "$lang $size"; done
done | xargs -P "$jobs" -L 1 bash -c 'shoot "$0" "$1"'
echo "screenshots in $out"

#!/usr/bin/env bash
# The saved game's round trip (written to bytes in memory and read back into a table) here and in a
# stock .NET BinaryFormatter (Mono's), side by side on one table: a four-player game forty turns in.
# Prints the median microseconds of each over interleaved runs, and how many times faster ours is.
#   bash bench/codec_vs_mono.sh BUILD [RUNS] [ROUNDS]
# BUILD is a build tree with the tests (Release for figures), where Mono is installed (mono-mcs,
# mono-runtime): it holds tests/nrbf/nrbf_interop.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-7}
rounds=${3:-2000}
tool=$build/tests/nrbf/nrbf_interop
[[ -x $tool ]] || { echo "no $tool: build the tests in $build where mono and mcs are installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mcs -nowarn:169 -target:library -out:GameCore.dll "$top/tests/nrbf/interop/GameCore.cs" >/dev/null
mcs -r:GameCore.dll -out:Interop.exe "$top/tests/nrbf/interop/Interop.cs" >/dev/null
"$tool" encode 4 21 40 game.bin >/dev/null
ours=() theirs=()
for _ in $(seq "$runs"); do
  ours+=("$("$tool" time game.bin "$rounds")")
  theirs+=("$(mono Interop.exe time game.bin "$rounds")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
o=$(median "${ours[@]}")
t=$(median "${theirs[@]}")
echo "table: $(stat -c %s game.bin) bytes; $runs interleaved runs of $rounds round trips each"
echo "ours:  median $o us (runs: ${ours[*]})"
echo "mono:  median $t us (runs: ${theirs[*]})"
awk -v o="$o" -v t="$t" 'BEGIN {printf "ours is %.1f times faster\n", t / o}'

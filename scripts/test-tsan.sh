#!/usr/bin/env bash
# Builds the thread-crossing tests under the thread sanitizer in build/tsan and runs them: the SDK
# layer, the test network, the adapters, the mediators and the dispatcher all meet the network's
# worker there, and so do the game's ad overlay and a session of two games with ads, in the test
# runner and in the game program itself. The preference store's writer thread is met by its own
# tests, by the games played there and by the screens' flow.
# test-tsan.sh [extra ctest options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
dir="$top/build/tsan"
jobs=$(nproc 2>/dev/null || echo 2)
jobs=$(( jobs > 4 ? 4 : jobs ))

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCARDGAME_TSAN=ON -DCARDGAME_SANITIZE=OFF \
  -DCARDGAME_TESTS=ON -DCARDGAME_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target ads_tests game_ads_tests menu_screens_tests runtime_tests cardgame -j "$jobs"

# Only these executables are built: select their suites by name so ctest leaves the others alone.
suites=$("$dir/tests/ads/ads_tests" --gtest_list_tests | sed -n 's/^\([A-Za-z0-9_]*\)\.$/\1/p' | paste -sd'|' -)
suites="${suites}|GameAds|AdOverlay|PreferenceStore|PreferenceStoreTest|ProcessPreferences|MenuScreens|SettingsScreen"
# halt_on_error makes a report fail its test; second_deadlock_stack helps read lock reports.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir" -R "^((${suites})\\.|ads_two_games$)" --output-on-failure -j "$jobs" "$@"

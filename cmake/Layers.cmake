# Which folder may include which: one row per folder that holds sources. A folder may always
# include its own files; everything else it includes must be named in its row, our folders under
# USES (folders of src/ by their path below src/, the others by their path from the top) and outside
# libraries under LIBS (by the names of the library table below). The standard library of C++ is
# open to every folder; the C and POSIX headers of the system count as the library "posix".
# A new folder needs a row here, or the build stops.

# Outside libraries: name, then a regular expression over the header as written between < and >.
set(CARDGAME_LIBRARIES
  SDL2        "^SDL[A-Za-z0-9_]*\\.h$"
  png         "^png\\.h$"
  curl        "^curl/"
  json        "^nlohmann/"
  httplib     "^httplib\\.h$"
  sqlite3     "^sqlite3\\.h$"
  hiredis     "^hiredis/"
  boost       "^boost/"
  openssl     "^openssl/"
  gtest       "^(gtest|gmock)/"
  benchmark   "^benchmark/"
  emscripten  "^emscripten(\\.h$|/)"
  posix       "^(stdlib|stdio|string|time|unistd|fcntl|poll|signal|spawn|dlfcn|pthread|netdb|malloc|errno)\\.h$|^(sys|arpa|netinet|linux)/"
)

set(RUNTIME_CORE runtime)
set(RUNTIME_DRAWING runtime runtime/draw)

# The rules and the saved game's object format stand alone.
layer(game)
layer(nrbf)

# The runtime knows no game code; its core knows none of its backends.
layer(runtime            USES runtime/web LIBS json posix emscripten)
layer(runtime/draw       USES ${RUNTIME_CORE})
layer(runtime/http       USES ${RUNTIME_CORE} LIBS curl posix emscripten)
layer(runtime/script     USES ${RUNTIME_DRAWING})
layer(runtime/headless   USES ${RUNTIME_CORE} runtime/script)
layer(runtime/ui         USES ${RUNTIME_DRAWING})
layer(runtime/sdl        USES ${RUNTIME_DRAWING} runtime/script runtime/web LIBS SDL2 png posix emscripten json)
# The browser build's page: its storage, hooks and screen-reader region.
layer(runtime/web        LIBS emscripten)

layer(util               USES ${RUNTIME_DRAWING} runtime/ui LIBS posix)
layer(i18n               USES ${RUNTIME_DRAWING})
layer(stats/counter      USES ${RUNTIME_DRAWING})
layer(stats              USES ${RUNTIME_DRAWING} runtime/http LIBS json posix)
layer(settings           USES ${RUNTIME_DRAWING} runtime/ui)
layer(table              USES game ${RUNTIME_DRAWING} runtime/ui stats/counter)
layer(extras             USES ${RUNTIME_CORE} runtime/http util LIBS json)
layer(ads/sdk            USES ${RUNTIME_CORE})
layer(ads/remote         USES ${RUNTIME_CORE} runtime/http LIBS json posix)
layer(ads                USES ${RUNTIME_CORE} ads/remote ads/sdk util LIBS json)
# The driver tells the rest of the program what happens through its events: it knows neither
# the ads nor the statistics record, only the score counter it sets.
layer(play               USES game nrbf ${RUNTIME_DRAWING} runtime/ui i18n table util settings stats/counter)
layer(app                USES game nrbf ${RUNTIME_DRAWING} runtime/ui runtime/http runtime/sdl
                              i18n table util settings stats stats/counter ads ads/remote ads/sdk
                              extras play runtime/web LIBS SDL2 posix)

# Programs, benchmarks and fuzzers.
layer(tools/artgen       LIBS SDL2)
layer(tools/demo         USES game)
layer(tools/sim          USES game)
layer(tools/save         USES game play runtime LIBS json)
layer(tools/prefs        USES runtime LIBS json)
layer(tools/notice       LIBS httplib posix)
layer(tools/leaderboard  USES stats LIBS httplib sqlite3 hiredis json boost posix)
layer(bench              USES game play app ads ${RUNTIME_DRAWING} runtime/headless runtime/sdl
                              tools/sim tools/leaderboard tests/stats LIBS benchmark httplib SDL2 posix)
layer(fuzz               USES game nrbf play)

# The tests of each folder reach what they test and the fixtures they share.
set(TEST_RUNTIME ${RUNTIME_DRAWING} runtime/headless)
layer(tests/game         USES game LIBS gtest)
layer(tests/tools        USES game tools/sim LIBS gtest)
layer(tests/nrbf         USES game nrbf play LIBS gtest)
layer(tests/nrbf/interop USES game nrbf play)
layer(tests/runtime      USES ${TEST_RUNTIME} runtime/script runtime/ui util LIBS gtest json posix)
layer(tests/sdl          USES ${TEST_RUNTIME} runtime/sdl runtime/ui i18n ads ads/sdk app play LIBS gtest SDL2 posix)
layer(tests/i18n         USES ${TEST_RUNTIME} i18n LIBS gtest posix)
layer(tests/util         USES ${TEST_RUNTIME} runtime/ui util tests/runtime LIBS gtest)
layer(tests/counter      USES ${TEST_RUNTIME} stats/counter LIBS gtest)
layer(tests/dialogs      USES ${TEST_RUNTIME} util play LIBS gtest)
layer(tests/joker        USES ${TEST_RUNTIME} runtime/ui ads play app tests/runtime LIBS gtest)
layer(tests/play         USES game play runtime tests/runtime LIBS gtest)
layer(tests/install      USES app tests/runtime LIBS gtest)
layer(tests/stats        USES ${TEST_RUNTIME} runtime/http stats tools/leaderboard tools/sim tests/runtime
                              LIBS gtest httplib hiredis posix)
layer(tests/extras       USES ${TEST_RUNTIME} util extras tests/runtime LIBS gtest httplib posix)
layer(tests/ads          USES ${TEST_RUNTIME} util ads ads/remote ads/sdk tests/runtime
                              LIBS gtest httplib json)
layer(tests/app          USES game ${TEST_RUNTIME} runtime/ui i18n table util settings stats stats/counter
                              ads ads/remote ads/sdk extras play app tests/runtime tests/stats
                              LIBS gtest)

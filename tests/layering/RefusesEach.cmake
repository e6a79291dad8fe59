# Each example below src/ is checked alone in a tree of its own: every one but the allowed
# play/Driver.h must stop the layering check with the message given here.
# Run as: cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -P RefusesEach.cmake
cmake_minimum_required(VERSION 3.22)
set(HERE "${CMAKE_CURRENT_LIST_DIR}")
set(CASES
  "nrbf/Reader.h|nrbf/ may not include play/"
  "stats/PlayerStats.h|stats/ may not include table/"
  "settings/GameSettingsController.h|settings/ may not include ads/"
  "runtime/World.cpp|runtime/ may not include runtime/sdl/"
  "game/Card.h|game/ may not include app/ \\(#include \"\\.\\./app/Ui\\.h\"\\)"
  "game/GameState.h|game/ may not include play/ \\(#include <play/GameController\\.h>\\)"
  "game/GameAI.cpp|game/ may not use the library sqlite3"
  "ads/sdk/MobileAds.h|ads/sdk/ may not include ads/"
  "game/Rules.h|game/ may not include runtime/"
  "table/PileView.h|table/ may not include play/"
  "play/Inflate.h|#include <zlib.h> belongs to no library"
  "lobby/Seat.h|the folder lobby/ has no row"
  "play/Driver.h|"
)
set(failures "")
set(index 0)
foreach(case ${CASES})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 path)
  list(LENGTH case parts)
  set(expected "")
  if(parts GREATER 1)
    list(GET case 1 expected)
  endif()
  math(EXPR index "${index} + 1")
  set(tree "${WORK}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  get_filename_component(dir "${tree}/src/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${HERE}/src/${path}" DESTINATION "${dir}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "${path} is allowed but was refused:\n${out}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${path} passed the check\n")
  elseif(NOT out MATCHES "src/${path}: ${expected}")
    string(APPEND failures "${path} was refused without \"${expected}\":\n${out}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${index} examples checked")

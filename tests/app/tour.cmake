# Runs the screen tour on the offscreen backend in one language and checks that it ended by the
# exit button with a screenshot of every screen.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/prefs)
file(READ ${SCRIPT} steps)
string(REPLACE "OUT/" "${WORK}/" steps "${steps}")
file(WRITE ${WORK}/tour.script "${steps}")
execute_process(COMMAND ${GAME} --video offscreen --renderer software --no-sound --lang ${LANG}
                        --prefs-dir ${WORK}/prefs --leaderboard-url http://127.0.0.1:9 --script ${WORK}/tour.script
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tour ended with ${status}:\n${errors}")
endif()
if(errors MATCHES "script line")
  message(FATAL_ERROR "a script step failed:\n${errors}")
endif()
foreach(shot 0-menu 2-configuration 1-game 0-menu-resume 1-game-resumed 3-statistics 4-settings 5-rules)
  if(NOT EXISTS ${WORK}/${shot}.png)
    message(FATAL_ERROR "no screenshot ${shot}.png:\n${errors}")
  endif()
endforeach()

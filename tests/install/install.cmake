# Installs the game the way a package build does (DESTDIR, prefix /usr), checks that each file is
# where a desktop looks for it, validates the menu entry and the description, and starts the
# installed program, which has to find its resources under share/ on its own.
# -DBUILD=build tree -DASSETS=the build's assets folder -DVERSION=project version
# -DICON_SIZES=16,24,... -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/prefs)
set(root ${WORK}/root)
set(usr ${root}/usr)
set(id xol.cardgame)

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr --component game
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}:\n${output}${errors}")
endif()

set(expected bin/cardgame share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml)
string(REPLACE "," ";" sizes "${ICON_SIZES}")
foreach(size ${sizes})
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${usr}/${file})
    message(FATAL_ERROR "not installed: /usr/${file}\n${output}")
  endif()
endforeach()

# The installed resources are exactly the build's.
file(GLOB_RECURSE built RELATIVE ${ASSETS} ${ASSETS}/*)
file(GLOB_RECURSE installed RELATIVE ${usr}/share/cardgame/assets ${usr}/share/cardgame/assets/*)
list(SORT built)
list(SORT installed)
if(NOT built STREQUAL installed OR NOT built MATCHES "Fonts/DejaVuSans.ttf")
  message(FATAL_ERROR "share/cardgame/assets differs from the build's assets:\nbuilt: ${built}\ninstalled: ${installed}")
endif()

# Each icon is a PNG of the size its folder promises (width and height follow the signature and IHDR).
foreach(size ${sizes})
  set(icon ${usr}/share/icons/hicolor/${size}x${size}/apps/${id}.png)
  file(READ ${icon} head HEX LIMIT 24)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 width)
  string(SUBSTRING "${head}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (signature ${signature}, ${width}x${height})")
  endif()
endforeach()

# The entry, the icon, the program and the description must name one another.
file(READ ${usr}/share/applications/${id}.desktop entry)
foreach(line "Exec=cardgame" "Icon=${id}" "Type=Application" "Categories=Game;CardGame;")
  if(NOT entry MATCHES "\n${line}\n")
    message(FATAL_ERROR "the menu entry has no line ${line}:\n${entry}")
  endif()
endforeach()
file(READ ${usr}/share/metainfo/${id}.metainfo.xml metainfo)
foreach(part "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
        "<binary>cardgame</binary>" "<release version=\"${VERSION}\"")
  if(NOT metainfo MATCHES "${part}")
    message(FATAL_ERROR "the metainfo has no ${part}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${usr}/share/applications/${id}.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  # Hints are advice; errors and warnings are faults.
  if(NOT status EQUAL 0 OR "${output}${errors}" MATCHES "error:|warning:")
    message(FATAL_ERROR "desktop-file-validate:\n${output}${errors}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: the menu entry is not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  # The package identifier's first label is no registered top-level domain; that is all this
  # check would say, so it is only reported.
  set(accept --override=cid-desktopapp-is-not-rdns=info)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${accept} ${usr}/share/metainfo/${id}.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${output}${errors}")
  endif()
  # The whole tree as well: the launchable has to be an installed menu entry.
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${accept} ${root}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree:\n${output}${errors}")
  endif()
else()
  message(STATUS "appstreamcli not found: the metainfo is not validated")
endif()

set(game ${usr}/bin/cardgame)
execute_process(COMMAND ${game} --version RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT output STREQUAL "cardgame ${VERSION}\n")
  message(FATAL_ERROR "cardgame --version ended with ${status}:\n${output}${errors}")
endif()

# One second of the first screen and a screenshot. Started from the scratch folder, so nothing
# beside the working directory can stand in for the installed resources.
file(WRITE ${WORK}/steps.script "wait 1\nscreenshot ${WORK}/shot.png\nquit\n")
execute_process(COMMAND ${game} --video offscreen --renderer software --no-sound --prefs-dir ${WORK}/prefs
                        --leaderboard-url http://127.0.0.1:9 --script ${WORK}/steps.script
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game ended with ${status}:\n${errors}")
endif()
# How the runtime reports a picture or a font it cannot load, and a script step that failed.
foreach(fault "No picture " "Cannot open the font " "script line")
  string(FIND "${errors}" "${fault}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed game did not find everything it needs:\n${errors}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/shot.png)
  message(FATAL_ERROR "the installed game took no screenshot:\n${errors}")
endif()

# The browser build (emscripten): the libraries come from the prefix that scripts/web-setup.sh
# builds from Debian's source packages; what the old standard library lacks comes from
# src/runtime/web/compat, seen by this build only.
if(NOT CARDGAME_WEB_PREFIX)
  message(FATAL_ERROR "The browser build needs -DCARDGAME_WEB_PREFIX=<the libraries' prefix> (scripts/web.sh sets it)")
endif()
if(NOT CARDGAME_WEB_ASSETS)
  message(FATAL_ERROR "The browser build needs -DCARDGAME_WEB_ASSETS=<an assets folder drawn by a desktop build>")
endif()

# Exceptions are off in emscripten unless asked for at compile and link time.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/src/runtime/web/compat)

# The JSON library is header-only: its headers are copied next to the build, never taken from
# the host's include folder with the host's C library.
set(CARDGAME_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(COPY /usr/include/nlohmann DESTINATION ${CARDGAME_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CARDGAME_WEB_INCLUDE})
file(WRITE ${CMAKE_BINARY_DIR}/web-cmake/nlohmann_jsonConfig.cmake "# Defined by cmake/Web.cmake\n")
file(WRITE ${CMAKE_BINARY_DIR}/web-cmake/nlohmann_jsonConfigVersion.cmake
     "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(nlohmann_json_DIR ${CMAKE_BINARY_DIR}/web-cmake CACHE PATH "" FORCE)

# SDL2, SDL2_ttf, freetype, libpng and zlib, linked statically.
add_library(cardgame_web_sdl INTERFACE)
target_include_directories(cardgame_web_sdl INTERFACE ${CARDGAME_WEB_PREFIX}/include/SDL2 ${CARDGAME_WEB_PREFIX}/include)
foreach(lib SDL2_ttf SDL2 freetype png16 z)
  target_link_libraries(cardgame_web_sdl INTERFACE ${CARDGAME_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()

# What SDL's sound code calls in the page, which emscripten's own SDL port would bring along. In a
# response file, since the dollar signs of the names do not survive the build tool's quoting.
set(CARDGAME_WEB_LINK_FLAGS ${CMAKE_BINARY_DIR}/web-link-flags.rsp)
file(WRITE ${CARDGAME_WEB_LINK_FLAGS} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")

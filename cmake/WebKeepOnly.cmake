# Removes every file of DIR but KEEP: cmake -DDIR=... -DKEEP=name -P WebKeepOnly.cmake
file(GLOB files ${DIR}/*)
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  if(NOT name STREQUAL KEEP)
    file(REMOVE ${file})
  endif()
endforeach()

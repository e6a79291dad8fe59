# Our saved games against a stock .NET BinaryFormatter (Mono's): each loads there as the same
# table and is written back byte for byte; a table made and written by .NET code loads here as
# the same table, and our reader and writer give back its very bytes.
cmake_policy(VERSION 3.22)
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${code}): ${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_same_file a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

run("${MCS}" -nowarn:169 -target:library -out:GameCore.dll "${SOURCE}/GameCore.cs")
run("${MCS}" -r:GameCore.dll -out:Interop.exe "${SOURCE}/Interop.cs")

foreach(game "2;1;0" "4;7;0" "4;11;30" "3;5;80")
  run("${TOOL}" encode ${game} ours.bin)
  set(ours "${out}")
  run("${MONO}" Interop.exe json ours.bin)
  if(NOT out STREQUAL ours)
    message(FATAL_ERROR "game ${game} reads otherwise in .NET:\n${out}\nwe saved:\n${ours}")
  endif()
  run("${MONO}" Interop.exe reserialize ours.bin theirs.bin)
  expect_same_file(ours.bin theirs.bin "game ${game} written again by .NET")
endforeach()

run("${MONO}" Interop.exe make made.bin)
set(theirs "${out}")
run("${TOOL}" decode made.bin)
if(NOT out STREQUAL theirs)
  message(FATAL_ERROR "the .NET table reads otherwise here:\n${out}\n.NET wrote:\n${theirs}")
endif()
run("${TOOL}" rewrite made.bin rewritten.bin)
expect_same_file(made.bin rewritten.bin "the .NET stream read and written by us")

# Sharing that no game produces: our reader and writer keep it byte for byte, but the table is
# refused as a saved game.
run("${MONO}" Interop.exe make-shared shared.bin)
run("${TOOL}" rewrite shared.bin shared-rewritten.bin)
expect_same_file(shared.bin shared-rewritten.bin "the .NET stream with shared objects read and written by us")
execute_process(COMMAND "${TOOL}" decode shared.bin WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code ERROR_VARIABLE err)
if(code EQUAL 0 OR NOT err MATCHES "lies in two lists")
  message(FATAL_ERROR "a table with a card in two lists was not refused (${code}): ${err}")
endif()

# Runs nrbf-dump end to end. Inputs: TOOL, SOURCE, WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expect_ok)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "nrbf-dump ${ARGN} failed (${rc}): ${err}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "nrbf-dump ${ARGN} should have failed but printed: ${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Written by the library, printed back exactly as the input (a null member prints as null,
# apart from "" and []).
foreach(kind lineups teams)
  run(TRUE --write ${kind} ${SOURCE}/${kind}.json ${WORK}/${kind}.bin)
  run(TRUE ${WORK}/${kind}.bin)
  file(READ ${SOURCE}/${kind}.json expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "dump of ${kind}.bin differs from its input:\n${out}")
  endif()
endforeach()

# A file that is not a save file: non-zero exit and a message naming the file.
file(WRITE ${WORK}/corrupt.bin "this is not a save file")
run(FALSE ${WORK}/corrupt.bin)
if(NOT err MATCHES "corrupt.bin: not a readable save file: nrbf: offset 0")
  message(FATAL_ERROR "unclear message for a corrupt file: ${err}")
endif()

# A truncated save file.
file(SIZE ${WORK}/teams.bin size)
math(EXPR half "${size} / 2")
execute_process(COMMAND head -c ${half} ${WORK}/teams.bin OUTPUT_FILE ${WORK}/truncated.bin)
run(FALSE ${WORK}/truncated.bin)
if(NOT err MATCHES "stream ends early")
  message(FATAL_ERROR "unclear message for a truncated file: ${err}")
endif()

# A missing file, bad JSON for --write (the message names the member), a bad kind.
run(FALSE ${WORK}/absent.bin)
if(NOT err MATCHES "no such file")
  message(FATAL_ERROR "unclear message for a missing file: ${err}")
endif()
file(WRITE ${WORK}/bad.json [=[{"records":[{"name":"Oman","FG":"two","AG":0,"score":0,"matchs":0,"home":1,"away":1}]}]=])
run(FALSE --write teams ${WORK}/bad.json ${WORK}/bad.bin)
if(NOT err MATCHES "member 'FG' of .* must be an integer" OR EXISTS ${WORK}/bad.bin)
  message(FATAL_ERROR "unclear message for bad JSON: ${err}")
endif()
run(FALSE --write players ${SOURCE}/teams.json ${WORK}/x.bin)

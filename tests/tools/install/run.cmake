# Inputs: BUILD, SIM, GAME, SOURCE_ASSETS, WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/data)

# Runs a program from ${WORK}/elsewhere with no ELEVEN_ASSETS; fails the test on a non-zero exit.
function(run_elsewhere)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ELEVEN_ASSETS ${ARGN}
    WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}) from another folder:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# A whole match with the squad's real names: no "Player_9" stand-ins, no missing clips.
function(expect_real_match sim)
  run_elsewhere(${sim} match --seed 1 --json --data-dir ${WORK}/data)
  if(out MATCHES "Player_[0-9]" OR NOT out MATCHES "\"ended\":\"full_time\"")
    message(FATAL_ERROR "${sim} match from another folder did not play with the squad data:\n${out}")
  endif()
endfunction()

# 1. From the build tree: the source tree's assets.
expect_real_match(${SIM})
run_elsewhere(${GAME} --help)
if(NOT out MATCHES "ELEVEN_ASSETS" OR NOT out MATCHES "assets in use: ${SOURCE_ASSETS}")
  message(FATAL_ERROR "eleven --help does not name ELEVEN_ASSETS and the source assets:\n${out}")
endif()

# 2. Installed: the assets beside the executable, and the desktop entry and icon.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
foreach(f bin/eleven bin/eleven-sim bin/eleven-server bin/nrbf-dump share/eleven/assets/PlayerData.json
          share/eleven/assets/clips.json share/applications/eleven.desktop
          share/icons/hicolor/scalable/apps/eleven.svg)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "cmake --install left out ${f}")
  endif()
endforeach()
expect_real_match(${WORK}/prefix/bin/eleven-sim)
run_elsewhere(${WORK}/prefix/bin/eleven --help)
if(NOT out MATCHES "assets in use: ${WORK}/prefix/share/eleven/assets")
  message(FATAL_ERROR "the installed eleven does not use its installed assets:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})

# Warnings for our own code only; third-party headers come in as system includes.
function(eleven_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# eleven_library(NAME SOURCES... [DEPS ...]) : a static library rooted at src/.
function(eleven_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  eleven_warnings(${name})
endfunction()

# The kinds of test, as ctest labels (`scripts/test -L unit`): unit (fast, no window or
# network), scenario (whole scenes or matches headless), net (client and server over real
# sockets), window (a real GL context, offscreen).
set(ELEVEN_TEST_LABELS unit scenario net window)

# eleven_test_label(TEST LABEL) : labels a test added with add_test; the label must be one of
# ELEVEN_TEST_LABELS.
function(eleven_test_label test label)
  if(NOT label IN_LIST ELEVEN_TEST_LABELS)
    message(FATAL_ERROR "test ${test}: label '${label}' is not one of ${ELEVEN_TEST_LABELS}")
  endif()
  set_tests_properties(${test} PROPERTIES LABELS ${label})
endfunction()

# Under AddressSanitizer a window test keeps Mesa's software GL driver loaded for its whole run:
# unloaded at exit, the driver's own allocations would be reported as leaks from an unknown
# module, which no suppression (cmake/lsan-mesa.supp) can name.
if(ELEVEN_SANITIZE MATCHES "address")
  find_file(ELEVEN_GL_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
endif()

# eleven_test(NAME LABEL unit|scenario|net|window SOURCES... DEPS ...) : one GoogleTest binary
# per area, run by CTest.
function(eleven_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  eleven_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ELEVEN_ASSETS=${PROJECT_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  eleven_test_label(${name} "${ARG_LABEL}")
  if(ARG_LABEL STREQUAL "window" AND ELEVEN_GL_DRIVER)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=${ELEVEN_GL_DRIVER}")
    # ASan checks that it is loaded first; the preloaded driver comes before it.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  endif()
endfunction()

# eleven_add_subfolders([RECURSE]) : adds every folder below the current one that has a
# CMakeLists.txt, in sorted order; RECURSE looks at every depth (tests/platform/core).
function(eleven_add_subfolders)
  cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  else()
    file(GLOB lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  endif()
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

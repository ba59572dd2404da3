# One static library per area: every .cpp below src/<area>/ belongs to it, and
# every .cpp below tests/<area>/ to its test program. New files are picked up at
# the next build (CONFIGURE_DEPENDS), so adding a file needs no CMake edit.
find_package(GTest REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/AreaGraph.cmake)

# Listing a test program's tests starts it: a sanitizer build on a loaded
# machine takes longer than CMake's 5 s, and a listing that times out stops
# the whole run.
set(VELKORA_TEST_DISCOVERY_TIMEOUT 120)

# velkora_area(AREA [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...]
#              [TEST_PROPERTIES name value ...]): the areas it uses come from
# AreaGraph.cmake; DEPS names only outside libraries; TEST_PROPERTIES are set
# on every test of the area (fixtures the tests need, for example).
function(velkora_area AREA)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_PROPERTIES" ${ARGN})
  foreach(use ${VELKORA_AREA_USES_${AREA}})
    list(APPEND ARG_DEPS velkora_${use})
  endforeach()
  set(src_dir ${PROJECT_SOURCE_DIR}/src/${AREA})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp)
  set(target velkora_${AREA})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${VELKORA_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    # An area without code yet still carries its place in the graph.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  set(test_dir ${PROJECT_SOURCE_DIR}/tests/${AREA})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${test_dir}/*.cpp)
  if(tests)
    set(test_target velkora_${AREA}_tests)
    add_executable(${test_target} ${tests} ${VELKORA_SANITIZER_OPTIONS})
    target_include_directories(${test_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${test_target} PRIVATE ${VELKORA_WARNINGS})
    target_link_libraries(${test_target} PRIVATE ${target} velkora_testsupport
                          ${ARG_TEST_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${test_target} PRIVATE
      VELKORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      VELKORA_TEST_TOOLS_DIR="${PROJECT_SOURCE_DIR}/tests/tools")
    if(VELKORA_ASAN)
      target_compile_definitions(${test_target} PRIVATE
        VELKORA_LEAK_SUPPRESSIONS="${VELKORA_LEAK_SUPPRESSIONS}")
    endif()
    # PRE_TEST: listing happens when CTest runs, so a build never needs a display.
    # Tests write logs and files relative to their working directory: give
    # each area a scratch folder of its own inside the build tree.
    set(work_dir ${CMAKE_BINARY_DIR}/testwork/${AREA})
    file(MAKE_DIRECTORY ${work_dir})
    gtest_discover_tests(${test_target} DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT ${VELKORA_TEST_DISCOVERY_TIMEOUT}
                         WORKING_DIRECTORY ${work_dir}
                         PROPERTIES LABELS ${AREA} ${VELKORA_TEST_ENVIRONMENT} ${ARG_TEST_PROPERTIES})
  endif()
endfunction()

# Helpers shared by every folder. Include paths are relative to the repository root,
# so every header is included as "folder/File.h".

set(KESTRUN_ROOT ${CMAKE_SOURCE_DIR})
# The historical game records that tests, benchmarks, the simulator and the demo read:
# part of the repository, so that a clone alone builds, passes its tests and runs its demo.
set(KESTRUN_HISTORICAL_GAMES ${CMAKE_SOURCE_DIR}/data/historical-games)

# kestrun_library(NAME SOURCES ... [LIBS ...])
function(kestrun_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${KESTRUN_ROOT})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# kestrun_test(NAME SOURCES ... [LIBS ...] [LABEL label])
# One GoogleTest executable; its tests are listed to CTest when ctest runs. Its main
# (tools/testing/TestMain.cpp) gives the run a runtime folder of its own.
function(kestrun_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${KESTRUN_ROOT}/tools/testing/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${KESTRUN_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KESTRUN_SOURCE_DIR="${KESTRUN_ROOT}"
    KESTRUN_HISTORICAL_GAMES="${KESTRUN_HISTORICAL_GAMES}"
    KESTRUN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(label ${A_LABEL})
  if(NOT label)
    set(label unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${label}
                       DISCOVERY_TIMEOUT 60)
  set_property(GLOBAL APPEND PROPERTY KESTRUN_TEST_PROGRAMS ${name})
endfunction()

# kestrun_fuzz(NAME SOURCES ... [LIBS ...] [CORPUS dir])
# A libFuzzer target (LLVMFuzzerTestOneInput). With KESTRUN_FUZZ on clang it is a real
# fuzzer; otherwise it is linked with a small driver that replays its corpus, and that
# replay runs as a test so every build checks the seeds and past crashes. Either way the
# target is entered through tools/fuzz/ConfinedEntry.cpp: its inputs run in a scratch
# folder of the run's own, removed at its end, and can change nothing outside it.
function(kestrun_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(entry ${KESTRUN_ROOT}/tools/fuzz/ConfinedEntry.cpp)
  if(KESTRUN_FUZZ)
    add_executable(${name} ${A_SOURCES} ${entry})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${A_SOURCES} ${entry} ${KESTRUN_ROOT}/tools/fuzz/ReplayMain.cpp)
  endif()
  target_link_options(${name} PRIVATE -Wl,--wrap=LLVMFuzzerTestOneInput)
  target_include_directories(${name} PRIVATE ${KESTRUN_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} platform_sys_confined)
  if(NOT KESTRUN_FUZZ AND A_CORPUS)
    add_test(NAME ${name}_replay COMMAND ${name} ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz)
    set_property(GLOBAL APPEND PROPERTY KESTRUN_REPLAY_PROGRAMS ${name})
  endif()
endfunction()

# kestrun_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark executable, never a test;
# it runs in a scratch folder of its own and changes nothing outside it (bench/BenchMain.cpp).
function(kestrun_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KESTRUN_BENCH)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} not built")
    return()
  endif()
  add_executable(${name} ${A_SOURCES} ${KESTRUN_ROOT}/bench/BenchMain.cpp)
  target_include_directories(${name} PRIVATE ${KESTRUN_ROOT})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark platform_sys_confined)
  target_compile_definitions(${name} PRIVATE KESTRUN_HISTORICAL_GAMES="${KESTRUN_HISTORICAL_GAMES}")
endfunction()

# kestrun_folder_fuzzers(PREFIX LIBS ...): every fuzz/<Name>Fuzz.cpp of the calling folder
# becomes the target <PREFIX>_<Name>Fuzz, with its seeds in fuzz/corpus/<Name>/.
function(kestrun_folder_fuzzers prefix)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*Fuzz.cpp)
  foreach(src IN LISTS fuzzers)
    get_filename_component(fname ${src} NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" corpus ${fname})
    kestrun_fuzz(${prefix}_${fname} SOURCES ${src} LIBS ${A_LIBS}
                 CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${corpus})
  endforeach()
endfunction()

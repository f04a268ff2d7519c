# Build helpers shared by every subsystem.

set(TARNVIK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Puts a program or shared library of the installation into the stage folder.
# Shared libraries keep the plain file name the programs load (libzekpp.so, no version suffix).
function(tarnvik_stage target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TARNVIK_STAGE}
    LIBRARY_OUTPUT_DIRECTORY ${TARNVIK_STAGE})
endfunction()

# Sources of a subsystem folder: every .cpp below it except tests/, fuzz/, bench/ and qt/.
function(tarnvik_sources out dir)
  # Judged by the path below the folder, so a checkout inside a folder named tests/ still builds.
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
  list(FILTER all EXCLUDE REGEX "(^|/)(tests|fuzz|bench|qt)/")
  list(TRANSFORM all PREPEND ${dir}/)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# One GoogleTest executable from every tests/*.cpp of a folder, registered with CTest.
#   tarnvik_tests(NAME name DIR dir LIBS libs... [EXTRA sources...])
function(tarnvik_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "LIBS;EXTRA" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Every test runs under the watchdog of cmake/testing (a test that hangs fails in seconds),
  # in a folder of the run's own.
  add_executable(${T_NAME} ${srcs} ${T_EXTRA} ${TARNVIK_CMAKE_DIR}/testing/TestWatchdog.cpp
                 ${TARNVIK_CMAKE_DIR}/testing/TestRunFolder.cpp)
  target_include_directories(${T_NAME} PRIVATE ${TARNVIK_CMAKE_DIR}/testing)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TARNVIK_STAGE_DIR="${TARNVIK_STAGE}"
    TARNVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARNVIK_TEST_DATA="${T_DIR}/tests/data")
  # CTest's limit backs the watchdog up, for a hang the watchdog cannot end (one at start or
  # exit); a test's own limit (SetTestTimeLimit) stays below it.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# libFuzzer targets: every fuzz/*.cpp of a folder becomes one fuzzer, run briefly by CTest.
#   tarnvik_fuzzers(DIR dir LIBS libs... [DEPENDS staged targets...])
# DEPENDS names what the targets load from the stage folder (TARNVIK_STAGE_DIR).
function(tarnvik_fuzzers)
  cmake_parse_arguments(F "" "DIR" "LIBS;DEPENDS" ${ARGN})
  if(NOT TARNVIK_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${F_DIR}/fuzz/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_compile_definitions(fuzz_${name} PRIVATE TARNVIK_STAGE_DIR="${TARNVIK_STAGE}"
                               TARNVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(F_DEPENDS)
      add_dependencies(fuzz_${name} ${F_DEPENDS})
    endif()
    # New inputs go to a folder of the build tree; the seed corpus in the source tree stays read-only.
    set(out ${CMAKE_BINARY_DIR}/fuzz-out/${name})
    file(MAKE_DIRECTORY ${out})
    set(corpus ${F_DIR}/fuzz/corpus/${name})
    set(dirs ${out})
    if(EXISTS ${corpus})
      list(APPEND dirs ${corpus})
    endif()
    # Limits of its own, so that a slow or hanging input fails the run in seconds: the fuzzing
    # ends after 5 s, one input that runs for 10 s fails as a hang (the seed corpus's too), and
    # CTest's limit ends a run that hangs outside any input (at start, in the leak check at exit).
    add_test(NAME fuzz_${name}
             COMMAND fuzz_${name} -max_total_time=5 -timeout=10 -rss_limit_mb=1024 ${dirs}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 60 ENVIRONMENT
                         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")
  endforeach()
endfunction()

# Google Benchmark programs: every bench/*.cpp of a folder (built, never run as a test).
function(tarnvik_benchmarks)
  cmake_parse_arguments(B "" "DIR" "LIBS" ${ARGN})
  if(NOT benchmark_FOUND OR TARNVIK_SANITIZE)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${B_DIR}/bench/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

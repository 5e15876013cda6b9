# Build helpers shared by every subsystem.
#
#   suite_library(name SOURCES ... [LIBS ...])   logic of a program, linked by
#                                                its main, its tests and benches
#   suite_program(name SOURCES ... [LIBS ...])   an executable users run
#   suite_test(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
#                                                a GoogleTest binary under CTest;
#                                                label threaded: also run under
#                                                ThreadSanitizer (SUITE_TSAN)
#   suite_fuzz(fuzz_<program>_<what> [SOURCES ...] [LIBS ...] [MAX_LEN n])
#                                                a libFuzzer target (fuzz build):
#                                                tests/fuzz/<name>.cpp and any
#                                                further SOURCES, with its seeds
#                                                in tests/fuzz/corpus/<name>/;
#                                                MAX_LEN for a format whose
#                                                distances or lengths pass
#                                                libFuzzer's default 4096 bytes
#   suite_bench(name SOURCES ... [LIBS ...])     a Google Benchmark binary

if(SUITE_SANITIZE)
  set(SUITE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer -g)
  add_compile_options(${SUITE_SANITIZER_FLAGS})
  add_link_options(${SUITE_SANITIZER_FLAGS})
endif()

if(SUITE_TSAN)
  if(SUITE_SANITIZE OR SUITE_FUZZ)
    message(FATAL_ERROR "SUITE_TSAN cannot be combined with SUITE_SANITIZE or SUITE_FUZZ")
  endif()
  set(SUITE_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -g)
  add_compile_options(${SUITE_TSAN_FLAGS})
  add_link_options(${SUITE_TSAN_FLAGS})
  # What tools/build.sh tsan builds: the tests labelled threaded (each
  # suite_test with that label joins it) and the programs they run.
  add_custom_target(suite_threaded)
endif()

if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang (configure with CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(NOT SUITE_FUZZ)
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
endif()

function(suite_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

function(suite_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${name})
endfunction()

function(suite_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} suite_test_support GTest::gtest_main)
  # End-to-end tests run the programs, so they must be built first.
  get_property(programs GLOBAL PROPERTY SUITE_PROGRAMS)
  if(programs)
    add_dependencies(${name} ${programs})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
  if(SUITE_TSAN AND "threaded" IN_LIST A_LABELS)
    add_dependencies(suite_threaded ${name})
  endif()
endfunction()

function(suite_fuzz name)
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  # One form for every target, checked in every build, so that a target's
  # program, source and seeds are found by its name alone.
  if(NOT name MATCHES "^fuzz_(tesk|tarvik|strstr_vornax|parvell|grell|mirel1|torvy|pendro|haldor|rovance)_[a-z0-9_]+$")
    message(FATAL_ERROR "fuzz target ${name}: name it fuzz_<program>_<what> in lower case")
  endif()
  set(source ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cpp)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "fuzz target ${name}: ${source} is missing")
  endif()
  if(NOT SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${source} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT SUITE_FUZZ_SECONDS)
    set(SUITE_FUZZ_SECONDS 15)
  endif()
  # New inputs go to a scratch folder, so the committed seeds never change.
  set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
  file(MAKE_DIRECTORY ${scratch})
  set(corpus)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endif()
  set(max_len)
  if(A_MAX_LEN)
    set(max_len -max_len=${A_MAX_LEN})
  endif()
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${SUITE_FUZZ_SECONDS} -timeout=20
                   -rss_limit_mb=4096 ${max_len} ${scratch} ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

function(suite_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(SUITE_FUZZ OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

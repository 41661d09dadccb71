# orvane_test_code_options(<target>): the compile options of the tests' own code.
function(orvane_test_code_options target)
  # Under the sanitizers the tests' own code is compiled without optimisation and without the
  # undefined-behaviour checks: that more than halves its compile time, the larger part of a cold
  # build, while the libraries under test keep every check and their -Og. The tests keep
  # AddressSanitizer, which also watches what they hand the libraries.
  if(ORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
  # Under ThreadSanitizer likewise: the races it looks for are in the libraries' threads, which
  # keep -O1; a test's own code at -O0 compiles in two thirds of the time.
  if(ORVANE_TSAN)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# orvane_add_test_code(<name> SOURCES ... LIBS ...): test code that several test programs,
# benchmarks or fuzzers link (fixture writers, recording stand-ins), compiled once as the tests'
# own code is. An object library: every one of its objects goes into each program that links it,
# as its sources would, so a stand-in that replaces a library's functions still takes their place.
function(orvane_add_test_code name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  orvane_test_code_options(${name})
endfunction()

# orvane_add_test(<name> SOURCES ... LIBS ... [DEPENDS ...] [SHARDS n] [LABELS ...] [NO_UNITY]): one GoogleTest executable, run by CTest
# as one process (or n processes, each taking its share of the cases through GoogleTest's
# sharding): starting a sanitized process per case costs more than most cases. The test main
# gives every case a fresh data folder, so cases never share settings. LABELS go to every CTest
# test of the executable ("oracle": the cases that ask shapely or scipy, run with ctest -L oracle
# or left out with -LE oracle). DEPENDS names what must be built first without being linked: the
# libraries and programs that the test loads or runs.
#
# The sources of a test program are compiled in batches, each batch as one file (a unity build,
# ORVANE_UNITY_TESTS): a test file's own time is mostly the headers it reads, so this takes a half
# to four fifths off the tests' compile time. The files of one program therefore may not define
# the same file-level name (in an anonymous namespace or static): a clash fails the build with
# "redefinition of". Give the helper a distinct name or move it into the program's shared support
# file; NO_UNITY compiles a program file by file.
function(orvane_add_test name)
  if(NOT ORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_UNITY" "SHARDS" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock)
  orvane_test_code_options(${name})
  if(ORVANE_UNITY_TESTS AND NOT ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    # A batch includes each test file, so GCC takes a fixture whose parameter type sits in the
    # file's anonymous namespace for a header's and warns; each file is still its own unit.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test_name ${name})
    if(ARG_SHARDS GREATER 1)
      set(test_name ${name}.${shard})
    endif()
    add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    if(ARG_LABELS)
      set_tests_properties(${test_name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  endforeach()
endfunction()

# orvane_add_fuzzer(<name> SOURCES ... LIBS ... [DEPENDS ...]): a libFuzzer target, built only by clang and run
# by hand, never part of the test run. Each takes -write_seeds=DIR to write its seed inputs first
# (tests/support/FuzzSupport.h).
function(orvane_add_fuzzer name)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

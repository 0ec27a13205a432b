# quelt_module(<target> [DEPS libs...] [TEST_DEPS libs...] [EXCLUDE regex])
#
# Builds every *.cpp of the current folder (but tests, fuzzers, benchmarks and
# main.cpp) into the static library <target>, and every *_test.cpp into one
# GoogleTest binary <target>_test registered with CTest. Files are globbed so
# that adding one to a folder needs no edit here.
function(quelt_module target)
  cmake_parse_arguments(Q "" "EXCLUDE" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test|_cupstest|_fuzz|_bench)\\.cpp$|/main\\.cpp$")
  if(Q_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${Q_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${Q_DEPS})

  if(QUELT_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
      add_executable(${target}_test ${tests})
      target_link_libraries(${target}_test PRIVATE ${target} ${Q_TEST_DEPS} GTest::gmock_main)
      target_compile_definitions(${target}_test PRIVATE
        QUELT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUELT_BINARY_DIR="${PROJECT_BINARY_DIR}")
      # Each test is labelled with its module. Extra labels cannot go through
      # PROPERTIES (the list is split); a module that needs them sets them in
      # a TEST_INCLUDE_FILES script, as src/platform/print does.
      gtest_discover_tests(${target}_test DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${target})
    endif()
  endif()

  # Every *_cupstest.cpp makes one more test binary, <target>_cups_test, for
  # the tests that print through a private CUPS scheduler (each program starts
  # one with scripts/cupsd-start and stops it); labelled "<target>" and "cups".
  if(QUELT_TESTS)
    file(GLOB cups_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_cupstest.cpp)
    if(cups_tests)
      add_executable(${target}_cups_test ${cups_tests})
      target_link_libraries(${target}_cups_test PRIVATE ${target} ${Q_TEST_DEPS} GTest::gmock_main)
      target_compile_definitions(${target}_cups_test PRIVATE
        QUELT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUELT_BINARY_DIR="${PROJECT_BINARY_DIR}")
      gtest_discover_tests(${target}_cups_test DISCOVERY_MODE PRE_TEST)
      # Two labels cannot go through gtest_discover_tests' PROPERTIES (the
      # list is split), so they are set when the tests are discovered.
      file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_cups_labels.cmake
        "foreach(t IN LISTS ${target}_cups_test_TESTS)\n"
        "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${target};cups\")\n"
        "endforeach()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
        ${CMAKE_CURRENT_BINARY_DIR}/${target}_cups_labels.cmake)
    endif()
  endif()

  # Every *_bench.cpp makes one Google Benchmark binary <target>_bench.
  if(QUELT_BENCH)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
    if(benches)
      find_package(benchmark REQUIRED)
      add_executable(${target}_bench ${benches})
      target_link_libraries(${target}_bench PRIVATE ${target} benchmark::benchmark_main)
      target_compile_definitions(${target}_bench PRIVATE
        QUELT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUELT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    endif()
  endif()
endfunction()

# One library per source folder: every *.cpp except *_test.cpp, *_fuzz.cpp and
# *_bench.cpp goes into the library; *_test.cpp files form the folder's test
# program, registered with CTest under the folder's name.
include_guard(GLOBAL)

# Every program of the tests labelled "unit": what a build that runs only
# those (the sanitizer build) builds.
add_custom_target(corvane_unit_tests)

function(corvane_module name)
  cmake_parse_arguments(M "" "" "LINKS;TEST_LINKS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz|bench)\\.cpp$")
  # Platform files: foo_win.cpp on Windows, foo_linux.cpp / foo_posix.cpp elsewhere.
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_(linux|posix)\\.cpp$")
    list(FILTER tests EXCLUDE REGEX "_(linux|posix)_test\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
    list(FILTER tests EXCLUDE REGEX "_win_test\\.cpp$")
  endif()
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(srcs)
    add_library(corvane_${name} STATIC ${srcs})
    target_include_directories(corvane_${name} PUBLIC ${CORVANE_SRC_DIR})
    target_link_libraries(corvane_${name} PUBLIC ${M_LINKS})
  else()
    add_library(corvane_${name} INTERFACE)
    target_include_directories(corvane_${name} INTERFACE ${CORVANE_SRC_DIR})
    target_link_libraries(corvane_${name} INTERFACE ${M_LINKS})
  endif()
  if(tests AND CORVANE_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE corvane_${name} corvane_testing ${M_TEST_LINKS} GTest::gtest corvane_test_main)
    add_dependencies(corvane_unit_tests ${name}_tests)
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES LABELS "unit" TIMEOUT 600
      ENVIRONMENT "CORVANE_TEST_BIN_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# The Windows build (MinGW-w64, see cmake/mingw-w64.cmake): the shell's
# non-GUI core, its unit tests, the Windows integration tests and the console
# test program with the executable's resources. Never the GTK/WebKit layer.
#
# The desktop program itself (its window, tray and plugins) is left out.

set(CORVANE_GUI OFF CACHE BOOL "Build the desktop program (GTK/WebKitGTK)" FORCE)
enable_language(RC)
set(CORVANE_WIN_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CORVANE_WIN_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests/windows)
# Every program in one folder, so tests find their helper programs beside them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

find_package(Threads REQUIRED)

# nlohmann-json is header-only: Debian's headers, copied so that no host
# include folder reaches the cross compiler.
set(CORVANE_JSON_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann-json headers")
file(COPY ${CORVANE_JSON_INCLUDE} DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
add_library(corvane_nlohmann_json INTERFACE)
target_include_directories(corvane_nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
add_library(nlohmann_json::nlohmann_json ALIAS corvane_nlohmann_json)

if(CORVANE_TESTS)
  # GoogleTest built from Debian's source package with the cross compiler.
  set(CORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
  enable_testing()
  # The shared test helpers and the test programs' main.
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
endif()

# A module of src/: its portable and *_win.cpp sources; its *_win_test.cpp
# tests and the PORTABLE_TESTS named (the others assume POSIX).
function(corvane_windows_module name)
  cmake_parse_arguments(M "" "DIR" "LINKS;TEST_LINKS;PORTABLE_TESTS;EXCLUDE" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${name})
  endif()
  set(dir ${CORVANE_SRC_DIR}/${M_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz|bench|linux|posix)\\.cpp$")
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_win_test.cpp)
  foreach(t IN LISTS M_PORTABLE_TESTS)
    list(APPEND tests ${dir}/${t})
  endforeach()
  add_library(corvane_${name} STATIC ${srcs})
  target_include_directories(corvane_${name} PUBLIC ${CORVANE_SRC_DIR})
  target_link_libraries(corvane_${name} PUBLIC ${M_LINKS})
  if(tests AND CORVANE_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE corvane_${name} corvane_testing ${M_TEST_LINKS} GTest::gtest corvane_test_main)
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES LABELS "unit;windows" TIMEOUT 600)
  endif()
endfunction()

corvane_windows_module(runtime LINKS corvane_config dbghelp PORTABLE_TESTS panic_test.cpp)
corvane_windows_module(platform LINKS corvane_runtime corvane_config PORTABLE_TESTS net_test.cpp http_test.cpp)
target_link_libraries(corvane_platform PUBLIC advapi32 shell32 ws2_32 winhttp bcrypt ntdll)
# Its classes hold members of types local to the file, which a unity build would
# turn into types of a header.
set_source_files_properties(${CORVANE_SRC_DIR}/platform/process_win.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
corvane_windows_module(data_dir LINKS corvane_runtime corvane_config corvane_platform)
corvane_windows_module(crash_reporter LINKS corvane_runtime corvane_data_dir corvane_platform
  PORTABLE_TESTS crash_reporter_test.cpp)
corvane_windows_module(sidecar LINKS corvane_runtime corvane_platform corvane_data_dir corvane_desktop_api
  PORTABLE_TESTS redact_test.cpp redact_corpus_test.cpp diagnostics_test.cpp launch_test.cpp lifecycle_test.cpp log_test.cpp)
# The shell's commands, exit path and panic log; the program itself (window,
# tray, embedded interface) belongs to the desktop layer, not built here.
corvane_windows_module(main_lib DIR main
  LINKS corvane_runtime corvane_platform corvane_data_dir corvane_crash_reporter corvane_sidecar corvane_desktop_api
  EXCLUDE main.cpp plugins.cpp setup.cpp context.cpp launch_args.cpp
  PORTABLE_TESTS commands_test.cpp panic_log_test.cpp)

# --- capability, updater and assets: libcurl (Schannel), libsodium and brotli,
# built static from Debian's sources by scripts/windows-deps.sh into this prefix.
set(CORVANE_WIN_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Windows builds of libcurl, libsodium and brotli")
foreach(lib curl sodium brotlicommon brotlidec brotlienc)
  if(NOT EXISTS ${CORVANE_WIN_DEPS}/lib/lib${lib}.a)
    message(FATAL_ERROR "No lib${lib}.a in ${CORVANE_WIN_DEPS}: run scripts/windows-deps.sh ${CORVANE_WIN_DEPS}")
  endif()
endforeach()
# The names the Linux build's find modules give them.
function(corvane_win_dep name lib)
  cmake_parse_arguments(D "" "" "DEFINES;LINKS" ${ARGN})
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${CORVANE_WIN_DEPS}/lib/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES ${CORVANE_WIN_DEPS}/include
    INTERFACE_COMPILE_DEFINITIONS "${D_DEFINES}" INTERFACE_LINK_LIBRARIES "${D_LINKS}")
endfunction()
corvane_win_dep(CURL::libcurl curl DEFINES CURL_STATICLIB LINKS ws2_32 crypt32 bcrypt secur32 advapi32 winmm)
corvane_win_dep(PkgConfig::SODIUM sodium DEFINES SODIUM_STATIC LINKS advapi32)
corvane_win_dep(corvane_brotlicommon brotlicommon)
corvane_win_dep(corvane_brotlidec brotlidec LINKS corvane_brotlicommon)
corvane_win_dep(corvane_brotlienc brotlienc LINKS corvane_brotlicommon)
add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
set_target_properties(PkgConfig::BROTLI PROPERTIES INTERFACE_LINK_LIBRARIES "corvane_brotlidec;corvane_brotlienc")

corvane_windows_module(capability LINKS corvane_config CURL::libcurl
  PORTABLE_TESTS capability_test.cpp glob_test.cpp)
corvane_windows_module(updater LINKS corvane_config corvane_platform CURL::libcurl PkgConfig::SODIUM
  PORTABLE_TESTS updater_test.cpp)
corvane_windows_module(assets LINKS corvane_config corvane_platform PkgConfig::SODIUM PkgConfig::BROTLI
  PORTABLE_TESTS assets_test.cpp)
if(CORVANE_TESTS)
  # The program that the updater's Windows test installs over while it runs.
  add_executable(update_target ${CMAKE_SOURCE_DIR}/tests/updater/update_target.cpp)
  target_link_libraries(update_target PRIVATE shell32)
  add_dependencies(updater_tests update_target)
endif()
# The assets' build tool runs here, on the build machine: built by the
# host's compiler as a project of its own.
include(ExternalProject)
set(CORVANE_EMBED_DIST ${CMAKE_BINARY_DIR}/host/embed_dist/corvane_embed_dist)
ExternalProject_Add(corvane_embed_dist_host
  SOURCE_DIR ${CORVANE_SRC_DIR}/assets/gen
  BINARY_DIR ${CMAKE_BINARY_DIR}/host/embed_dist
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=${CORVANE_WERROR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CORVANE_EMBED_DIST})
set(CORVANE_EMBED_DIST_DEPENDS corvane_embed_dist_host)
include(${CORVANE_SRC_DIR}/assets/embed.cmake)
corvane_embed_tables(corvane_assets assets_tests)
# --- end capability, updater and assets

if(CORVANE_TESTS)
  add_subdirectory(${CORVANE_WIN_TESTS_DIR} ${CMAKE_BINARY_DIR}/tests/windows)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/panic ${CMAKE_BINARY_DIR}/tests/panic)
  # The fake backend for the supervisor tests and the end-of-shell test.
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/sidecar ${CMAKE_BINARY_DIR}/tests/sidecar)
endif()

# The executable's Windows resources, compiled with windres.
set(CORVANE_ICON_FILE ${CMAKE_SOURCE_DIR}/icons/icon.ico)
set(CORVANE_MANIFEST_FILE ${CORVANE_WIN_DIR}/corvane.manifest)
configure_file(${CORVANE_WIN_DIR}/corvane.rc.in ${CORVANE_GEN_DIR}/corvane.rc @ONLY)
set_property(SOURCE ${CORVANE_GEN_DIR}/corvane.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CORVANE_ICON_FILE} ${CORVANE_MANIFEST_FILE})
set(CORVANE_WINDOWS_RESOURCES ${CORVANE_GEN_DIR}/corvane.rc)

# The console test program: carries the resources and reads them back.
if(CORVANE_TESTS)
  add_executable(console_tests ${CORVANE_WIN_DIR}/resources_test.cpp ${CORVANE_WINDOWS_RESOURCES})
  target_link_libraries(console_tests PRIVATE corvane_platform corvane_testing version GTest::gtest corvane_test_main)
  target_compile_definitions(console_tests PRIVATE CORVANE_ICON_FILE="${CORVANE_ICON_FILE}"
    CORVANE_VERSION="${PROJECT_VERSION}")
  add_test(NAME windows_resources COMMAND console_tests)
  set_tests_properties(windows_resources PROPERTIES LABELS "unit;windows" TIMEOUT 600)
endif()

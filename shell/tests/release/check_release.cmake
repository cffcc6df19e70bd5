# A build users run: configured without the front end's build it fails, and
# with one its desktop layer holds none of the test hooks.
#   cmake -DSOURCE=<shell folder> -DWORK=<scratch folder> -DFIXTURE=<dist folder> -P check_release.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/empty-dist)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/no-dist -G Ninja -DCORVANE_TESTS=OFF
          -DCORVANE_STANDIN_BACKEND=OFF -DCORVANE_DIST_DIR=${WORK}/empty-dist
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "a release build without the front end was configured:\n${out}")
endif()
if(NOT err MATCHES "No front-end build in")
  message(FATAL_ERROR "the release build failed for another reason:\n${err}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/release -G Ninja -DCORVANE_TESTS=OFF
          -DCORVANE_STANDIN_BACKEND=OFF -DCORVANE_DIST_DIR=${FIXTURE}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release build was not configured:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/release --target corvane_desktop -j 2
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release build's desktop layer did not build:\n${out}${err}")
endif()
file(GLOB_RECURSE library ${WORK}/release/src/desktop/libcorvane_desktop.a)
file(STRINGS ${library} hooks REGEX "CORVANE_TEST_")
if(hooks)
  message(FATAL_ERROR "the release build holds test hooks: ${hooks}")
endif()
file(REMOVE_RECURSE ${WORK})

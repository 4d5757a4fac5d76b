# A version changed in a build folder that already exists reaches the
# packaged changelog, and the build has no circle of dependencies to break.
# Run as cmake -DSOURCE=... -DWORK=... -P, on a copy of the source tree.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}/source"
     PATTERN ".git" EXCLUDE REGEX "/build[^/]*$" EXCLUDE)

function(changelog_of out)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${WORK}/source" -B "${WORK}/build"
                          -DTVX_BUILD_TESTS=OFF
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "configuring failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build" --target deb_changelog
                  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed OR log MATCHES "Circular")
    message(FATAL_ERROR "building the changelog: ${log}")
  endif()
  execute_process(COMMAND gzip -dc "${WORK}/build/changelog.gz"
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "no changelog.gz")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${WORK}/source/CMakeLists.txt" lists)
string(REGEX MATCH "project\\(tvx VERSION ([0-9.]+)" found "${lists}")
set(version "${CMAKE_MATCH_1}")
changelog_of(before)
if(NOT before MATCHES "^tvx \\(${version}\\)")
  message(FATAL_ERROR "the changelog does not start with version ${version}: ${before}")
endif()
string(REPLACE "project(tvx VERSION ${version}" "project(tvx VERSION 98.7"
       lists "${lists}")
file(WRITE "${WORK}/source/CMakeLists.txt" "${lists}")
changelog_of(after)
if(NOT after MATCHES "^tvx \\(98\\.7\\)")
  message(FATAL_ERROR "the new version did not reach the changelog: ${after}")
endif()
file(REMOVE_RECURSE "${WORK}")
message("the changelog follows the version")

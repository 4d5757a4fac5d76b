# The package's description as its control file holds it, read back from a
# .deb that CPack makes in a scratch folder: the summary, then lines of
# running text, each with one leading blank (two would make it a verbatim
# line, shown unwrapped). Run as cmake -DBUILD=... -DWORK=... -DDPKG_DEB=... -P.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND cpack -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cpack failed")
endif()
file(GLOB deb "${WORK}/*.deb")
execute_process(COMMAND ${DPKG_DEB} -f ${deb} Description
                OUTPUT_VARIABLE description RESULT_VARIABLE failed)
file(REMOVE_RECURSE "${WORK}")
if(failed)
  message(FATAL_ERROR "no description in ${deb}")
endif()
string(REGEX REPLACE "\n$" "" description "${description}")
string(REPLACE "\n" ";" lines "${description}")
list(POP_FRONT lines summary)
if(NOT summary STREQUAL "Commodore disk image directory viewer")
  message(FATAL_ERROR "summary: '${summary}'")
endif()
list(LENGTH lines count)
if(count LESS 2)
  message(FATAL_ERROR "no extended description: '${description}'")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ [^ ]")
    message(FATAL_ERROR "not a line of running text: '${line}'")
  endif()
endforeach()
message("${count} lines of running text")

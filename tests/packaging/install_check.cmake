# `cmake --install --strip` into a fresh prefix: a stripped tvx, the manual
# page and the bash completion. Run as cmake -DBUILD=... -DPREFIX=... -P.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "install failed")
endif()
foreach(file bin/tvx share/man/man1/tvx.1.gz
        share/bash-completion/completions/tvx share/doc/tvx/copyright)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND readelf -S "${PREFIX}/bin/tvx" OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.symtab|\\.debug_")
  message(FATAL_ERROR "bin/tvx is not stripped")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message("installed and stripped")

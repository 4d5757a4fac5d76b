# Checks that includes run one way: run as `cmake -DROOT=... -P layers.cmake`.
# Prints "LAYER VIOLATION" for every include against the layering, which the
# test's FAIL_REGULAR_EXPRESSION catches; a folder that is missing or empty
# is an error of its own, so the check can never pass by looking at nothing.

# folder, then the project folders its files may include from
set(rules
  "src/base|base"
  "src/archive|base,archive"
  "src/image|base,image"
  "src/kinds|base,archive,image,kinds"
  "src/console|base,console"
  "src/listing|base,image,kinds,console,listing"
  "tests/archive|base,archive,support"
  "tests/image|base,image,support"
)
set(layers base archive image kinds console listing driver)

foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.h.in")
  if(NOT files)
    message(FATAL_ERROR "no sources under ${folder}")
  endif()
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^/\"]*)/.*$" "\\1" top "${line}")
      list(FIND layers "${top}" known)
      list(FIND allowed "${top}" ok)
      if(known GREATER -1 AND ok EQUAL -1)
        message("LAYER VIOLATION: ${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Platform headers only in the platform folders.
file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
foreach(file IN LISTS sources)
  if(file MATCHES "/(posix|windows)/")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX
       "^[ \t]*#[ \t]*include[ \t]*<(termios|unistd|poll|signal|windows|fcntl|dirent|shellapi|sys/[a-z_]+)\\.h>")
  foreach(line IN LISTS includes)
    message("LAYER VIOLATION: platform header outside posix/ and windows/: ${file}: ${line}")
  endforeach()
endforeach()

# What only Linux has stays in the one file that says so, so that a port to
# another POSIX system is that file and the build; the POSIX fallback may
# name the real-time signals, which POSIX defines where a system has them.
foreach(file IN LISTS sources)
  if(file MATCHES "/posix/linux_[a-z_]+\\.cpp$")
    continue()
  endif()
  set(linuxNames "SIGRTMIN|SIGRTMAX|/proc[/\"]|__SIGRTMIN")
  if(file MATCHES "/posix/posix_facts\\.cpp$")
    set(linuxNames "/proc[/\"]|__SIGRTMIN")
  endif()
  file(STRINGS "${file}" linuxOnly REGEX "${linuxNames}")
  foreach(line IN LISTS linuxOnly)
    message("LAYER VIOLATION: Linux only, outside posix/linux_*: ${file}: ${line}")
  endforeach()
endforeach()

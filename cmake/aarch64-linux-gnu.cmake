# Cross build for 64-bit ARM Linux (a Raspberry Pi with a 64-bit system)
# with Debian's cross compiler; tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TVX_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TVX_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TVX_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TVX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything is linked statically, so qemu needs no target libraries.
find_program(TVX_QEMU NAMES qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(TVX_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TVX_QEMU})
endif()

# zlib as Debian's multiarch package lays it out: the library under the
# target's triplet; the headers, the same for every architecture, in
# /usr/include, which must stay off the cross compiler's path (the host's
# C headers are there), so the two are copied aside.
set(ZLIB_LIBRARY /usr/lib/${TVX_CROSS_PREFIX}/libz.a CACHE FILEPATH "")
if(EXISTS /usr/include/zlib.h)
  file(COPY /usr/include/zlib.h /usr/include/zconf.h
       DESTINATION ${CMAKE_BINARY_DIR}/cross-zlib)
endif()
set(ZLIB_INCLUDE_DIR ${CMAKE_BINARY_DIR}/cross-zlib CACHE PATH "")

# The build of the release's static binary for an architecture of
# cmake/architectures, named by QUILLHOUR_ARCH (Debian's name), as that
# list's line says: Debian's compiler for its triplet, and its qemu to run
# what it builds, unless it is this machine's architecture (then g++ and
# no qemu); for musl, musl's headers, start files and library in place of
# glibc's, as the specs file of Debian's musl-dev sets them, no C++
# headers at all, and a static link (the compile flags reach the link
# too).
#
#   cmake -B build/armel --toolchain cmake/toolchain.cmake -DQUILLHOUR_ARCH=armel
# SPDX-License-Identifier: MIT
if(QUILLHOUR_ARCH MATCHES "^[a-z0-9]+$")
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures line REGEX "^${QUILLHOUR_ARCH} ")
    string(REGEX MATCHALL "[^ ]+" line "${line}")
endif()
list(LENGTH line fields)
if(NOT fields EQUAL 5)
    message(FATAL_ERROR "QUILLHOUR_ARCH=\"${QUILLHOUR_ARCH}\" names no line of 5 fields in "
        "cmake/architectures: set it to Debian's name of an architecture there")
endif()
list(GET line 1 QUILLHOUR_TRIPLET)
list(GET line 2 QUILLHOUR_LIBC)
list(GET line 3 QUILLHOUR_MUSL)
list(GET line 4 QUILLHOUR_QEMU)
# The builds that CMake makes to try the compiler take the architecture too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLHOUR_ARCH)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${QUILLHOUR_TRIPLET})
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(QUILLHOUR_ARCH STREQUAL host)
    set(CMAKE_CXX_COMPILER g++)
else()
    set(CMAKE_CXX_COMPILER ${QUILLHOUR_TRIPLET}-g++)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${QUILLHOUR_QEMU}-static)
    # The target's C library is the only place to find headers and libraries.
    set(CMAKE_FIND_ROOT_PATH /usr/${QUILLHOUR_TRIPLET})
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
if(QUILLHOUR_LIBC STREQUAL musl)
    set(CMAKE_CXX_FLAGS_INIT "-specs=/usr/lib/${QUILLHOUR_MUSL}/musl-gcc.specs -nostdinc++")
    set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
elseif(NOT QUILLHOUR_LIBC STREQUAL glibc)
    message(FATAL_ERROR "cmake/architectures: ${QUILLHOUR_ARCH}'s C library is musl or glibc, "
        "not ${QUILLHOUR_LIBC}")
endif()

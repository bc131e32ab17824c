# What every cross build shares: Debian's cross compiler for the target
# triplet, its C library as the only place to find headers and libraries,
# and qemu to run what it builds. A target's own file sets the triplet, the
# processor and the qemu binary, then includes this one.
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${QUILLHOUR_TRIPLET}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${QUILLHOUR_QEMU})

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLHOUR_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

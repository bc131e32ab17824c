# What every build against Debian's musl shares: the target's g++ with
# musl's headers, start files and library in place of glibc's, as the
# specs file of Debian's musl-dev sets them, no C++ headers at all, and a
# static link (the compile flags reach the link too). A target's own file sets QUILLHOUR_MUSL, the target's musl
# tuple, and includes this one; for another architecture it includes that
# architecture's file first, which sets the compiler and qemu.
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Linux)
if(NOT DEFINED QUILLHOUR_TRIPLET)
    set(CMAKE_CXX_COMPILER g++)
endif()
set(QUILLHOUR_MUSL_SPECS /usr/lib/${QUILLHOUR_MUSL}/musl-gcc.specs)
set(CMAKE_CXX_FLAGS_INIT "-specs=${QUILLHOUR_MUSL_SPECS} -nostdinc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

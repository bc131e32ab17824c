# Debian's s390x: IBM Z, 64-bit and big-endian.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUILLHOUR_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

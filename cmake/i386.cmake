# Debian's i386: 32-bit x86.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILLHOUR_QEMU qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

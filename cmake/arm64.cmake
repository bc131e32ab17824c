# Debian's arm64: 64-bit ARM.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUILLHOUR_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

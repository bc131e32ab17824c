# Debian's armhf: 32-bit ARMv7 with hardware floating point.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(QUILLHOUR_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

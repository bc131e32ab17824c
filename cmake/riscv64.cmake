# Debian's riscv64: 64-bit RISC-V.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(QUILLHOUR_QEMU qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)

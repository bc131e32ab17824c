# Debian's i386 against its musl (musl-dev:i386), linked statically.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_MUSL i386-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/i386.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)

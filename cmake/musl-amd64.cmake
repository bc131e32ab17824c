# Debian's amd64 against its musl (musl-dev), linked statically.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_MUSL x86_64-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)

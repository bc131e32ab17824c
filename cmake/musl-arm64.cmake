# Debian's arm64 against its musl (musl-dev:arm64), linked statically.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_MUSL aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/arm64.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)

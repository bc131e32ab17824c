# Debian's s390x against its musl (musl-dev:s390x), linked statically.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_MUSL s390x-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/s390x.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)

# Debian's armhf against its musl (musl-dev:armhf), linked statically.
# SPDX-License-Identifier: MIT
set(QUILLHOUR_MUSL arm-linux-musleabihf)
include(${CMAKE_CURRENT_LIST_DIR}/armhf.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)

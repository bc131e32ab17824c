# Prints why each test that skipped in the last run skipped, from the file
# LOG that the skipped tests wrote, or that none skipped.
#   cmake -DLOG=skipped.txt -P skipped.cmake
# SPDX-License-Identifier: MIT
if(EXISTS ${LOG})
    file(READ ${LOG} reasons)
    message("Skipped, and why:\n${reasons}")
else()
    message("No test skipped.")
endif()

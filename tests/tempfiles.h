// Temporary files and folders of the tests, in TMPDIR, or /tmp, each for
// its caller to remove.
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A new empty file; its path has no link in it.
std::string TempPath();

// A new empty folder.
std::string TempFolder();

// A new file with these bytes.
std::string TempFileOf(const std::string &bytes);

// Temporary files and folders, named as the kernel names them.
// SPDX-License-Identifier: MIT
#include "tempfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// In TMPDIR's folder as the kernel names it, with no link, "." or "//" on
// the way: strace -P finds a descriptor's file by that name, and says on
// standard error, among the program's own lines, that it resolved any
// other.
std::string TempPath()
{
    const char *folder = std::getenv("TMPDIR");
    const std::string given = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(given, error);
    EXPECT_FALSE(error) << given << ": " << error.message();
    std::string path = (error ? given : real.string()) + "/quillhour-test-XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    close(fd);
    return path;
}

std::string TempFolder()
{
    const std::string folder = TempPath();
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string TempFileOf(const std::string &bytes)
{
    const std::string path = TempPath();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

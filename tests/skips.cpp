// The log of skips: a line for each test that skipped, with its reason.
// SPDX-License-Identifier: MIT
#include "skips.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Appends one line for a skipped test to the log that the environment names and hands the reason
// back unchanged, so that SKIP_WHERE can test and print it.
std::string NoteSkip(const std::string &why)
{
    const char *log = std::getenv("QUILLHOUR_SKIPPED");
    if (why.empty() || log == nullptr || *log == '\0')
        return why;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string line = why;
    if (test != nullptr)
        line = std::string(test->test_suite_name()) + "." + test->name() + ": " + why;
    std::replace(line.begin(), line.end(), '\n', ' ');
    // A newline at the end of the reason has just become a space: "a\nb\n" is now "a b " and is
    // cut to "a b", which keeps one line for each skip.
    line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0 && write(fd, line.data(), line.size()) < 0)
        ADD_FAILURE() << log << ": " << std::strerror(errno);
    close(fd);
    return why;
}

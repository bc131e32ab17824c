// Prints the text that this build's C library gives for an error number,
// for the tests that run a binary of this build: musl's texts are not
// glibc's. Built with the program's own flags, C headers alone.
//
//   error_text NUMBER
// SPDX-License-Identifier: MIT
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const char *text = strerror(atoi(argv[1]));
    const size_t size = strlen(text);
    return write(STDOUT_FILENO, text, size) == static_cast<ssize_t>(size) ? 0 : 1;
}

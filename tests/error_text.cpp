// Prints the text that this build's C library gives for an error, named as
// <errno.h> names it, for the tests that run a binary of this build: musl's
// texts are not glibc's, and an architecture may number an error otherwise
// (MIPS's ELOOP is 90, x86's 40). Built with the program's own flags, C
// headers alone.
//
//   error_text NAME
// SPDX-License-Identifier: MIT
#include <errno.h>
#include <string.h>
#include <unistd.h>

namespace {

// The errors whose texts the tests show; any other name is refused.
struct Named {
    const char *Name;
    int Number;
};
constexpr Named Errors[] = {{"EACCES", EACCES},
                            {"EIO", EIO},
                            {"ELOOP", ELOOP},
                            {"EMFILE", EMFILE},
                            {"ENAMETOOLONG", ENAMETOOLONG},
                            {"ENOTDIR", ENOTDIR}};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    for (const Named &error : Errors) {
        if (strcmp(argv[1], error.Name) != 0)
            continue;
        const char *text = strerror(error.Number);
        const size_t size = strlen(text);
        return write(STDOUT_FILENO, text, size) == static_cast<ssize_t>(size) ? 0 : 1;
    }
    return 2;
}

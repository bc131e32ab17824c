/* The floor for any process that prints a sheet: it reads the local time,
 * which consults the zone files, writes one 232-byte buffer and exits.
 * SPDX-License-Identifier: MIT */
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(void)
{
    char sheet[232];
    time_t now = time(NULL);
    struct tm local;

    localtime_r(&now, &local);
    memset(sheet, '-', sizeof sheet);
    sheet[0] = (char)('0' + local.tm_hour % 10);
    sheet[1] = (char)('0' + local.tm_min % 10);
    sheet[sizeof sheet - 1] = '\n';
    return write(STDOUT_FILENO, sheet, sizeof sheet) == (ssize_t)sizeof sheet ? 0 : 1;
}

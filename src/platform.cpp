// Standard output over write(2) with its 256-byte buffer, the report of a
// failed write, and the one reading of the local clock with its failure.
// SPDX-License-Identifier: MIT
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 256;
constexpr int WriteFailedStatus = 217;
constexpr int ClockFailedStatus = 1;

// A 32-bit time_t runs out in January 2038. The build asks for 64-bit time
// on 32-bit targets; no target may do without it.
static_assert(sizeof(std::time_t) >= 8, "time_t must be 64 bits: build with -D_TIME_BITS=64");

char Buffer[BufferSize];
std::size_t Used;
bool OutputIsTerminal;

// One write(2) of the whole text, repeated when a signal interrupts it.
// Anything short of all of it is a failure.
bool WriteOnce(int fd, const char *text, std::size_t size)
{
    ssize_t taken;
    do
        taken = write(fd, text, size);
    while (taken < 0 && errno == EINTR);
    return taken >= 0 && static_cast<std::size_t>(taken) == size;
}

char *Append(char *at, const char *text, std::size_t size)
{
    std::memcpy(at, text, size);
    return at + size;
}

// Puts the 16 upper-case hex digits of value at out.
char *AppendAddress(char *out, std::uintptr_t value)
{
    constexpr int Digits = 16;
    for (int i = Digits - 1; i >= 0; --i) {
        out[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    return out + Digits;
}

// Reports the failed write with the code address it was found at, and ends
// the run. Kept out of line so that its return address is that place.
[[noreturn]] __attribute__((noinline)) void FailWrite()
{
    static constexpr char Lead[] = "An unhandled exception occurred at $";
    static constexpr char Kind[] = ":\nEInOutError: Disk Full\n  $";
    static constexpr char Tail[] = "\n\n";
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));

    char report[128];
    char *end = Append(report, Lead, sizeof Lead - 1);
    end = AppendAddress(end, address);
    end = Append(end, Kind, sizeof Kind - 1);
    end = AppendAddress(end, address);
    end = Append(end, Tail, sizeof Tail - 1);
    WriteOnce(STDERR_FILENO, report, static_cast<std::size_t>(end - report));
    _exit(WriteFailedStatus);
}

// Says on standard error which step of reading the clock failed, and why,
// and ends the run. The heading may still wait in the buffer: it is
// dropped, so that only a terminal has seen it.
[[noreturn]] void FailClock(const char *step, int error)
{
    static constexpr char Lead[] = "quillhour: ";
    const char *reason = std::strerror(error);
    char line[256];
    char *end = Append(line, Lead, sizeof Lead - 1);
    end = Append(end, step, std::strlen(step));
    end = Append(end, ": ", 2);
    const std::size_t room = sizeof line - 1 - static_cast<std::size_t>(end - line);
    end = Append(end, reason, std::min(std::strlen(reason), room));
    *end++ = '\n';
    WriteOnce(STDERR_FILENO, line, static_cast<std::size_t>(end - line));
    _exit(ClockFailedStatus);
}

// Hands the buffer to write(2). A write that takes only part of it has
// failed like any other: the rest is dropped and the run ends.
void FlushOutput()
{
    if (Used == 0)
        return;
    const bool written = WriteOnce(STDOUT_FILENO, Buffer, Used);
    Used = 0;
    if (!written)
        FailWrite();
}

// Where the C library looks for zones, as Debian, Fedora and Arch build it.
constexpr char DefaultZone[] = "/etc/localtime";
constexpr char ZoneDirectory[] = "/usr/share/zoneinfo";

// The file that the C library looked for, found as it finds it: TZ unset
// means the system's zone, a leading ':' is dropped, and a relative name
// is looked for under TZDIR or the zone directory. An empty TZ, or ":",
// is universal time itself and names no file; nor does a path too long
// for Linux to open.
bool ZoneFilePath(char *path, std::size_t size)
{
    const char *zone = std::getenv("TZ");
    if (zone == nullptr)
        zone = DefaultZone;
    if (*zone == ':')
        ++zone;
    if (*zone == '\0')
        return false;
    const char *directory = "";
    if (*zone != '/') {
        directory = std::getenv("TZDIR");
        if (directory == nullptr || *directory == '\0')
            directory = ZoneDirectory;
    }
    const std::size_t directoryLength = std::strlen(directory);
    const std::size_t zoneLength = std::strlen(zone);
    if (directoryLength + 1 + zoneLength >= size)
        return false;
    char *end = Append(path, directory, directoryLength);
    if (directoryLength > 0)
        *end++ = '/';
    *Append(end, zone, zoneLength) = '\0';
    return true;
}

// The C library converted by a rule, not by a zone file. That is right
// where TZ spells out a whole POSIX rule, and where no zone of the name is
// there: universal time, as date(1) gives it too. Its fallback for the
// system's zone looks like the whole rule "UTC", though; and where a zone
// is there that it could not read, the sheet would be for a wrong time.
void CheckZoneNotMissed(bool wholeRule, int readError)
{
    char path[PATH_MAX];
    if (!ZoneFilePath(path, sizeof path))
        return;
    if (wholeRule && std::strcmp(path, DefaultZone) != 0)
        return;
    struct stat file {};
    if (stat(path, &file) != 0 ? errno == ENOENT || errno == ENOTDIR : S_ISDIR(file.st_mode))
        return;
    // A file that is no zone at all gives universal time, for date(1) too,
    // and leaves no error.
    if (readError != 0)
        FailClock("cannot open the time zone", readError);
}

} // namespace

void OpenOutput()
{
    OutputIsTerminal = isatty(STDOUT_FILENO) == 1;
}

// A piece that does not fit fills the buffer to the brim; the full buffer
// goes out and the rest of the piece starts the next one. A buffer that is
// exactly full waits for more.
void WritePiece(const char *text)
{
    std::size_t size = std::strlen(text);
    for (;;) {
        const std::size_t room = BufferSize - Used;
        const std::size_t part = size < room ? size : room;
        std::memcpy(Buffer + Used, text, part);
        Used += part;
        text += part;
        size -= part;
        if (size == 0)
            return;
        FlushOutput();
    }
}

void WriteChar(char c)
{
    if (Used == BufferSize)
        FlushOutput();
    Buffer[Used++] = c;
}

void EndWrite()
{
    if (OutputIsTerminal)
        FlushOutput();
}

void EndLine()
{
    WriteChar('\n');
    EndWrite();
}

// The C library converts either by a zone file or by a rule: one that TZ
// spells out in POSIX form, one that a zone file ends with for the times
// after its last change, or its fallback to universal time. A conversion
// by a zone file writes the abbreviations it used into tzname; one by a
// rule leaves tzname as tzset left it. So a mark put there first tells
// which of the two converted. A rule that the C library could not read
// whole leaves its daylight-saving abbreviation empty and its offset at
// zero: universal time under another name.
TimeOfDay LocalTimeAt(std::time_t when)
{
    errno = 0;
    tzset();
    const int readError = errno;

    static char mark[] = "";
    tzname[0] = mark;
    errno = 0;
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        FailClock("cannot convert the time to local time", errno);
    const bool byZoneFile = tzname[0] != mark;
    const bool wholeRule = tzname[1][0] != '\0';

    // A zone file read, whose closing rule could not be: its abbreviation
    // could not be stored, or the rule is malformed and leaves no error.
    if (byZoneFile && !wholeRule)
        FailClock("cannot convert the time to local time", errno != 0 ? errno : EINVAL);
    if (!byZoneFile)
        CheckZoneNotMissed(wholeRule, readError);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min)};
}

// The precise real-time clock: time() reads a coarse one that trails it by
// up to a scheduler tick, and a run started as a minute turns would show
// the minute before.
TimeOfDay ReadLocalTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        FailClock("cannot read the clock", errno);
    return LocalTimeAt(now.tv_sec);
}

// Nothing but this buffer holds output, so the process can end as soon as
// it is out and standard output is closed: some file systems (NFS, or one
// with quotas) report a failed write only at the close. An interrupted
// close has closed the descriptor all the same on Linux: no failure.
void FinishRun()
{
    FlushOutput();
    if (close(STDOUT_FILENO) != 0 && errno != EINTR)
        FailWrite();
    _exit(0);
}

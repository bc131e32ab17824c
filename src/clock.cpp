// The one reading of the local clock, and whether the zone that TZ names
// is the zone that the C library applied. A sheet for a wrong time is
// worse than none, so the run ends here, with status 1 and one line on
// standard error, unless the answer is:
//
//   what is named                                   outcome
//   TZ unset, /etc/localtime read                   its sheet
//   TZ unset, no /etc/localtime (missing, or a      universal time: the
//     link to nothing)                                system names no zone
//   TZ empty, or ":"                                universal time
//   a POSIX rule that the C library applied, with   its sheet
//     posixrules or its built-in rules where the
//     rule needs them
//   a zone file that the C library read, whatever   its sheet
//     its abbreviations (empty ones included)
//   anything else: no zone of that name (a typo,    no sheet, status 1
//     no zones installed, a name too long, a loop,
//     a folder), a file that is no zone, a zone
//     file that could not be opened or read, a
//     closing rule that could not be stored, a
//     text that is no rule; or an /etc/localtime
//     (TZ unset) that is there but unusable
//
// The answer comes from what the C library did, never from errno, which it
// leaves set after failures that it recovered from. glibc 2.36 does this:
// - time/tzset.c, tzset_internal: an empty TZ means the zone file
//   "Universal", a leading ':' is dropped, TZ unset means /etc/localtime.
//   It reads the file first (time/tzfile.c, __tzfile_read: a relative name
//   under TZDIR, or /usr/share/zoneinfo where TZDIR is unset or empty).
//   Where it reads none, it takes universal time for an unset TZ and for
//   ":", and otherwise reads TZ as a POSIX rule (__tzset_parse_tz).
// - time/tzset.c, __tzset_parse_tz and parse_tzname: every name that a
//   rule gives has three characters or more. A rule that cannot be read,
//   or whose name cannot be stored, leaves the standard-time name empty,
//   or the daylight-saving one where the rule has only a standard time.
// - time/tzfile.c, __tzfile_compute: a conversion by a zone file writes
//   tzname afresh; one by a rule (__tz_compute in time/tzset.c) leaves it
//   as tzset left it. For times after the file's last change it parses the
//   file's closing rule with __tzset_parse_tz; where that fails, the time
//   is standard time at offset 0 under an empty name, and daylight is 0
//   (update_vars). A conversion by the file's own table sets daylight to 1
//   where the zone ever changes to daylight saving (__tzfile_read), so an
//   empty abbreviation there is told apart; only a zone of universal time
//   with no name and no daylight saving looks the same, and gives no sheet.
// The reason on the line is the program's own: it opens and reads the
// file that the C library looked for and says what it got.
// SPDX-License-Identifier: MIT
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int ClockFailedStatus = 1;

// A 32-bit time_t runs out in January 2038. The build asks for 64-bit time
// on 32-bit targets; no target may do without it.
static_assert(sizeof(std::time_t) >= 8, "time_t must be 64 bits: build with -D_TIME_BITS=64");

// Where the C library looks for zones, as Debian, Fedora and Arch build it.
constexpr char SystemZone[] = "/etc/localtime";
constexpr char ZoneDirectory[] = "/usr/share/zoneinfo";

// How much of a TZ value the line shows: all of a value of up to
// ShownBytes, else its first HeadBytes and its last TailBytes, where a path
// names its zone. The cuts fall between characters.
constexpr std::size_t ShownBytes = 96;
constexpr std::size_t HeadBytes = 32;
constexpr std::size_t TailBytes = 64;
// Each byte shown takes at most four ("\xHH"), with two pairs of quotes
// and the "..." between them.
constexpr std::size_t LongestShownZone = 4 * ShownBytes + 7;

char *Append(char *at, const char *text)
{
    return std::copy_n(text, std::strlen(text), at);
}

// The length of the UTF-8 character at text, which ends with a NUL, or 0
// where its bytes are none: a stray or missing continuation byte, an
// overlong form, a surrogate or a value past U+10FFFF.
std::size_t CharacterBytes(const unsigned char *text)
{
    const unsigned lead = text[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text[1] < low || text[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return length;
}

// A character's bytes, or the one byte that starts no character.
std::size_t UnitBytes(const unsigned char *text)
{
    return std::max<std::size_t>(CharacterBytes(text), 1);
}

// Whether the character of length bytes at text may reach a terminal as it
// is: not a control character, nor one that breaks the line or turns the
// direction of its text, which would hide what the line says.
bool ShownAsItIs(const unsigned char *text, std::size_t length)
{
    if (length == 1)
        return text[0] >= ' ' && text[0] < 0x7F;
    std::uint32_t code = text[0] & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = code << 6 | (text[i] & 0x3FU);
    return code > 0x9F && code != 0x61C && (code < 0x200E || code > 0x200F) &&
           (code < 0x2028 || code > 0x202E) && (code < 0x2066 || code > 0x2069);
}

// The bytes from text to end, which fall between characters: a quote and
// a backslash escaped by a backslash, each character that may reach the
// terminal as it is, and every other byte as \xHH.
char *AppendShown(char *at, const unsigned char *text, const unsigned char *end)
{
    static constexpr char Digits[] = "0123456789abcdef";
    while (text < end) {
        const std::size_t character = CharacterBytes(text);
        const std::size_t length = character != 0 ? character : 1;
        if (*text == '"' || *text == '\\') {
            *at++ = '\\';
            *at++ = static_cast<char>(*text);
        } else if (character != 0 && ShownAsItIs(text, length)) {
            at = std::copy_n(text, length, at);
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                *at++ = '\\';
                *at++ = 'x';
                *at++ = Digits[text[i] >> 4];
                *at++ = Digits[text[i] & 0xF];
            }
        }
        text += length;
    }
    return at;
}

// TZ's value in quotes, readable and on one line whatever it holds; a long
// one as its head and its tail, each in quotes, with "..." between them.
char *AppendZoneName(char *at, const char *zone)
{
    const auto *text = reinterpret_cast<const unsigned char *>(zone);
    const std::size_t size = std::strlen(zone);
    *at++ = '"';
    if (size > ShownBytes) {
        const unsigned char *head = text;
        while (head + UnitBytes(head) <= text + HeadBytes)
            head += UnitBytes(head);
        const unsigned char *tail = head;
        while (tail < text + size - TailBytes)
            tail += UnitBytes(tail);
        at = Append(AppendShown(at, text, head), "\"...\"");
        text = tail;
    }
    at = AppendShown(at, text, reinterpret_cast<const unsigned char *>(zone) + size);
    *at++ = '"';
    return at;
}

// Writes the line from line to end, with a line feed, to standard error,
// and ends the run. The heading may still wait in the output buffer: it is
// dropped, so that only a terminal has seen it.
[[noreturn]] void Fail(char *line, char *end)
{
    *end++ = '\n';
    WriteOnce(STDERR_FILENO, line, static_cast<std::size_t>(end - line));
    _exit(ClockFailedStatus);
}

// "quillhour: ", what failed, ": " and why.
[[noreturn]] void FailClock(const char *step, const char *reason)
{
    char line[256];
    char *end = Append(line, "quillhour: ");
    end = Append(end, step);
    end = Append(end, ": ");
    Fail(line, Append(end, reason));
}

// The file that the C library looked for: the zone without a leading ':',
// under TZDIR or the zone folder unless it starts with '/'. False where
// the whole would be longer than Linux opens.
bool ZoneFilePath(const char *zone, char *path, std::size_t size)
{
    if (*zone == ':')
        ++zone;
    const char *directory = "";
    if (*zone != '/') {
        directory = std::getenv("TZDIR");
        if (directory == nullptr || *directory == '\0')
            directory = ZoneDirectory;
    }
    const std::size_t directoryLength = std::strlen(directory);
    if (directoryLength + 1 + std::strlen(zone) >= size)
        return false;
    char *end = Append(path, directory);
    if (directoryLength > 0)
        *end++ = '/';
    *Append(end, zone) = '\0';
    return true;
}

// Why the zone file at path gives no zone, as the program finds it when it
// opens the file and reads its first bytes: the error it gets, or what it
// read. ENOENT is left to the caller, in missing.
const char *WhyNoZone(const char *path, bool &missing)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // With no descriptor left, whether the file is there at all is
        // asked without one.
        const int error = errno;
        missing = error == ENOENT || (access(path, F_OK) != 0 && errno == ENOENT);
        return std::strerror(error);
    }
    char magic[4];
    ssize_t got = 0;
    do
        got = read(fd, magic, sizeof magic);
    while (got < 0 && errno == EINTR);
    const int readError = got < 0 ? errno : 0;
    close(fd);
    missing = false;
    if (readError != 0)
        return std::strerror(readError);
    if (got == sizeof magic && std::memcmp(magic, "TZif", sizeof magic) == 0)
        return "a zone file that the C library could not use";
    return "not a zone file";
}

// The zone named was not applied: says which and why, and ends the run;
// except for an unset TZ where the system has no /etc/localtime at all,
// for which universal time is right.
void FailZone(const char *tz)
{
    char path[PATH_MAX];
    const char *reason = std::strerror(ENAMETOOLONG);
    if (ZoneFilePath(tz != nullptr ? tz : SystemZone, path, sizeof path)) {
        bool missing = false;
        reason = WhyNoZone(path, missing);
        if (missing && tz == nullptr)
            return;
        if (missing)
            reason = "no such zone, nor a rule that the C library could apply";
    }
    char line[LongestShownZone + 256]; // the rest, reason and all, is far shorter
    char *end = Append(line, "quillhour: cannot use the time zone ");
    end = tz != nullptr ? AppendZoneName(end, tz) : Append(end, SystemZone);
    end = Append(end, ": ");
    Fail(line, Append(end, reason));
}

// A conversion by a rule applied what TZ names where TZ asks for universal
// time itself, or where the rule that the C library read has its names: a
// rule it could not read, or not store, leaves one of them empty. An unset
// TZ is converted by a rule only where /etc/localtime was not read.
bool RuleApplied(const char *tz, const char *standardName, const char *daylightName)
{
    if (tz == nullptr)
        return false;
    if (*tz == ':')
        ++tz;
    return *tz == '\0' || (*standardName != '\0' && *daylightName != '\0');
}

// A conversion by a zone file whose closing rule could not be read or
// stored: standard time at offset 0 under an empty name, with no daylight
// saving. A zone's own nameless types give that only in a zone of
// universal time that has no name at all and never changes to daylight
// saving; an empty daylight-saving name, or an empty standard-time name
// in a zone with daylight saving, is the zone's own.
bool ClosingRuleFailed(const std::tm &local)
{
    return local.tm_zone[0] == '\0' && local.tm_gmtoff == 0 && local.tm_isdst == 0 && daylight == 0;
}

} // namespace

// A mark put into tzname before the conversion tells whether a zone file
// converted (it rewrites tzname) or a rule (it leaves it, and tzset wrote
// the rule's names there).
TimeOfDay LocalTimeAt(std::time_t when)
{
    tzset();
    const char *const standardName = tzname[0];
    const char *const daylightName = tzname[1];
    static char mark[] = "";
    tzname[0] = mark;
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        FailClock("cannot convert the time to local time", "the year is out of range");
    const bool byZoneFile = tzname[0] != mark;
    const char *tz = std::getenv("TZ");
    if (byZoneFile ? ClosingRuleFailed(local) : !RuleApplied(tz, standardName, daylightName))
        FailZone(tz);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min)};
}

// The precise real-time clock: time() reads a coarse one that trails it by
// up to a scheduler tick, and a run started as a minute turns would show
// the minute before.
TimeOfDay ReadLocalTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        FailClock("cannot read the clock", std::strerror(errno));
    return LocalTimeAt(now.tv_sec);
}

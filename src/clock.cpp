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
//   a whole POSIX rule with dates (rule.cpp),       its sheet, as the
//     unless a zone file has its name                 program applies it
//   a whole POSIX rule without dates that the C     its sheet
//     library applied, with posixrules or its
//     built-in dates
//   a zone file that the C library read, whatever   its sheet
//     its abbreviations (empty ones included)
//   anything else: no zone of that name (a typo,    no sheet, status 1
//     no zones installed, a name too long, a loop,
//     a folder), a file that is no zone, a zone
//     file that could not be opened or read, a
//     closing rule that could not be stored, a
//     text that is no whole rule, a rule whose
//     zone the C library did not apply; a period
//     of universal time without a name in any zone
//     that has no daylight saving; or an
//     /etc/localtime (TZ unset) that is there but
//     unusable
//
// The answer comes from what the C library did, never from errno, which it
// leaves set after failures that it recovered from. glibc does this in
// 2.36, 2.41 and 2.43, as Debian builds them (bookworm, trixie, unstable):
// - time/tzset.c, tzset_internal: an empty TZ means the zone file
//   "Universal", a leading ':' is dropped, TZ unset means /etc/localtime.
//   It reads the file first (time/tzfile.c, __tzfile_read: a relative name
//   under TZDIR, or /usr/share/zoneinfo where TZDIR is unset or empty).
//   Where it reads none, it takes universal time for an unset TZ and for
//   ":", and otherwise reads TZ as a POSIX rule (__tzset_parse_tz).
// - __tzset_parse_tz reads as much of the text as it can and applies what
//   it read: a byte after a whole rule is ignored, a date out of range
//   leaves a rule half set (and a month out of range reads outside its
//   table, where the static libc.a of 2.41 and 2.43 keeps another object).
//   So the program reads TZ itself, strictly, and takes a rule's
//   conversion only where TZ is a whole rule and the zone applied (tm_zone
//   and tm_gmtoff) is one of its zones. A rule with daylight saving and no
//   dates is applied through the zone file posixrules, with the rule's
//   names and offsets; past that file's table, by the file's own closing
//   rule, names and all, which the check refuses.
// - time/tzset.c, __tz_compute: a rule's changes are those of the current
//   year of universal time alone, so a change that falls into another year,
//   or a pair whose order differs from one year to the next, is missed, and
//   the time is an hour off. The program applies a whole rule with dates
//   itself (rule.cpp) and trusts glibc with the rest: zone files,
//   /etc/localtime, universal time, and rules without dates.
// - time/tzfile.c, __tzfile_compute: a conversion by a zone file writes
//   tzname afresh; one by a rule (__tz_compute in time/tzset.c) leaves it
//   as tzset left it and takes tm_zone from it. For times after the file's
//   last change it parses the file's closing rule; where that fails, the
//   time is standard time at offset 0 under an empty name, and daylight is
//   0 (update_vars). A conversion by the file's own table sets daylight to
//   1 where the zone ever changes to daylight saving (__tzfile_read, with
//   the fix of glibc bug 29951, which bookworm's 2.36 carries), so an empty
//   abbreviation there is told apart. A period of universal time without a
//   name in a zone that never changes to daylight saving looks the same,
//   and gives no sheet, in whole zones of universal time and elsewhere. An
//   unpatched 2.36 sets daylight only where the last standard and daylight
//   offsets differ, and refuses more such periods.
// If glibc changes any of this, these tests fail: RuleTable.* and
// ZoneCorpus.AgreesWithDate (rules against date), ZoneRule.EveryKindOfValue
// and ZoneRule.EveryFormOfAFileName (a file or a rule, the mark, empty
// abbreviations), ZoneFile.AClosingRuleThatCannotBeStoredGivesNoSheet and
// the rows of Test/BadRule (a closing rule that fails).
// The reason on the line is the program's own: it opens and reads the
// file that the C library looked for and says what it got, or says where
// the text stops being a rule.
// SPDX-License-Identifier: MIT
#include "platform.h"
#include "rule.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#ifndef __GLIBC__
#error                                                                                             \
    "quillhour relies on how glibc reads TZ and converts by a rule or a zone file; no other C library is proved"
#endif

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

// A line quotes at most three texts (TZ, and where it stops being a rule);
// the rest of it, reason and all, is far shorter.
constexpr std::size_t LineBytes = 3 * LongestShownZone + 256;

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

// The first size bytes of TZ's value, which end between characters, in
// quotes, readable and on one line whatever they hold; a long one as its
// head and its tail, each in quotes, with "..." between them.
char *AppendZoneName(char *at, const char *zone, std::size_t size)
{
    const auto *text = reinterpret_cast<const unsigned char *>(zone);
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

char *AppendZoneName(char *at, const char *zone)
{
    return AppendZoneName(at, zone, std::strlen(zone));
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

// The reason for a file that is a zone file all the same.
constexpr char UnusableZoneFile[] = "a zone file that the C library could not use";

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
        return UnusableZoneFile;
    return "not a zone file";
}

// Where a rule text stops being one: what follows, and what came before.
char *AppendRuleStop(char *at, const char *tz, const char *stop)
{
    at = Append(at, "not a POSIX rule: ");
    at = *stop == '\0' ? Append(at, "nothing") : AppendZoneName(at, stop);
    return AppendZoneName(Append(at, " after "), tz, static_cast<std::size_t>(stop - tz));
}

// The zone named was not applied: says which and why, and ends the run;
// except for an unset TZ where the system has no /etc/localtime at all,
// for which universal time is right. Where no file of that name is there
// and the text began as a rule, the reason is where it stops being one.
void FailZone(const char *tz, const RuleReading *rule = nullptr)
{
    char path[PATH_MAX];
    const char *reason = std::strerror(ENAMETOOLONG);
    bool missing = false;
    if (ZoneFilePath(tz != nullptr ? tz : SystemZone, path, sizeof path)) {
        reason = WhyNoZone(path, missing);
        if (missing && tz == nullptr)
            return;
        if (missing)
            reason = "no such zone, nor a rule that the C library could apply";
    }
    char line[LineBytes];
    char *end = Append(line, "quillhour: cannot use the time zone ");
    end = tz != nullptr ? AppendZoneName(end, tz) : Append(end, SystemZone);
    end = Append(end, ": ");
    if (missing && rule != nullptr && rule->Started && rule->Stop != nullptr)
        Fail(line, AppendRuleStop(end, tz, rule->Stop));
    Fail(line, Append(end, reason));
}

// The rule was read whole, but the zone that converted is none of its
// zones: the C library applied another rule, such as the closing rule of
// posixrules for a rule without dates, past the file's last change.
[[noreturn]] void FailRuleZone(const char *tz, const std::tm &local)
{
    char line[LineBytes];
    char *end = Append(line, "quillhour: cannot use the time zone ");
    end = Append(AppendZoneName(end, tz), ": the C library applied ");
    end = Append(AppendZoneName(end, local.tm_zone != nullptr ? local.tm_zone : ""), " at UTC");
    const long offset = local.tm_gmtoff;
    const long seconds = offset < 0 ? -offset : offset;
    char digits[] = "+hh:mm:ss";
    digits[0] = offset < 0 ? '-' : '+';
    for (const auto &[at, value] : {std::pair{1, seconds / 3600 % 100},
                                    std::pair{4, seconds / 60 % 60}, std::pair{7, seconds % 60}}) {
        digits[at] = static_cast<char>('0' + value / 10);
        digits[at + 1] = static_cast<char>('0' + value % 10);
    }
    digits[seconds % 60 == 0 ? 6 : 9] = '\0';
    end = Append(end, digits);
    Fail(line, Append(end, ", which is none of the rule's zones"));
}

// Whether TZ names a zone file, which the C library read rather than the
// rule that the text also is: one is there, with a zone file's magic.
bool NamesZoneFile(const char *tz)
{
    char path[PATH_MAX];
    bool missing = false;
    return ZoneFilePath(tz, path, sizeof path) && WhyNoZone(path, missing) == UnusableZoneFile;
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

// The time of day at when, offset seconds east of universal time. Like
// the C library, the program converts no time whose year a struct tm
// cannot hold.
TimeOfDay TimeOfDayAt(std::time_t when, long offset)
{
    constexpr std::int64_t SecondsPerDay = 86400;
    constexpr std::int64_t Earliest = DaysBeforeYear(INT_MIN + 1900LL) * SecondsPerDay;
    constexpr std::int64_t Latest = DaysBeforeYear(INT_MAX + 1901LL) * SecondsPerDay - 1;
    std::int64_t local = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(when), offset, &local) ||
        local < Earliest || local > Latest)
        FailClock("cannot convert the time to local time", "the year is out of range");
    const std::int64_t second = (local % SecondsPerDay + SecondsPerDay) % SecondsPerDay;
    return {static_cast<std::uint16_t>(second / 3600),
            static_cast<std::uint16_t>(second / 60 % 60)};
}

} // namespace

// A whole POSIX rule with dates is applied here (rule.cpp): glibc takes a
// rule's changes from the current year of universal time alone, and gets
// the time wrong where they cross into another year. Everything else is
// the C library's to apply: zone files, /etc/localtime, universal time,
// rules without dates. There a mark put into tzname before the conversion
// tells whether a zone file converted (it rewrites tzname) or a rule (it
// leaves it, and tzset wrote the rule's names there). A rule's conversion
// takes tm_zone from tzname, so the mark is put back, in both, before
// anything looks at them.
TimeOfDay LocalTimeAt(std::time_t when)
{
    // TZ unset is the system's zone file, and TZ empty or ":" universal
    // time, which the C library applies with or without a file. A leading
    // ':' before a rule is dropped, as the C library drops it.
    const char *tz = std::getenv("TZ");
    const char *text = tz != nullptr && *tz == ':' ? tz + 1 : tz;
    const bool named = text != nullptr && *text != '\0';
    const RuleReading rule = named ? ReadRule(text) : RuleReading{};
    // A text that names a zone file is that file, as the C library reads
    // it, even where it is a rule too.
    if (named && rule.Stop == nullptr && rule.Dated && !NamesZoneFile(tz))
        return TimeOfDayAt(when, RuleOffsetAt(rule, when));

    tzset();
    char *const standardName = tzname[0];
    static char mark[] = "";
    tzname[0] = mark;
    std::tm local{};
    const bool converted = localtime_r(&when, &local) != nullptr;
    const bool byZoneFile = tzname[0] != mark;
    if (!byZoneFile)
        tzname[0] = standardName;
    if (local.tm_zone == mark)
        local.tm_zone = standardName;
    if (!converted)
        FailClock("cannot convert the time to local time", "the year is out of range");
    if (byZoneFile && ClosingRuleFailed(local))
        FailZone(tz);
    if (!named) {
        if (!byZoneFile && tz == nullptr)
            FailZone(tz);
        return {static_cast<std::uint16_t>(local.tm_hour),
                static_cast<std::uint16_t>(local.tm_min)};
    }
    // A zone file converts where TZ names one, and also where it is a rule
    // with daylight saving and no dates, or only begins as one: glibc
    // takes the dates from the zone file posixrules then. A file is
    // looked for only where the text begins as a rule.
    if (rule.Stop != nullptr) {
        if (!byZoneFile || (rule.Started && !NamesZoneFile(tz)))
            FailZone(tz, &rule);
    } else if (!RuleNamesZone(rule, local.tm_zone, local.tm_gmtoff) &&
               !(byZoneFile && NamesZoneFile(tz))) {
        FailRuleZone(tz, local);
    }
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

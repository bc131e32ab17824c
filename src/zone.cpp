// Judging the zone that the C library applied: by what it converted in,
// and, where that is not the zone named, by the program's own look at the
// file that the C library looked for, or at where the text stops being a
// rule. How glibc reads TZ, and what the program trusts it with:
// CONTRIBUTING.md, "How glibc applies TZ".
// SPDX-License-Identifier: MIT
#include "zone.h"

#include "end.h"
#include "quote.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Where the C library looks for zones, as Debian, Fedora and Arch build it.
constexpr char SystemZone[] = "/etc/localtime";
constexpr char ZoneDirectory[] = "/usr/share/zoneinfo";

// A message quotes at most three texts (TZ, and where it stops being a
// rule); the rest of it is far shorter.
static_assert(3 * LongestQuoted + 256 <= MessageBytes);

// What the program finds where the C library looks for a zone's file, as
// it opens the file and reads its first bytes.
enum ZoneFileKind { NoFile, FileError, NotZoneFile, ZoneFile };
struct ZoneFileFound {
    ZoneFileKind Kind;
    int Error; // errno's number, for FileError
};

// The file that the C library looks for: the zone without a leading ':',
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

ZoneFileFound FindZoneFile(const char *zone)
{
    char path[PATH_MAX];
    if (!ZoneFilePath(zone, path, sizeof path))
        return {FileError, ENAMETOOLONG};
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // With no descriptor left, whether the file is there at all is
        // asked without one.
        const int error = errno;
        if (error == ENOENT || (access(path, F_OK) != 0 && errno == ENOENT))
            return {NoFile, ENOENT};
        return {FileError, error};
    }
    char magic[4];
    ssize_t got = 0;
    do
        got = read(fd, magic, sizeof magic);
    while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    close(fd);
    if (got < 0)
        return {FileError, error};
    if (got == sizeof magic && std::memcmp(magic, "TZif", sizeof magic) == 0)
        return {ZoneFile, 0};
    return {NotZoneFile, 0};
}

// Why a zone was not applied, from what is where its file would be.
const char *ReasonFor(ZoneFileFound found)
{
    switch (found.Kind) {
    case NoFile:
        return "no such zone, nor a rule that the C library could apply";
    case FileError:
        return std::strerror(found.Error);
    case NotZoneFile:
        return "not a zone file";
    case ZoneFile:
        break;
    }
    return "a zone file that the C library could not use";
}

// The zone named was not applied: says which and why, and ends the run;
// except for an unset TZ where the system has no /etc/localtime at all,
// for which universal time is right. Where no file of that name is there
// and the text began as a rule, the reason is where it stops being one.
void FailZone(const char *tz, const RuleReading *rule = nullptr)
{
    const ZoneFileFound found = FindZoneFile(tz != nullptr ? tz : SystemZone);
    if (found.Kind == NoFile && tz == nullptr)
        return;
    char message[MessageBytes];
    char *end = Append(message, "cannot use the time zone ");
    end = tz != nullptr ? AppendQuoted(end, tz) : Append(end, SystemZone);
    end = Append(end, ": ");
    if (found.Kind == NoFile && rule != nullptr && rule->Started && rule->Stop != nullptr) {
        const char *stop = rule->Stop;
        end = Append(end, "not a POSIX rule: ");
        end = *stop == '\0' ? Append(end, "nothing") : AppendQuoted(end, stop);
        end = Append(end, " after ");
        Fail(message, AppendQuoted(end, tz, static_cast<std::size_t>(stop - tz)));
    }
    Fail(message, Append(end, ReasonFor(found)));
}

// The rule was read whole, but the zone that converted is none of its
// zones: the C library applied another rule, such as the closing rule of
// posixrules for a rule without dates, past the file's last change.
[[noreturn]] void FailRuleZone(const char *tz, const std::tm &local)
{
    char message[MessageBytes];
    char *end = Append(message, "cannot use the time zone ");
    end = Append(AppendQuoted(end, tz), ": the C library applied ");
    end = Append(AppendQuoted(end, local.tm_zone != nullptr ? local.tm_zone : ""), " at UTC");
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
    Fail(message, Append(end, ", which is none of the rule's zones"));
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

bool NamesZoneFile(const char *tz)
{
    return FindZoneFile(tz).Kind == ZoneFile;
}

void CheckZoneApplied(const char *tz, const RuleReading &rule, const std::tm &local,
                      bool byZoneFile)
{
    if (byZoneFile && ClosingRuleFailed(local))
        FailZone(tz);
    // TZ unset is the system's zone file, and TZ empty or ":" universal
    // time, which the C library applies with or without a file.
    const char *text = tz != nullptr && *tz == ':' ? tz + 1 : tz;
    if (text == nullptr || *text == '\0') {
        if (!byZoneFile && tz == nullptr)
            FailZone(tz);
        return;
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
}

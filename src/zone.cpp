// The zone that TZ names, read once, in the order that the manual page
// gives: the system's file, universal time, a zone file, or a POSIX rule;
// and where none of these is there, the line that says why.
// SPDX-License-Identifier: MIT
#include "zone.h"

#include "notime.h"
#include "quote.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Where the system keeps its zone and its zone files.
constexpr char SystemZone[] = "/etc/localtime";
constexpr char ZoneDirectory[] = "/usr/share/zoneinfo";

// A message quotes at most three texts (TZ and where it stops being a
// rule, or TZ and a footer); the rest of it is far shorter.
static_assert(3 * LongestQuoted + 256 <= MessageBytes);

// The folder that a zone's name is looked for in: TZDIR where it is set
// and not empty, else the system's.
const char *ZoneFolder()
{
    const char *folder = getenv("TZDIR");
    return folder != nullptr && *folder != '\0' ? folder : ZoneDirectory;
}

// The file that zone names: the zone itself where it starts with '/',
// else under the zone folder. False where the whole would be longer than
// Linux opens. Outside: whether the file may lie outside the zone folder,
// as a path may, and a name with a ".." among its parts.
bool ZoneFilePath(const char *zone, char *path, size_t size, bool &outside)
{
    const char *directory = *zone == '/' ? "" : ZoneFolder();
    const size_t directoryLength = strlen(directory);
    // The folder and the '/' after it, where there is one, the zone, and
    // its NUL.
    const size_t slash = directoryLength > 0 ? 1 : 0;
    if (directoryLength + slash + strlen(zone) >= size)
        return false;
    char *end = Append(path, directory);
    if (directoryLength > 0)
        *end++ = '/';
    outside = *zone == '/';
    for (const char *at = zone; *at != '\0'; ++at) {
        if (*at == '.' && at[1] == '.' && (at == zone || at[-1] == '/') &&
            (at[2] == '/' || at[2] == '\0'))
            outside = true;
        *end++ = *at;
    }
    *end = '\0';
    return true;
}

// Whether name is one that the tz database gives universal time for ever:
// Etc/UTC and Etc/GMT and their links, each with "Etc/" or without it. A
// system without zone files still knows what these mean.
bool NamesUniversalTime(const char *name)
{
    static constexpr const char *Names[] = {"UTC",  "UCT",   "Universal", "Zulu",     "GMT",
                                            "GMT0", "GMT+0", "GMT-0",     "Greenwich"};
    const char *const bare = strncmp(name, "Etc/", 4) == 0 ? name + 4 : name;
    for (const char *each : Names)
        if (strcmp(bare, each) == 0)
            return true;
    return false;
}

// The zone folder holds zone files; a name that may lie outside it may
// name anything, and is looked at before it is opened.
ZoneFileRead FindZoneFile(const char *zone)
{
    char path[PATH_MAX];
    bool outside = false;
    if (!ZoneFilePath(zone, path, sizeof path, outside))
        return {FileError, ENAMETOOLONG, nullptr, {}};
    return ReadZoneFile(path, outside);
}

// The start of the line of a zone that cannot be used: which zone.
char *ZoneLineStart(char *message, const char *tz)
{
    char *end = Append(message, "cannot use the time zone ");
    end = tz != nullptr ? AppendQuoted(end, tz) : Append(end, SystemZone);
    return Append(end, ": ");
}

// The zone named cannot be used: says which and why, and ends the run.
// Where no file of that name is there and the text began as a rule, the
// reason is where it stops being one; else, for a path, that there is no
// such file, and for a name, where the file was looked for.
[[noreturn]] void FailZone(const char *tz, bool path, const ZoneFileRead &found,
                           const RuleReading &rule)
{
    char message[MessageBytes];
    char *end = ZoneLineStart(message, tz);
    switch (found.Kind) {
    case NoFile:
        if (rule.Started && rule.Stop != nullptr) {
            end = Append(end, "not a POSIX rule: ");
            end = *rule.Stop == '\0' ? Append(end, "nothing") : AppendQuoted(end, rule.Stop);
            end = Append(end, " after ");
            end = AppendQuoted(end, tz, static_cast<size_t>(rule.Stop - tz));
        } else if (path) {
            end = Append(end, "no such file");
        } else {
            // Where it was looked for, so that the user can tell a name
            // that is wrong from zone files that are missing.
            const char *const folder = ZoneFolder();
            end = Append(end, "no such zone in ");
            end = folder == ZoneDirectory ? Append(end, folder)
                                          : AppendQuoted(Append(end, "TZDIR "), folder);
            end = Append(end, ", nor a POSIX rule");
        }
        break;
    case FileError:
        end = Append(end, strerror(found.Error));
        break;
    case NoRegularFile:
        end = Append(Append(end, found.Damage), ", not a zone file");
        break;
    case NotZoneFile:
        end = Append(end, "not a zone file");
        break;
    case DamagedZoneFile:
        end = Append(Append(end, "a damaged zone file: "), found.Damage);
        break;
    case GoodZoneFile:
        break;
    }
    Fail(message, end);
}

// The zone's file gives no time where its footer, which is no rule, would.
[[noreturn]] void FailFooter(const char *tz, const ZoneFooter &footer)
{
    char message[MessageBytes];
    char *end = ZoneLineStart(message, tz);
    end = Append(end, "a damaged zone file: a footer that is no POSIX rule ");
    Fail(message, AppendQuoted(end, footer.Text, footer.Length));
}

} // namespace

Zone ReadZone()
{
    const char *const tz = getenv("TZ");
    Zone zone{};
    zone.Tz = tz;
    if (tz == nullptr) {
        // Where the system names no zone, universal time is right.
        const ZoneFileRead found = ReadZoneFile(SystemZone, false);
        if (found.Kind == NoFile)
            return zone;
        if (found.Kind != GoodZoneFile)
            FailZone(tz, true, found, RuleReading{});
        zone.Kind = ZoneByFile;
        zone.File = found.File;
        return zone;
    }
    const char *const text = *tz == ':' ? tz + 1 : tz;
    if (*text == '\0')
        return zone;
    // A zone file comes first, even where its name is a rule too; a
    // damaged one is not passed over for the rule.
    const ZoneFileRead found = FindZoneFile(text);
    if (found.Kind == GoodZoneFile) {
        zone.Kind = ZoneByFile;
        zone.File = found.File;
        return zone;
    }
    if (found.Kind == NoFile && NamesUniversalTime(text))
        return zone;
    const RuleReading rule = ReadRule(text);
    if (found.Kind == DamagedZoneFile || rule.Stop != nullptr)
        FailZone(tz, *text == '/', found, rule);
    zone.Kind = ZoneByRule;
    zone.Rule = rule;
    return zone;
}

int64_t ZoneOffsetAt(const Zone &zone, int64_t when)
{
    switch (zone.Kind) {
    case ZoneByRule:
        return RuleTimeAt(zone.Rule, when).Offset;
    case ZoneByFile: {
        int64_t offset = 0;
        if (!ZoneFileOffsetAt(zone.File, when, offset))
            FailFooter(zone.Tz, zone.File.Footer);
        return offset;
    }
    case UniversalTime:
        break;
    }
    return 0;
}

// Reading a zone file: TZif versions 1 to 4, as RFC 9636 defines them and
// the IANA tz code (localtime.c) reads them, through one cursor that cannot
// run past the bytes that are there. Every count is checked against the
// format's limits and the file's size before it is used, and every index,
// flag and leap second before the file is taken.
// SPDX-License-Identifier: MIT
#include "zonefile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tz code's limits, which its reader refuses to go past.
constexpr uint32_t MostTimes = 2000;
constexpr uint32_t MostTypes = 256;
constexpr uint32_t MostChars = 256;
constexpr uint32_t MostLeaps = 50;
constexpr size_t HeaderBytes = 44;
constexpr size_t TypeBytes = 6;

// Both data blocks at their largest come to under 34 KB; the rest is room
// for the footer. A file that fills it is no zone file of any use.
unsigned char Buffer[64 * 1024];

// The bytes not yet read.
struct Cursor {
    unsigned char *At;
    unsigned char *End;
};

// The next size bytes, moved past; null, with nothing moved, where fewer
// are left.
unsigned char *Take(Cursor &cursor, size_t size)
{
    if (static_cast<size_t>(cursor.End - cursor.At) < size)
        return nullptr;
    unsigned char *const taken = cursor.At;
    cursor.At += size;
    return taken;
}

uint32_t Unsigned32(const unsigned char *at)
{
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

int64_t Signed(const unsigned char *at, int bytes)
{
    if (bytes == 4)
        return static_cast<int32_t>(Unsigned32(at));
    return static_cast<int64_t>(uint64_t{Unsigned32(at)} << 32 | Unsigned32(at + 4));
}

// The counts of a header, in the order the file gives them.
struct Counts {
    uint32_t UtIndicators;
    uint32_t StdIndicators;
    uint32_t Leaps;
    uint32_t Times;
    uint32_t Types;
    uint32_t Chars;
};

// The counts at header, or the limit of the format that one goes past.
const char *ReadCounts(const unsigned char *header, Counts &counts)
{
    counts = {Unsigned32(header + 20), Unsigned32(header + 24), Unsigned32(header + 28),
              Unsigned32(header + 32), Unsigned32(header + 36), Unsigned32(header + 40)};
    if (counts.Times > MostTimes)
        return "more transitions than 2000";
    if (counts.Types > MostTypes)
        return "more local time types than 256";
    if (counts.Chars > MostChars)
        return "more bytes of abbreviations than 256";
    if (counts.Leaps > MostLeaps)
        return "more leap seconds than 50";
    if (counts.UtIndicators > MostTypes || counts.StdIndicators > MostTypes)
        return "more indicators than 256";
    return nullptr;
}

// Leap seconds from 1970 on, in order, each correction one second from
// the one before it, or the same (an expiry, in version 4); the first may
// be any. Null where they are so, else what is wrong.
const char *CheckLeaps(const ZoneFile &file)
{
    const size_t size = static_cast<size_t>(file.TimeBytes);
    int64_t previousAt = -1;
    int64_t previousCorrection = 0;
    for (uint32_t i = 0; i < file.LeapCount; ++i) {
        const unsigned char *leap = file.Leaps + i * (size + 4);
        const int64_t at = Signed(leap, file.TimeBytes);
        const int64_t correction = Signed(leap + size, 4);
        if (at <= previousAt)
            return "leap seconds out of order, or before 1970";
        if (i > 0 && (correction > previousCorrection + 1 || correction < previousCorrection - 1))
            return "a leap-second correction that steps by more than one second";
        previousAt = at;
        previousCorrection = correction;
    }
    return nullptr;
}

int64_t TimeAt(const ZoneFile &file, uint32_t i)
{
    return Signed(file.Times + i * static_cast<size_t>(file.TimeBytes), file.TimeBytes);
}

// Lays out in file the data block at cursor, of these counts and times of
// timeBytes each, with indicators at the indicators it ends with. False
// where the file ends within it.
bool TakeBlock(Cursor &cursor, const Counts &counts, int timeBytes, ZoneFile &file,
               const unsigned char *&indicators)
{
    const size_t size = static_cast<size_t>(timeBytes);
    file.TimeBytes = timeBytes;
    file.TimeCount = counts.Times;
    file.TypeCount = counts.Types;
    file.LeapCount = counts.Leaps;
    file.Times = Take(cursor, counts.Times * size);
    file.TimeTypes = Take(cursor, counts.Times);
    file.Types = Take(cursor, counts.Types * TypeBytes);
    const unsigned char *const chars = Take(cursor, counts.Chars);
    file.Leaps = Take(cursor, counts.Leaps * (size + 4));
    indicators = Take(cursor, counts.StdIndicators + counts.UtIndicators);
    return file.Times != nullptr && file.TimeTypes != nullptr && file.Types != nullptr &&
           chars != nullptr && file.Leaps != nullptr && indicators != nullptr;
}

// Checks the data block laid out in file, of these counts. Null where it
// is good, else what is wrong.
const char *CheckBlock(const ZoneFile &file, const Counts &counts, const unsigned char *indicators)
{
    if ((counts.StdIndicators != 0 && counts.StdIndicators != counts.Types) ||
        (counts.UtIndicators != 0 && counts.UtIndicators != counts.Types))
        return "a count of indicators that is neither 0 nor that of the local time types";
    if (counts.Types == 0)
        return "no local time types";
    // Equal instants are allowed: the later transition stands.
    for (uint32_t i = 1; i < counts.Times; ++i)
        if (TimeAt(file, i) < TimeAt(file, i - 1))
            return "transitions out of order";
    for (uint32_t i = 0; i < counts.Times; ++i)
        if (file.TimeTypes[i] >= counts.Types)
            return "a transition to a local time type that is not there";
    for (uint32_t i = 0; i < counts.Types; ++i) {
        const unsigned char *type = file.Types + i * TypeBytes;
        if (Unsigned32(type) == 0x80000000U)
            return "a local time type at an offset of -2^31 seconds";
        if (type[4] > 1)
            return "a daylight-saving flag other than 0 or 1";
        if (type[5] >= counts.Chars)
            return "an abbreviation past the end of the abbreviations";
    }
    if (const char *damage = CheckLeaps(file))
        return damage;
    for (uint32_t i = 0; i < counts.StdIndicators + counts.UtIndicators; ++i)
        if (indicators[i] > 1)
            return "an indicator other than 0 or 1";
    return nullptr;
}

// The footer of a file of version 2 or later: a newline, a POSIX rule or
// nothing, and a newline that ends the file. Null where it is so, else
// what is wrong.
const char *ReadFooter(Cursor &cursor, ZoneFooter &footer)
{
    if (cursor.At == cursor.End)
        return "cut short before its footer";
    if (*cursor.At != '\n' || cursor.End - cursor.At < 2 || cursor.End[-1] != '\n')
        return "a footer without its newlines";
    footer.Text = reinterpret_cast<const char *>(cursor.At + 1);
    footer.Length = static_cast<size_t>(cursor.End - cursor.At) - 2;
    if (footer.Length == 0)
        return nullptr; // no rule: the last transition's type holds
    // The rule ends where the file does, as a text in TZ ends.
    cursor.End[-1] = '\0';
    footer.Rule = ReadRule(footer.Text);
    footer.Kind = footer.Rule.Stop == nullptr ? FooterRule : FooterNoRule;
    return nullptr;
}

// The file's parts laid out in file, from its first header on, which has
// the magic already. A file of version 2 or later starts with a block of
// 32-bit times for older readers: it is walked as any block is, and
// passed over for the block of 64-bit times and the footer after it. Null
// where it is good, else what is wrong.
const char *ReadParts(Cursor &cursor, ZoneFile &file)
{
    const unsigned char *header = Take(cursor, HeaderBytes);
    if (header == nullptr)
        return "cut short in its header";
    const unsigned char version = header[4];
    if (version != 0 && (version < '2' || version > '4'))
        return "a version other than 1 to 4";
    for (int timeBytes = 4;; timeBytes = 8) {
        Counts counts{};
        if (const char *damage = ReadCounts(header, counts))
            return damage;
        const bool passedOver = timeBytes == 4 && version != 0;
        const unsigned char *indicators = nullptr;
        if (!TakeBlock(cursor, counts, timeBytes, file, indicators))
            return passedOver ? "cut short in its version-1 data" : "cut short in its data";
        if (!passedOver) {
            if (const char *damage = CheckBlock(file, counts, indicators))
                return damage;
            // What follows a version-1 block is for readers of later versions.
            return version == 0 ? nullptr : ReadFooter(cursor, file.Footer);
        }
        if ((header = Take(cursor, HeaderBytes)) == nullptr)
            return "cut short in its second header";
    }
}

// The leap seconds counted up to when, an instant of the file's own count.
int64_t LeapCorrection(const ZoneFile &file, int64_t when)
{
    const size_t size = static_cast<size_t>(file.TimeBytes) + 4;
    for (uint32_t i = file.LeapCount; i > 0; --i) {
        const unsigned char *leap = file.Leaps + (i - 1) * size;
        if (Signed(leap, file.TimeBytes) <= when)
            return Signed(leap + file.TimeBytes, 4);
    }
    return 0;
}

// The transitions that a footer's rule comes after, as a count. Of
// transitions at one instant the last stands; then, as the tz code does,
// those at the end to the type already in force give way to the rule's.
uint32_t TransitionsBeforeRule(const ZoneFile &file)
{
    uint32_t count = file.TimeCount;
    while (count > 1) {
        // The first of those at the instant of the last that stands.
        uint32_t first = count - 1;
        while (first > 0 && TimeAt(file, first - 1) == TimeAt(file, count - 1))
            --first;
        if (first == 0 || file.TimeTypes[first - 1] != file.TimeTypes[count - 1])
            break;
        count = first;
    }
    return count;
}

// The offset of the type of the last transition at or before when, the
// later of two at the same instant, or of the first type before them all.
int64_t TypeOffsetAt(const ZoneFile &file, int64_t when)
{
    uint32_t type = 0;
    if (file.TimeCount > 0 && when >= TimeAt(file, 0)) {
        uint32_t low = 1;
        uint32_t high = file.TimeCount;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (when < TimeAt(file, middle))
                high = middle;
            else
                low = middle + 1;
        }
        type = file.TimeTypes[low - 1];
    }
    return static_cast<int32_t>(Unsigned32(file.Types + type * TypeBytes));
}

} // namespace

ZoneFileRead ReadZoneData(unsigned char *data, size_t size)
{
    ZoneFileRead found{GoodZoneFile, 0, nullptr, {}};
    if (size < 4 || memcmp(data, "TZif", 4) != 0) {
        found.Kind = NotZoneFile;
        return found;
    }
    Cursor cursor{data, data + size};
    if ((found.Damage = ReadParts(cursor, found.File)) != nullptr)
        found.Kind = DamagedZoneFile;
    return found;
}

namespace {

// What a file of this mode is, where it is no regular file; else null.
const char *NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

} // namespace

// One open, one read, one close. A zone file is a regular file, whose
// read gives all that is asked for up to its end: a read that gives less
// has reached the end, and a file that fills the buffer is too large.
// Whatever the file turns out to be, opening it neither waits for a
// writer nor makes it the controlling terminal, and a read does not wait.
// With no descriptor left, whether the file is there at all is asked
// without one.
ZoneFileRead ReadZoneFile(const char *path, bool lookFirst)
{
    if (lookFirst) {
        struct stat status = {};
        if (stat(path, &status) != 0)
            return {errno == ENOENT ? NoFile : FileError, errno, nullptr, {}};
        if (const char *kind = NotRegular(status.st_mode))
            return {NoRegularFile, 0, kind, {}};
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || (access(path, F_OK) != 0 && errno == ENOENT))
            return {NoFile, ENOENT, nullptr, {}};
        return {FileError, error, nullptr, {}};
    }
    size_t size = 0;
    ssize_t got = 0;
    do {
        got = read(fd, Buffer + size, sizeof Buffer - size);
        if (got > 0)
            size += static_cast<size_t>(got);
    } while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    close(fd);
    // A folder opens as any file does; only its read says what it is.
    if (got < 0 && error == EISDIR)
        return {NoRegularFile, 0, NotRegular(S_IFDIR), {}};
    if (got < 0)
        return {FileError, error, nullptr, {}};
    if (size == sizeof Buffer && memcmp(Buffer, "TZif", 4) == 0)
        return {DamagedZoneFile, 0, "larger than a zone file can be", {}};
    return ReadZoneData(Buffer, size);
}

bool ZoneFileOffsetAt(const ZoneFile &file, int64_t when, int64_t &offset)
{
    const uint32_t all = file.TimeCount;
    if (file.Footer.Kind == FooterNoRule && (all == 0 || when > TimeAt(file, all - 1)))
        return false;
    const int64_t leaps = LeapCorrection(file, when);
    // Past the last transition that stands, the footer's rule, from its
    // first change after that transition on; as in the tz code, no change
    // of the rule before the file's very last transition counts, even
    // where that transition changes nothing. The rule counts no leap
    // seconds; its change is put on the file's count as the tz code puts
    // it. No time so near the ends of the 64-bit range can be shown.
    int64_t posix = 0;
    if (file.Footer.Kind == FooterRule && !__builtin_sub_overflow(when, leaps, &posix)) {
        const RuleTime rule = RuleTimeAt(file.Footer.Rule, posix);
        if (rule.Since != NoChange) {
            const uint32_t count = TransitionsBeforeRule(file);
            int64_t since = 0;
            if (!__builtin_add_overflow(rule.Since, LeapCorrection(file, rule.Since), &since) &&
                (count == 0 ||
                 (rule.Since >= TimeAt(file, all - 1) && since > TimeAt(file, count - 1)))) {
                offset = rule.Offset - leaps;
                return true;
            }
        }
    }
    offset = TypeOffsetAt(file, when) - leaps;
    return true;
}

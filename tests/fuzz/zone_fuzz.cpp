// A libFuzzer target for the zone-file reader and the offset that a zone
// file gives: the first eight bytes of an input are an instant, any at
// all, and the rest is the file, in a buffer of exactly its size. A
// damaged file must say what is wrong with it; a good one must give one of
// its own local time types' offsets, or one of its footer rule's, less
// none or one of its own leap corrections. And a good file is written
// again, by the tests' own writer of zone files, three ways, each of which must give the same
// offsets, or the same lack of one, at the same instants (the instant of the input, and around
// every transition and leap second):
// - with a transition that changes nothing put between two of its own at
//   distinct instants, before its last: the type in force stays, and
//   neither the file's last transition nor the trailing ones that change
//   nothing, after which the footer's rule takes over, move;
// - with a transition to any of its types put just before one of its own,
//   at the same instant: of the two, the later stands, as in the tz code;
// - a file of version 2 or later against a version-1 file of its 64-bit
//   data, where every instant of that data fits in 32 bits: alike up to
//   its last transition, past which the footer may take over, and with no
//   leap correction below zero, which would let the footer's rule reach
//   back before that transition.
// RFC 9636 and the tz code's localtime.c agree on each: the table of
// transitions alone says which type is in force up to the last one, and a
// version-1 reader reads the same data in 32 bits. A relation that moves
// the last transition (a transition that changes nothing added at the end)
// is left out: it changes where the footer's rule takes over.
// AddressSanitizer and UndefinedBehaviorSanitizer watch the rest.
// SPDX-License-Identifier: MIT
#include "byteorder.h"
#include "tzif.h"
#include "zonefile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The footer's text between its newlines; none in a file of version 1.
std::string FooterOf(const ZoneFile &file)
{
    return file.Footer.Text != nullptr ? std::string(file.Footer.Text, file.Footer.Length) : "";
}

// The parts of file, of this version, as tzif.h writes them again: the
// abbreviations as NULs, as many as the types' indexes reach, and the
// footer between its newlines in a file of version 2 or later.
TzifParts PartsOf(const ZoneFile &file, char version)
{
    TzifParts parts{.Version = version, .Types = {}, .Footer = ""};
    const int size = file.TimeBytes;
    for (std::uint32_t i = 0; i < file.TimeCount; ++i) {
        parts.Times.push_back(SignedBigEndian(file.Times + std::size_t{1} * i * size, size));
        parts.TimeTypes.push_back(file.TimeTypes[i]);
    }
    std::size_t chars = 1;
    for (std::uint32_t i = 0; i < file.TypeCount; ++i) {
        const unsigned char *type = file.Types + std::size_t{6} * i;
        parts.Types.push_back({SignedBigEndian(type, 4), type[4], type[5]});
        chars = std::max<std::size_t>(chars, type[5] + 1U);
    }
    parts.Abbreviations.assign(chars, '\0');
    const std::size_t leapBytes = static_cast<std::size_t>(size) + 4;
    for (std::uint32_t i = 0; i < file.LeapCount; ++i) {
        const unsigned char *leap = file.Leaps + leapBytes * i;
        parts.Leaps.emplace_back(SignedBigEndian(leap, size), SignedBigEndian(leap + size, 4));
    }
    if (version != '\0')
        parts.Footer = "\n" + FooterOf(file) + "\n";
    return parts;
}

// The offset at when, or 1 << 40 where the file gives none.
std::int64_t OffsetOrNone(const ZoneFile &file, std::int64_t when)
{
    std::int64_t offset = 0;
    return ZoneFileOffsetAt(file, when, offset) ? offset : std::int64_t{1} << 40;
}

// The instants around the transitions and leap seconds of zone, and when.
std::vector<std::int64_t> InstantsOf(const TzifParts &zone, std::int64_t when)
{
    std::vector<std::int64_t> instants{when};
    const auto around = [&](std::int64_t at) {
        for (const std::int64_t step : {-1, 0, 1}) {
            std::int64_t near = 0;
            if (!__builtin_add_overflow(at, step, &near))
                instants.push_back(near);
        }
    };
    for (const long long at : zone.Times)
        around(at);
    for (const auto &leap : zone.Leaps)
        around(leap.first);
    return instants;
}

// Both files must read, and give the same at each instant.
void ExpectAlike(const ZoneFile &file, std::string bytes, const std::vector<std::int64_t> &instants)
{
    const ZoneFileRead read =
        ReadZoneData(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size());
    if (read.Kind != GoodZoneFile)
        __builtin_trap();
    for (const std::int64_t when : instants)
        if (OffsetOrNone(file, when) != OffsetOrNone(read.File, when))
            __builtin_trap();
}

char VersionOf(const unsigned char *file)
{
    return static_cast<char>(file[4]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::int64_t when = 0;
    if (size < sizeof when)
        return 0;
    std::memcpy(&when, data, sizeof when);
    // The file alone, on the heap, so that a read past its end is seen.
    const std::size_t length = size - sizeof when;
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[length]);
    std::memcpy(bytes.get(), data + sizeof when, length);
    const ZoneFileRead read = ReadZoneData(bytes.get(), length);
    if (read.Kind == DamagedZoneFile && (read.Damage == nullptr || read.Damage[0] == '\0'))
        __builtin_trap();
    if (read.Kind != GoodZoneFile)
        return 0;
    const ZoneFile &file = read.File;
    std::vector<std::int64_t> offsets;
    for (std::uint32_t i = 0; i < file.TypeCount; ++i)
        offsets.push_back(SignedBigEndian(file.Types + std::size_t{6} * i, 4));
    if (file.Footer.Kind == FooterRule)
        for (int i = 0; i < file.Footer.Rule.ZoneCount; ++i)
            offsets.push_back(file.Footer.Rule.Zones[i].Offset);
    std::vector<std::int64_t> corrections{0};
    const std::size_t leapBytes = static_cast<std::size_t>(file.TimeBytes) + 4;
    for (std::uint32_t i = 0; i < file.LeapCount; ++i)
        corrections.push_back(SignedBigEndian(file.Leaps + leapBytes * i + file.TimeBytes, 4));
    std::int64_t offset = 0;
    if (ZoneFileOffsetAt(file, when, offset)) {
        bool found = false;
        for (const std::int64_t given : offsets)
            for (const std::int64_t correction : corrections)
                found = found || offset == given - correction;
        if (!found)
            __builtin_trap();
    }

    const char version = VersionOf(bytes.get());
    const TzifParts zone = PartsOf(file, version);
    const bool noRule = FooterOf(file).empty();
    const std::vector<std::int64_t> instants = InstantsOf(zone, when);
    const std::size_t count = zone.Times.size();
    // The choices of where and what, from the instant's bits.
    const auto pick = [&](std::size_t n, int shift) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(when) >> shift) % n;
    };
    if (count < 2000) {
        // A transition that changes nothing, between two at distinct
        // instants before the last.
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const std::size_t at = (i + pick(count, 0)) % (count - 1) + 1;
            const std::int64_t before = zone.Times[at - 1];
            std::int64_t gap = 0;
            const bool wide = __builtin_sub_overflow(zone.Times[at], before, &gap);
            if (!wide && gap < 2)
                continue;
            TzifParts more = zone;
            more.Times.insert(more.Times.begin() + static_cast<std::ptrdiff_t>(at),
                              wide ? before / 2 + zone.Times[at] / 2 : before + gap / 2);
            more.TimeTypes.insert(more.TimeTypes.begin() + static_cast<std::ptrdiff_t>(at),
                                  zone.TimeTypes[at - 1]);
            ExpectAlike(file, TzifBytes(more), instants);
            break;
        }
        // A transition to any type, just before one of its own.
        if (count > 0) {
            const std::size_t at = pick(count, 16);
            TzifParts more = zone;
            more.Times.insert(more.Times.begin() + static_cast<std::ptrdiff_t>(at), zone.Times[at]);
            more.TimeTypes.insert(more.TimeTypes.begin() + static_cast<std::ptrdiff_t>(at),
                                  static_cast<int>(pick(file.TypeCount, 32)));
            ExpectAlike(file, TzifBytes(more), instants);
        }
    }
    // Version 1 against the 64-bit data, within 32 bits.
    if (version != '\0') {
        const auto fits = [](std::int64_t at) {
            return at >= INT32_MIN && at <= INT32_MAX;
        };
        bool alike = noRule || count > 0;
        for (const std::int64_t at : zone.Times)
            alike = alike && fits(at);
        for (const auto &[at, correction] : zone.Leaps)
            alike = alike && fits(at) && correction >= 0;
        if (alike) {
            std::vector<std::int64_t> within;
            for (const std::int64_t at : instants)
                if (fits(at) && (noRule || at < zone.Times.back()))
                    within.push_back(at);
            TzifParts old = zone;
            old.Version = '\0';
            old.Footer.clear();
            ExpectAlike(file, TzifBytes(old), within);
        }
    }
    return 0;
}

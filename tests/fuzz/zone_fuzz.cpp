// A libFuzzer target for the zone-file reader and the offset that a zone
// file gives: the first eight bytes of an input are an instant, any at
// all, and the rest is the file, in a buffer of exactly its size. A
// damaged file must say what is wrong with it, and a good one must give
// one of its own local time types' offsets, or one of its footer rule's,
// less none or one of its own leap corrections; AddressSanitizer and
// UndefinedBehaviorSanitizer watch the rest.
// SPDX-License-Identifier: MIT
#include "zonefile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::int64_t Signed32(const unsigned char *bytes)
{
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) << 24 |
                                static_cast<std::uint32_t>(bytes[1]) << 16 |
                                static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    return static_cast<std::int32_t>(value);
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
        offsets.push_back(Signed32(file.Types + std::size_t{6} * i));
    if (file.Footer.Kind == FooterRule)
        for (int i = 0; i < file.Footer.Rule.ZoneCount; ++i)
            offsets.push_back(file.Footer.Rule.Zones[i].Offset);
    std::vector<std::int64_t> corrections{0};
    const std::size_t leapBytes = static_cast<std::size_t>(file.TimeBytes) + 4;
    for (std::uint32_t i = 0; i < file.LeapCount; ++i)
        corrections.push_back(Signed32(file.Leaps + leapBytes * i + file.TimeBytes));
    std::int64_t offset = 0;
    if (!ZoneFileOffsetAt(file, when, offset))
        return 0;
    for (const std::int64_t given : offsets)
        for (const std::int64_t correction : corrections)
            if (offset == given - correction)
                return 0;
    __builtin_trap();
}

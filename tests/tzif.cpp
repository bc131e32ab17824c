// The bytes of a zone file from its parts: the header, the counts, the
// data of each block in the order of RFC 9636, and the footer.
// SPDX-License-Identifier: MIT
#include "tzif.h"

#include "byteorder.h"

#include <cstddef>
#include <cstdint>

// Writes the parts out without checking them, so malformed parts give a malformed file. One lambda
// builds a header with its data block for a given width of the instants, and the version decides
// whether it runs once or twice.
std::string TzifBytes(const TzifParts &parts)
{
    const auto block = [&](int width) {
        std::string data = "TZif" + std::string(1, parts.Version) + std::string(15, '\0');
        const std::size_t types = parts.Types.size();
        const std::vector<int> none(types, 0);
        // An indicator list given as empty stays empty and counts 0; only an absent one is filled
        // with zeros.
        const std::vector<int> &standard = parts.Standard.value_or(none);
        const std::vector<int> &universal = parts.Universal.value_or(none);
        // The universal count precedes the standard one, the reverse of their data below.
        // TimeTypes has no count of its own: readers go by that of Times.
        for (const std::size_t field : {universal.size(), standard.size(), parts.Leaps.size(),
                                        parts.Times.size(), types, parts.Abbreviations.size()})
            PutBigEndian(data, field, 4);
        for (const long long time : parts.Times)
            PutBigEndian(data, static_cast<std::uint64_t>(time), width);
        for (const int type : parts.TimeTypes)
            data += static_cast<char>(type);
        for (const TzifParts::Type &type : parts.Types) {
            // The cast wraps a negative offset to two's complement: -18000 ends in the bytes FF FF
            // B9 B0.
            PutBigEndian(data, static_cast<std::uint64_t>(type.Offset), 4);
            data += static_cast<char>(type.Daylight);
            data += static_cast<char>(type.Abbreviation);
        }
        data += parts.Abbreviations;
        for (const auto &[at, correction] : parts.Leaps) {
            PutBigEndian(data, static_cast<std::uint64_t>(at), width);
            PutBigEndian(data, static_cast<std::uint64_t>(correction), 4);
        }
        for (const int indicator : standard)
            data += static_cast<char>(indicator);
        for (const int indicator : universal)
            data += static_cast<char>(indicator);
        return data;
    };
    if (parts.Version == '\0')
        return block(4) + parts.Footer;
    // Only instants widen in the second block: a leap second takes 8 bytes, then 12.
    return block(4) + block(8) + parts.Footer;
}

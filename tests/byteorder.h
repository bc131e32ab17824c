// Numbers as files hold them, for the tests and the fuzz targets alike:
// written big-endian, as zone files keep them, and read in either order,
// as zone files and the ELF files of every architecture keep them. Needs
// nothing but the standard library.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// Appends the low bytes of value to out, the most significant first.
inline void PutBigEndian(std::string &out, std::uint64_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

// The unsigned number of bytes bytes (1 to 8) at at, the most significant
// first where bigEndian is true, else the least significant first.
inline std::uint64_t ReadNumber(const unsigned char *at, int bytes, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[bigEndian ? i : bytes - 1 - i];
    return value;
}

// The two's-complement number of bytes bytes (1 to 8) at at, big-endian.
inline std::int64_t SignedBigEndian(const unsigned char *at, int bytes)
{
    const std::uint64_t value = ReadNumber(at, bytes, true);
    const int unused = 64 - 8 * bytes;
    // Shifted up to the sign bit and back, in a signed type, which
    // carries the sign down.
    return static_cast<std::int64_t>(value << unused) >> unused;
}

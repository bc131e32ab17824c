// Zone files in TZif written byte by byte from their parts, right or
// wrong, for the tests and the zone file reader's fuzz target alike.
// Needs nothing but the standard library.
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The parts of a zone file in TZif, to be written byte by byte as they
// stand, right or wrong: each data block is written from the same parts,
// with 32-bit times in the first; Footer is the bytes after the last block.
// The header's counts are the sizes of the parts; the indicators, where
// none are given, are a 0 for each type.
struct TzifParts {
    char Version = '2'; // '\0' for version 1, which has one block alone
    std::vector<long long> Times{};
    std::vector<int> TimeTypes{};
    struct Type {
        long long Offset;
        int Daylight;
        int Abbreviation;
    };
    std::vector<Type> Types{{0, 0, 0}};
    std::string Abbreviations = std::string("UTC", 4);
    std::vector<std::pair<long long, long long>> Leaps{}; // instant, correction
    std::string Footer = "\nUTC0\n";
    std::optional<std::vector<int>> Standard{};  // standard-time indicators
    std::optional<std::vector<int>> Universal{}; // universal-time indicators
};

// The bytes of a zone file of these parts.
std::string TzifBytes(const TzifParts &parts);

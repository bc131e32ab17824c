// A TZ text read as a POSIX rule, by the grammar that glibc implements:
// where it stops being one, and the zones (name and offset) that it names.
// The clock checks a conversion by a rule against it (clock.cpp).
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// A zone that a rule names: its name, as the C library stores it (no
// angle brackets), and its offset east of universal time in seconds.
struct RuleZone {
    const char *Name;
    std::size_t Length;
    long Offset;
};

// What a TZ text gives as a rule. Stop is where it stops being one, or
// null where the whole text is one. Started: a standard time's name and
// the start of an offset came first, so that the text was meant as a
// rule rather than as a zone's name.
struct RuleReading {
    const char *Stop;
    bool Started;
    int ZoneCount;     // 1, or 2 with daylight saving
    RuleZone Zones[2]; // standard time, then daylight saving
};

// Reads text, without a leading ':', as
//   std offset [dst [offset] [,date[/time],date[/time]]]
// names of three letters or more, or of three or more letters, digits,
// '+' and '-' in angle brackets; offsets [+-]hh[:mm[:ss]] of up to 24
// hours; dates Jn (1 to 365), n (0 to 365) or Mm.w.d (month 1 to 12, week
// 1 to 5, day 0 to 6); times as offsets but of -167 to 167 hours, as
// RFC 8536 allows.
RuleReading ReadRule(const char *text);

// Whether the rule names a zone of this name and offset.
bool RuleNamesZone(const RuleReading &rule, const char *name, long offset);

// A zone file in TZif, as RFC 9636 defines it, read by the program itself:
// opened once, read into a buffer of fixed size, closed, and checked
// before anything in it is used; and the offset it gives at an instant.
// SPDX-License-Identifier: MIT
#pragma once

#include "rule.h"

#include <stddef.h>
#include <stdint.h>

// A zone file that was read whole and checked: where its parts lie in the
// buffer that holds it. Transitions, leap seconds and counts are as the
// file gives them; Last is the transition after which the footer's rule
// takes over, where there is one.
struct ZoneFile {
    int TimeBytes; // 4 in a version-1 file, else 8
    uint32_t TimeCount;
    const unsigned char *Times;
    const unsigned char *TimeTypes;
    uint32_t TypeCount;
    const unsigned char *Types; // six bytes each: offset, daylight saving, abbreviation
    uint32_t LeapCount;
    const unsigned char *Leaps; // TimeBytes and four each: instant, correction
    bool HasRule;
    RuleReading Rule; // the footer's, for the times after transition Last
    uint32_t Last;    // a count: no transition, where 0
    // A footer that is no rule: the file gives no time after its last
    // transition, but all the times up to it.
    const char *BadRule;
    size_t BadRuleLength;
};

// What is where a zone's file would be.
enum ZoneFileKind { NoFile, FileError, NoRegularFile, NotZoneFile, DamagedZoneFile, GoodZoneFile };
struct ZoneFileRead {
    ZoneFileKind Kind;
    int Error;          // errno's number, for FileError
    const char *Damage; // what is wrong, for DamagedZoneFile; what it is, for NoRegularFile
    ZoneFile File;      // for GoodZoneFile; its BadRule quoted after Damage
};

// Reads the file at path. Its parts stay in a buffer of this file's own
// until the next read. A path that may lie outside the zone folder is
// looked at first, so that a device, a FIFO or a folder is never opened.
ZoneFileRead ReadZoneFile(const char *path, bool lookFirst);

// Checks the size bytes at data as a zone file, which they must outlive;
// the footer's closing newline becomes the NUL that ends its rule.
ZoneFileRead ReadZoneData(unsigned char *data, size_t size);

// Whether the time at when is the footer's to give, which is no rule.
bool ZoneFileLacksRuleAt(const ZoneFile &file, int64_t when);

// The seconds to add to when, an instant of the file's own count (with
// leap seconds, where it has them), to give the local time: the offset of
// the local time type in force, less the leap seconds up to when.
int64_t ZoneFileOffsetAt(const ZoneFile &file, int64_t when);

// A zone file in TZif, as RFC 9636 defines it, read by the program itself:
// opened once, read into a buffer of fixed size, closed, and checked
// before anything in it is used; and the offset it gives at an instant.
// SPDX-License-Identifier: MIT
#pragma once

#include "rule.h"

#include <stddef.h>
#include <stdint.h>

// The footer of a file of version 2 or later, for the times after its
// last transition: none, where the last transition's type holds; a rule;
// or a text that is no rule, where the file gives no time there.
enum FooterKind { NoFooter, FooterRule, FooterNoRule };
struct ZoneFooter {
    FooterKind Kind;
    RuleReading Rule; // for FooterRule
    const char *Text; // the footer as the file gives it, for FooterNoRule
    size_t Length;
};

// A zone file that was read whole and checked: where its parts lie in the
// buffer that holds it, as the file gives them.
struct ZoneFile {
    int TimeBytes; // 4 in a version-1 file, else 8
    uint32_t TimeCount;
    const unsigned char *Times;
    const unsigned char *TimeTypes;
    uint32_t TypeCount;
    const unsigned char *Types; // six bytes each: offset, daylight saving, abbreviation
    uint32_t LeapCount;
    const unsigned char *Leaps; // TimeBytes and four each: instant, correction
    ZoneFooter Footer;
};

// What is where a zone's file would be.
enum ZoneFileKind { NoFile, FileError, NoRegularFile, NotZoneFile, DamagedZoneFile, GoodZoneFile };
struct ZoneFileRead {
    ZoneFileKind Kind;
    int Error;          // errno's number, for FileError
    const char *Damage; // what is wrong, for DamagedZoneFile; what it is, for NoRegularFile
    ZoneFile File;      // for GoodZoneFile
};

// Reads the file at path. Its parts stay in a buffer of this file's own
// until the next read. A path that may lie outside the zone folder is
// looked at first, so that a device, a FIFO or a folder is never opened.
ZoneFileRead ReadZoneFile(const char *path, bool lookFirst);

// Checks the size bytes at data as a zone file, which they must outlive;
// the footer's closing newline becomes the NUL that ends its rule.
ZoneFileRead ReadZoneData(unsigned char *data, size_t size);

// Puts at offset the seconds to add to when, an instant of the file's own
// count (with leap seconds, where it has them), to give the local time:
// the offset of the local time type in force, less the leap seconds up to
// when. False, with offset untouched, where the file gives no time at
// when: past its last transition, where its footer is no rule.
bool ZoneFileOffsetAt(const ZoneFile &file, int64_t when, int64_t &offset);

// The zone that TZ names, read once: a zone file, a POSIX rule or
// universal time, and the offset it gives at an instant. A zone that cannot
// be used never comes back to the caller: the run ends with status 1 and a
// line that says which zone and why.
// SPDX-License-Identifier: MIT
#pragma once

#include "rule.h"
#include "zonefile.h"

#include <stdint.h>

enum ZoneKind { UniversalTime, ZoneByRule, ZoneByFile };
struct Zone {
    ZoneKind Kind;
    const char *Tz;   // TZ, or null where it is unset
    RuleReading Rule; // for ZoneByRule
    ZoneFile File;    // for ZoneByFile
};

// Reads TZ, once, and gives its zone:
// - unset: the file /etc/localtime, or universal time where there is none;
// - empty, or ':' alone: universal time;
// - a leading ':' dropped, a text that names a zone file: that file, by
//   its path, or under TZDIR, or else under /usr/share/zoneinfo;
// - a name of universal time (UTC, Etc/GMT and their links) whose file is
//   not there: universal time;
// - otherwise, a whole POSIX rule.
Zone ReadZone();

// The seconds to add to when to give its local time in zone. A zone file
// whose footer is no rule gives no time after its last transition: the
// run ends there, as for any zone that cannot be used.
int64_t ZoneOffsetAt(const Zone &zone, int64_t when);

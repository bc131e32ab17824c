// Whether the zone that TZ names, or the system's, is the zone that the C
// library converted in; where it is not, the run ends with status 1 and a
// line that says which zone and why.
// SPDX-License-Identifier: MIT
#pragma once

#include "rule.h"

#include <ctime>

// Whether TZ names a zone file, which the C library reads rather than the
// rule that the text may be as well: one is there, with a zone file's
// first bytes.
bool NamesZoneFile(const char *tz);

// Ends the run, unless the C library's conversion to local, by a zone
// file or else by a rule, is in the zone that tz names (unset: the
// system's). rule is tz read as a rule.
void CheckZoneApplied(const char *tz, const RuleReading &rule, const std::tm &local,
                      bool byZoneFile);

// The local clock, read once: the time of day in the zone that TZ names,
// or the system's. A clock that cannot be read, or a zone that cannot be
// used, never comes back to the caller: the run ends with status 1 and one
// line on standard error (notime.h), before a single row is written.
// SPDX-License-Identifier: MIT
#pragma once

#include "timeofday.h"

#include <time.h>

// The local time of day at when, in the zone that TZ names (or the
// system's), read afresh.
TimeOfDay LocalTimeAt(time_t when);

// Reads the zone and then the clock, once each, and gives the local time
// of day.
TimeOfDay ReadLocalTime();

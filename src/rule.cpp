// The POSIX TZ grammar, read strictly: glibc reads the same grammar but
// stops where it likes and keeps what it read, which differs between its
// versions, so the program judges the text itself.
// SPDX-License-Identifier: MIT
#include "rule.h"

#include <cstring>

namespace {

constexpr long SecondsPerHour = 3600;
constexpr long MostOffsetHours = 24;
constexpr long MostTimeHours = 167; // RFC 8536's extension of POSIX's 24
constexpr int MinimumNameLength = 3;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at at, from least to most, with at moved past it;
// -1, with at left where it was, where there is none in that range.
long ReadNumber(const char *&at, long least, long most)
{
    const char *end = at;
    long value = 0;
    while (IsDigit(*end)) {
        if (value <= most)
            value = value * 10 + (*end - '0');
        ++end;
    }
    if (end == at || value < least || value > most)
        return -1;
    at = end;
    return value;
}

// A zone's name, moved past; false, with at where the name starts, where
// there is none.
bool ReadName(const char *&at, RuleZone &zone)
{
    const char *end = at;
    if (*at != '<') {
        while (IsLetter(*end))
            ++end;
        if (end - at < MinimumNameLength)
            return false;
        zone.Name = at;
        zone.Length = static_cast<std::size_t>(end - at);
        at = end;
        return true;
    }
    ++end;
    while (IsLetter(*end) || IsDigit(*end) || *end == '+' || *end == '-')
        ++end;
    if (*end != '>' || end - at - 1 < MinimumNameLength)
        return false;
    zone.Name = at + 1;
    zone.Length = static_cast<std::size_t>(end - at - 1);
    at = end + 1;
    return true;
}

// [+-]hh[:mm[:ss]] with hh up to mostHours, in seconds, with at moved
// past it. Where it fails, at is left at the part that is wrong: the
// hours with their sign, or the ':' before minutes or seconds.
bool ReadHours(const char *&at, long mostHours, long &seconds)
{
    const char *part = at;
    const char *digits = at + (*at == '+' || *at == '-' ? 1 : 0);
    const long hours = ReadNumber(digits, 0, mostHours);
    if (hours < 0)
        return false;
    const long sign = *part == '-' ? -1 : 1;
    seconds = hours * SecondsPerHour;
    at = digits;
    for (long unit = SecondsPerHour / 60; unit >= 1 && *at == ':'; unit /= 60) {
        const char *next = at + 1;
        const long value = ReadNumber(next, 0, 59);
        if (value < 0)
            return false;
        seconds += value * unit;
        at = next;
    }
    seconds *= sign;
    return true;
}

// A date of change and its optional time, moved past; where it fails, at
// is left at the number or the part that is wrong.
bool ReadDate(const char *&at)
{
    if (*at == 'M') {
        ++at;
        if (ReadNumber(at, 1, 12) < 0 || *at != '.')
            return false;
        ++at;
        if (ReadNumber(at, 1, 5) < 0 || *at != '.')
            return false;
        ++at;
        if (ReadNumber(at, 0, 6) < 0)
            return false;
    } else {
        const bool julian = *at == 'J';
        at += julian ? 1 : 0;
        if (ReadNumber(at, julian ? 1 : 0, 365) < 0)
            return false;
    }
    if (*at != '/')
        return true;
    const char *time = at;
    const char *hours = ++at;
    long seconds = 0;
    if (ReadHours(at, MostTimeHours, seconds))
        return true;
    if (at == hours)
        at = time;
    return false;
}

} // namespace

RuleReading ReadRule(const char *text)
{
    RuleReading rule{};
    const char *at = text;
    long seconds = 0;
    if (!ReadName(at, rule.Zones[0])) {
        rule.Stop = at;
        return rule;
    }
    rule.Started = *at == '+' || *at == '-' || IsDigit(*at);
    if (!ReadHours(at, MostOffsetHours, seconds)) {
        rule.Stop = at;
        return rule;
    }
    rule.ZoneCount = 1;
    rule.Zones[0].Offset = -seconds; // POSIX counts west of Greenwich
    if (*at == '\0')
        return rule;
    if (!ReadName(at, rule.Zones[1])) {
        rule.Stop = at;
        return rule;
    }
    rule.ZoneCount = 2;
    rule.Zones[1].Offset = rule.Zones[0].Offset + SecondsPerHour;
    if (*at == '+' || *at == '-' || IsDigit(*at)) {
        if (!ReadHours(at, MostOffsetHours, seconds)) {
            rule.Stop = at;
            return rule;
        }
        rule.Zones[1].Offset = -seconds;
    }
    // Both dates, or none: a date that fails leaves at on its wrong part.
    if (*at == ',' && (!ReadDate(++at) || *at != ',' || !ReadDate(++at))) {
        rule.Stop = at;
        return rule;
    }
    rule.Stop = *at == '\0' ? nullptr : at;
    return rule;
}

bool RuleNamesZone(const RuleReading &rule, const char *name, long offset)
{
    for (int i = 0; i < rule.ZoneCount; ++i) {
        const RuleZone &zone = rule.Zones[i];
        if (zone.Offset == offset && std::strlen(name) == zone.Length &&
            std::memcmp(name, zone.Name, zone.Length) == 0)
            return true;
    }
    return false;
}

// A libFuzzer target for the rule reader and the evaluation of a rule: the
// first eight bytes of an input are an instant, any at all, and the rest is
// a TZ text, up to a NUL as the environment holds it. What must hold for
// any input, besides what AddressSanitizer and UndefinedBehaviorSanitizer
// watch:
//  - the reader stops within the text;
//  - a whole rule gives one of its own offsets, and the change that put
//    it in force came at or before the instant and gives the same offset
//    there;
//  - a whole rule with dates gives what it gives with "/2" written after
//    each date that has no time: a change's time is 02:00 where none is
//    written;
//  - a whole rule with daylight saving and no dates gives what it gives
//    with the United States' dates written out, ",M3.2.0,M11.1.0", and
//    again with their times written, ",M3.2.0/2,M11.1.0/02:00:00": those
//    are the dates and times of a rule without dates.
// Each variant must be a whole rule with the same zones, and give the same
// offset and the same instant of the change that put it in force.
// SPDX-License-Identifier: MIT
#include "rule.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool SameZone(const RuleZone &a, const RuleZone &b)
{
    return a.Length == b.Length && a.Offset == b.Offset &&
           std::memcmp(a.Name, b.Name, a.Length) == 0;
}

// A variant of a whole rule gives what the rule gives at when.
void CheckSame(const RuleReading &rule, const std::string &variant, std::int64_t when)
{
    const RuleReading other = ReadRule(variant.c_str());
    Check(other.Stop == nullptr && other.ZoneCount == rule.ZoneCount);
    for (int i = 0; i < rule.ZoneCount; ++i)
        Check(SameZone(other.Zones[i], rule.Zones[i]));
    const RuleTime time = RuleTimeAt(rule, when);
    const RuleTime again = RuleTimeAt(other, when);
    Check(again.Offset == time.Offset && again.Since == time.Since);
}

// A date, with "/2" after it where it has no time.
std::string WithTime(const std::string &date)
{
    return date.find('/') == std::string::npos ? date + "/2" : date;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::int64_t when = 0;
    if (size < sizeof when)
        return 0;
    std::memcpy(&when, data, sizeof when);
    const std::string whole(reinterpret_cast<const char *>(data) + sizeof when, size - sizeof when);
    const std::string text = whole.c_str(); // up to a NUL
    const char *const start = text.c_str();
    const RuleReading rule = ReadRule(start);
    if (rule.Stop != nullptr) {
        Check(rule.Stop >= start && rule.Stop <= start + text.size());
        return 0;
    }
    const RuleTime time = RuleTimeAt(rule, when);
    Check(time.Offset == rule.Zones[0].Offset ||
          time.Offset == rule.Zones[rule.ZoneCount - 1].Offset);
    if (time.Since != NoChange) {
        Check(time.Since <= when);
        Check(RuleTimeAt(rule, time.Since).Offset == time.Offset);
    }
    // No name holds a comma, so the dates are what follows the first two.
    const std::size_t first = text.find(',');
    if (rule.Dated && first != std::string::npos) {
        const std::size_t second = text.find(',', first + 1);
        Check(second != std::string::npos);
        CheckSame(rule,
                  text.substr(0, first + 1) + WithTime(text.substr(first + 1, second - first - 1)) +
                      "," + WithTime(text.substr(second + 1)),
                  when);
    } else if (rule.ZoneCount == 2) {
        CheckSame(rule, text + ",M3.2.0,M11.1.0", when);
        CheckSame(rule, text + ",M3.2.0/2,M11.1.0/02:00:00", when);
    }
    return 0;
}

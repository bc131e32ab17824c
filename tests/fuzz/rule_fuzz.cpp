// A libFuzzer target for the rule reader and the evaluation of a rule: the
// first eight bytes of an input are an instant, any at all, and the rest is
// a TZ text. The reader must stop within the text, and a whole rule must
// give one of its own offsets; AddressSanitizer and
// UndefinedBehaviorSanitizer watch the rest.
// SPDX-License-Identifier: MIT
#include "rule.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::int64_t when = 0;
    if (size < sizeof when)
        return 0;
    std::memcpy(&when, data, sizeof when);
    // Up to a NUL, as the environment holds it.
    const std::string text(reinterpret_cast<const char *>(data) + sizeof when, size - sizeof when);
    const char *const start = text.c_str();
    const RuleReading rule = ReadRule(start);
    if (rule.Stop != nullptr && (rule.Stop < start || rule.Stop > start + std::strlen(start)))
        __builtin_trap();
    if (rule.Stop == nullptr) {
        const long offset = RuleTimeAt(rule, when).Offset;
        if (offset != rule.Zones[0].Offset && offset != rule.Zones[rule.ZoneCount - 1].Offset)
            __builtin_trap();
    }
    return 0;
}

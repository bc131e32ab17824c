// Texts for a line on standard error: copied, or quoted, readable and on
// one line.
// SPDX-License-Identifier: MIT
#include "quote.h"

#include <stdint.h>
#include <string.h>

namespace {

// How much of a text is shown: all of one of up to ShownBytes, else its
// first HeadBytes and its last TailBytes, where a path names its zone. The
// cuts fall between characters.
constexpr size_t ShownBytes = 96;
constexpr size_t HeadBytes = 32;
constexpr size_t TailBytes = 64;
// Each byte shown takes at most four ("\xHH"), with two pairs of quotes
// and the "..." between them.
static_assert(LongestQuoted == 4 * ShownBytes + 7);

// The length of the UTF-8 character at text, which ends with a NUL, or 0
// where its bytes are none: a stray or missing continuation byte, an
// overlong form, a surrogate or a value past U+10FFFF.
size_t CharacterBytes(const unsigned char *text)
{
    const unsigned lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    return length;
}

// A character's bytes, or the one byte that starts no character.
size_t UnitBytes(const unsigned char *text)
{
    const size_t length = CharacterBytes(text);
    return length != 0 ? length : 1;
}

// Whether the character of length bytes at text may reach a terminal as it
// is: not a control character, nor one that breaks the line or turns the
// direction of its text, which would hide what the line says.
bool ShownAsItIs(const unsigned char *text, size_t length)
{
    if (length == 1)
        return text[0] >= ' ' && text[0] < 0x7F;
    uint32_t code = text[0] & (0x7FU >> length);
    for (size_t i = 1; i < length; ++i)
        code = code << 6 | (text[i] & 0x3FU);
    return code > 0x9F && code != 0x61C && (code < 0x200E || code > 0x200F) &&
           (code < 0x2028 || code > 0x202E) && (code < 0x2066 || code > 0x2069);
}

// The bytes from text to end, which fall between characters, escaped.
char *AppendEscaped(char *at, const unsigned char *text, const unsigned char *end)
{
    static constexpr char Digits[] = "0123456789abcdef";
    while (text < end) {
        const size_t character = CharacterBytes(text);
        const size_t length = character != 0 ? character : 1;
        if (*text == '"' || *text == '\\') {
            *at++ = '\\';
            *at++ = static_cast<char>(*text);
        } else if (character != 0 && ShownAsItIs(text, length)) {
            memcpy(at, text, length);
            at += length;
        } else {
            for (size_t i = 0; i < length; ++i) {
                *at++ = '\\';
                *at++ = 'x';
                *at++ = Digits[text[i] >> 4];
                *at++ = Digits[text[i] & 0xF];
            }
        }
        text += length;
    }
    return at;
}

} // namespace

char *Append(char *at, const char *text)
{
    while (*text != '\0')
        *at++ = *text++;
    return at;
}

char *AppendQuoted(char *at, const char *text, size_t size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = bytes + size;
    *at++ = '"';
    if (size > ShownBytes) {
        const unsigned char *head = bytes;
        while (head + UnitBytes(head) <= bytes + HeadBytes)
            head += UnitBytes(head);
        const unsigned char *tail = head;
        while (tail < end - TailBytes)
            tail += UnitBytes(tail);
        at = AppendEscaped(at, bytes, head);
        at = Append(at, "\"...\"");
        bytes = tail;
    }
    at = AppendEscaped(at, bytes, end);
    *at++ = '"';
    return at;
}

char *AppendQuoted(char *at, const char *text)
{
    return AppendQuoted(at, text, strlen(text));
}

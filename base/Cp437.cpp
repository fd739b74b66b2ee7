// base/Cp437.cpp
// Code page 437 to Unicode and back, and UTF-8.
#include "base/Cp437.h"

#include <array>

namespace {

// Glyphs of 00h-1Fh, then 7Fh-FFh. 00h is kept blank.
constexpr std::array<char32_t, 32> LowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// clang-format off
constexpr std::array<char32_t, 129> HighGlyphs = {
    U'\u2302', // 7F house
    // 80-8F
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 90-9F
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // A0-AF
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // B0-BF
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // C0-CF
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // D0-DF
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // E0-EF
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // F0-FF
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

} // namespace

// The two tables leave out 20h-7Eh, which match ASCII, so those bytes pass through as their own
// value. Each test relies on the one before it having returned.
char32_t cp437ToUnicode(uint8_t byte)
{
    if (byte < 0x20)
        return LowGlyphs[byte];
    if (byte < 0x7F)
        return char32_t(byte);
    // The table begins at 7Fh: that byte takes index 0, 80h takes index 1, and FFh takes index
    // 128, the last of the 129 entries.
    return HighGlyphs[byte - 0x7F];
}

// The gaps are the signs between the letters: 9Bh-9Eh are the cent, pound, yen and peseta, and ECh
// is infinity. Plain ASCII letters give false too, since the ranges start at 80h.
bool isCp437Letter(uint8_t byte)
{
    return (byte >= 0x80 && byte <= 0x9A) || (byte >= 0x9F && byte <= 0xA7) ||
           (byte >= 0xE0 && byte <= 0xEB) || byte == 0xED || byte == 0xEE;
}

int unicodeToCp437(char32_t character)
{
    // Control codes come back as themselves here, not as the glyphs they show: U+0001 gives 1,
    // although byte 01h is shown as U+263A.
    if (character < 0x80)
        return int(character);
    // Index i stands for byte 0x7F + i, so U+00C7 at index 1 gives 80h.
    for (size_t i = 1; i < HighGlyphs.size(); ++i)
        if (HighGlyphs[i] == character)
            return int(0x7F + i);
    return -1;
}

std::string rowToUtf8(std::span<const uint8_t> cells, TrailingBlanks blanks)
{
    // A cell is two bytes, the character at the even offset and its attribute after it. An odd
    // byte at the end belongs to no whole cell and is dropped by the division.
    size_t length = cells.size() / 2;
    // With NulAndSpace a closing FFh is kept and comes out as U+00A0.
    const auto blank = [blanks](uint8_t c) {
        return blanks == TrailingBlanks::NulSpaceAndNoBreak ? isBlankGlyph(c) : c == 0 || c == ' ';
    };
    // Cutting goes from the right and stops at the first cell that shows something, so blanks
    // inside the row keep their columns. The attribute is not looked at, so a blank on a coloured
    // background is cut as well. A row of blanks ends at length 0 and gives an empty string.
    while (length > 0 && blank(cells[(length - 1) * 2]))
        --length;
    std::string text;
    for (size_t column = 0; column < length; ++column)
        appendUtf8(text, cp437ToUnicode(cells[column * 2]));
    return text;
}

// The value is encoded as given, without a check for surrogates or for values past U+10FFFF;
// decodeUtf8 would refuse the bytes made from those. Example for three bytes: U+2500 gives E0h |
// 2, 80h | 14h and 80h | 0, which is E2 94 80.
void appendUtf8(std::string& out, char32_t character)
{
    if (character < 0x80) {
        out.push_back(char(character));
    } else if (character < 0x800) {
        out.push_back(char(0xC0 | (character >> 6)));
        out.push_back(char(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        out.push_back(char(0xE0 | (character >> 12)));
        out.push_back(char(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(char(0x80 | (character & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (character >> 18)));
        out.push_back(char(0x80 | ((character >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((character >> 6) & 0x3F)));
        out.push_back(char(0x80 | (character & 0x3F)));
    }
}

// The first byte is read before any length check, so `at` must lie inside `s`. Just the leads of
// two, three and four byte forms are taken; any other byte, ASCII included, gives 0.
size_t decodeUtf8(std::string_view s, size_t at, char32_t& character)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    size_t length;
    char32_t value;
    // C0h and C1h are left out because they could only start overlong forms of characters below
    // 80h.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // This must come before the loop, which reads up to at + length - 1.
    if (at + length > s.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits below the earlier ones: E2 94 80 goes from 2 to 94h
        // to 2500h.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past the last character.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    // The output is written on success only; after a return of 0 the caller's variable holds what
    // it held before.
    character = value;
    return length;
}

// base/Cp437Test.cpp
// Code page 437 shown as Unicode, and keys typed in Unicode back to it.
#include "base/Cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The cases include the edges of both glyph tables: 00h and 1Fh for the low one, 7Fh and FFh for
// the high one. An entry lost or added in the middle would shift the last one and show up here.
TEST(Cp437, ShowsThePcGlyphs)
{
    struct Case {
        uint8_t byte;
        char32_t shown;
    } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1F, U'\u25BC'},
        {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'},
        {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        // As a uint8_t the byte would be printed as a character; the cast makes the trace show its
        // number.
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(cp437ToUnicode(c.byte), c.shown);
    }
}

TEST(Cp437, EveryHighByteHasItsOwnCharacterAndComesBack)
{
    std::set<char32_t> seen;
    // The counter is wider than a byte, as a uint8_t could never reach 100h and the loop would not
    // end.
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        const char32_t shown = cp437ToUnicode(uint8_t(byte));
        // A value below 80h would be caught by the ASCII shortcut of unicodeToCp437 and could not
        // lead back to its byte.
        EXPECT_GE(shown, 0x80u) << byte;
        EXPECT_TRUE(seen.insert(shown).second) << "shared by " << byte;
        EXPECT_EQ(unicodeToCp437(shown), int(byte));
    }
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1); // the euro sign is not in the code page
}

TEST(Cp437, EncodesUtf8)
{
    std::string out;
    // One character for each branch of the encoder: 1 + 2 + 3 + 4 bytes, ten in all.
    for (char32_t c : {U'A', U'\u00C7', U'\u2500', U'\U0001F600'})
        appendUtf8(out, c);
    EXPECT_EQ(out, "A\xC3\x87\xE2\x94\x80\xF0\x9F\x98\x80");
}

} // namespace

namespace {

// The bad cases stop at different checks: C0h and 80h are refused as leads, the cut sequence by
// the length check, and ED A0 80 only after it has been put together as D800h.
TEST(Cp437, DecodesWellFormedUtf8Only)
{
    struct Case {
        const char* name;
        std::string_view bytes;
        size_t length;
        char32_t character;
    } cases[] = {
        {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
        {"three bytes", "\xE2\x94\x80", 3, U'\u2500'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"overlong", "\xC0\xAF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"cut short", "\xE2\x94", 0, 0},
        {"stray continuation", "\x80", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char32_t character = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, 0, character), c.length);
        if (c.length != 0) {
            EXPECT_EQ(character, c.character);
        }
    }
}

TEST(Cp437, LettersAreTheAccentedAndGreekOnes)
{
    // Both lists hold the values on either side of the range edges, such as 9Ah and 9Bh, 9Eh and
    // 9Fh, A7h and A8h, or EBh and ECh.
    for (int byte : {0x80, 0x82, 0x9A, 0x9F, 0xA5, 0xA7, 0xE0, 0xE1, 0xEB, 0xED, 0xEE})
        EXPECT_TRUE(isCp437Letter(uint8_t(byte))) << byte;
    for (int byte : {0x41, 0x7F, 0x9B, 0x9E, 0xA8, 0xB3, 0xDB, 0xEC, 0xEF, 0xFF})
        EXPECT_FALSE(isCp437Letter(uint8_t(byte))) << byte;
}

} // namespace

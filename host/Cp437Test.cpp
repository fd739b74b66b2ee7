// host/Cp437Test.cpp
// Code page 437 shown as Unicode, and keys typed in Unicode back to it.
#include "host/Cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace host {
namespace {

TEST(Cp437, ShowsThePcGlyphs)
{
    // One spot check from each part of the table: control codes, ASCII, letters, box drawing and
    // the last byte. Byte 0x00 shows as a plain space but 0xFF as the no-break space U+00A0.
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
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(cp437ToUnicode(c.byte), c.shown);
    }
}

TEST(Cp437, EveryHighByteHasItsOwnCharacterAndComesBack)
{
    // Going back from character to byte works only if no two bytes share a character, so a
    // repeated insert fails the test.
    std::set<char32_t> seen;
    // The counter is wider than a byte because a uint8_t would wrap to 0 and never reach 0x100.
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        const char32_t shown = cp437ToUnicode(uint8_t(byte));
        EXPECT_GE(shown, 0x80u) << byte;
        EXPECT_TRUE(seen.insert(shown).second) << "shared by " << byte;
        EXPECT_EQ(unicodeToCp437(shown), int(byte));
    }
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1); // the euro sign is not in the code page
}

TEST(Cp437, EncodesUtf8)
{
    std::string out;
    // One character for each UTF-8 length, from one byte to four.
    for (char32_t c : {U'A', U'\u00C7', U'\u2500', U'\U0001F600'})
        appendUtf8(out, c);
    EXPECT_EQ(out, "A\xC3\x87\xE2\x94\x80\xF0\x9F\x98\x80");
}

} // namespace
} // namespace host

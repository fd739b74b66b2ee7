// host/SgrTest.cpp
// PC attributes to terminal colours.
#include "host/Sgr.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Swapping bits 0 and 2 while bit 1 stays put gives this table: 1 becomes 4, 3 becomes 6, and 0,
// 2, 5 and 7 map to themselves.
TEST(Sgr, PcColourOrderBecomesAnsiOrder)
{
    // PC: 1 blue, 2 green, 4 red; ANSI: 1 red, 2 green, 4 blue. Brown (6) is
    // ANSI's dark yellow (3).
    const uint8_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // With the index masked, colours 8 to 15 must give the same numbers as 0 to 7: the brightness
    // bit may not leak into the result.
    for (uint8_t colour = 0; colour < 16; ++colour)
        EXPECT_EQ(ansiColour(colour), expected[colour & 7]) << int(colour);
}

// Whole strings are compared, so the order of the parameters counts too: reset, blink, foreground,
// background. 0x8C has bit 7 set, background 0 and foreground 12 (bright red), hence 0;5;91;40.
TEST(Sgr, AttributesInBothDepths)
{
    struct Case {
        const char* name;
        uint8_t attribute;
        TextColours depth;
        const char* sgr;
    } cases[] = {
        {"light grey on black", 0x07, TextColours::Ansi16, "\x1b[0;37;40m"},
        {"blinking light red", 0x8C, TextColours::Ansi16, "\x1b[0;5;91;40m"},
        {"blue on light grey", 0x71, TextColours::Ansi16, "\x1b[0;34;47m"},
        {"yellow on brown", 0x6E, TextColours::Ansi16, "\x1b[0;93;43m"},
        {"dark grey on red", 0x48, TextColours::Ansi16, "\x1b[0;90;41m"},
        {"yellow on blue, 24-bit", 0x1E, TextColours::TrueColour,
         "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {"brown blinking on cyan, 24-bit", 0xB6, TextColours::TrueColour,
         "\x1b[0;5;38;2;170;85;0;48;2;0;170;170m"},
        {"white on light grey, 256", 0x7F, TextColours::Fixed256, "\x1b[0;38;5;231;48;5;248m"},
        {"blinking light red, 256", 0x8C, TextColours::Fixed256, "\x1b[0;5;38;5;203;48;5;16m"},
        {"anything without colours", 0x8C, TextColours::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sgrForAttribute(c.attribute, c.depth), c.sgr);
    }
}

// Pins the precedence: NO_COLOR beats COLORTERM, which beats TERM.
TEST(Sgr, DepthFromTheEnvironment)
{
    EXPECT_EQ(textColoursFor("truecolor"), TextColours::TrueColour);
    EXPECT_EQ(textColoursFor("24bit", "xterm-256color"), TextColours::TrueColour);
    EXPECT_EQ(textColoursFor("256"), TextColours::Ansi16);
    EXPECT_EQ(textColoursFor(nullptr), TextColours::Ansi16);
    EXPECT_EQ(textColoursFor(nullptr, "tmux-256color"), TextColours::Fixed256);
    // The suffix must end the name; "256color" in the middle does not count.
    EXPECT_EQ(textColoursFor(nullptr, "xterm-256color-italic"), TextColours::Ansi16);
    EXPECT_EQ(textColoursFor(nullptr, "xterm"), TextColours::Ansi16);
    EXPECT_EQ(textColoursFor("truecolor", "xterm-256color", "1"), TextColours::None);
    // An empty NO_COLOR counts as not set.
    EXPECT_EQ(textColoursFor("truecolor", nullptr, ""), TextColours::TrueColour);
}

// A cube entry is 16 + 36r + 6g + b with steps 0 to 5: brown (170, 85, 0) is nearest to steps 3,
// 1, 0, so 16 + 108 + 6 = 130.
TEST(Sgr, TheSixteenColoursAsFixedEntriesOfThe256)
{
    // Black, the dark colours at the cube's level 175, light grey and dark
    // grey on the grey ramp, the bright colours at levels 95 and 255.
    const uint8_t expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
    for (uint8_t colour = 0; colour < 16; ++colour)
        EXPECT_EQ(fixed256Colour(colour), expected[colour]) << int(colour);
}

} // namespace
} // namespace host

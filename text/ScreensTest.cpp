// text/ScreensTest.cpp
// The banner, the usage text and the list screens, cell by cell.
#include "text/Screens.h"

#include "base/BuildStamp.h"
#include "tests/support/ConsoleRig.h"
#include "tests/support/ScreenRows.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::bytes;
using testing_support::expectEmptyRow;
using testing_support::expectRow;
using testing_support::Segment;

namespace {

/// A console on a machine with `rows` text rows.
struct Rig : testing_support::ConsoleRig {
    explicit Rig(uint8_t rows = 25) : ConsoleRig(config(rows)) {}
    // Static because it runs while the base class is still being built, before the rig has members
    // of its own. Only the row count changes; the other settings stay at the MachineConfig
    // defaults.
    static pc::MachineConfig config(uint8_t rows)
    {
        pc::MachineConfig config;
        config.rows = rows;
        return config;
    }
};

// Fifteen one-cell segments of the full block glyph, with the attribute rising from 1 to 15. Each
// cell is its own segment because a segment has a single attribute.
std::vector<Segment> rampUp()
{
    std::vector<Segment> ramp;
    for (uint8_t colour = 1; colour <= 15; ++colour)
        ramp.push_back({colour, bytes(0xDB)});
    return ramp;
}

std::vector<Segment> rampDown()
{
    std::vector<Segment> ramp;
    // The loop ends when the unsigned counter reaches 0, so it never wraps; the last cell pushed
    // has attribute 1.
    for (uint8_t colour = 15; colour >= 1; --colour)
        ramp.push_back({colour, bytes(0xDB)});
    return ramp;
}

// Flattens the parts into one list, in order, so that a row can mix braced segments with the
// generated ramps.
std::vector<Segment> joined(std::vector<std::vector<Segment>> parts)
{
    std::vector<Segment> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One corner, 75 line glyphs and the other corner make 77 cells, so a box drawn from column 1 ends
// at column 77. The top changes from 70h to 7Fh only at its right corner, while the bottom changes
// straight after its left one.
const Segment BoxTop[] = {{0x70, bytes(0xDA) + bytes(0xC4, 75)}, {0x7F, bytes(0xBF)}};
const Segment BoxBottom[] = {{0x70, bytes(0xC0)}, {0x7F, bytes(0xC4, 75) + bytes(0xD9)}};

} // namespace

TEST(Screens, BannerIsABoxAndACentredBuildLine)
{
    Rig rig;
    // The arguments are page, row and column. The banner has to leave row 2 and start its box at
    // the margin in column 1, not at column 30.
    rig.machine.pc().bios.setCursorPosition(0, 2, 30); // the console follows the hardware cursor
    showBanner(rig.console);

    expectEmptyRow(rig.machine, 2);
    expectRow(rig.machine, 3, 1, {std::begin(BoxTop), std::end(BoxTop)});
    // The pieces add up to the width of the box: 2 + 15 + 9 + 6 + 3 + 25 + 15 + 2 = 77 cells. A
    // changed product name or version needs the same length, or the right border no longer meets
    // the corners.
    expectRow(rig.machine, 4, 1,
              joined({{{0x70, bytes(0xB3) + " "}},
                      rampUp(),
                      {{0x71, "  Quarvix"},
                       {0x7F, " v4.00"},
                       {0x73, " " + bytes(0xFE) + " "},
                       {0x7F, "HiColor Viewing Utility  "}},
                      rampDown(),
                      {{0x7F, " " + bytes(0xB3)}}}));
    expectRow(rig.machine, 5, 1, {std::begin(BoxBottom), std::end(BoxBottom)});
    expectEmptyRow(rig.machine, 6);
    // Column 11 is the margin for width 56 on 80 columns: 40 - 28 - 1.
    expectRow(rig.machine, 7, 11,
              {{0x03, bytes(0xFE) + " "},
               {0x0E, "Compiled "},
               {0x02, BuildDate},
               {0x0E, " at "},
               {0x02, BuildTime}});
    // The build line ends with a line feed, so both positions are on the next row, already at the
    // margin of 11.
    EXPECT_EQ(rig.row(), 8);
    EXPECT_EQ(rig.machine.cursorColumn(), 11);
    EXPECT_EQ(rig.console.centerWidth(), 56);
}

TEST(Screens, BuildStampHasTheBannersForms)
{
    // Both lengths are asserted rather than expected because the checks below index into the
    // strings.
    ASSERT_EQ(std::strlen(BuildDate), 11u);
    ASSERT_EQ(std::strlen(BuildTime), 8u);
    const std::string date = BuildDate;
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(0, 3)),
              std::string::npos);
    EXPECT_EQ(date[3], ' ');
    // A day below 10 is padded with a space, which keeps the date at 11 characters.
    EXPECT_TRUE(date[4] == ' ' || (date[4] >= '1' && date[4] <= '3'));
    EXPECT_EQ(BuildTime[2], ':');
    EXPECT_EQ(BuildTime[5], ':');
}

TEST(Screens, UsageTextRowByRow)
{
    // The text reaches row 31 and its last line feed goes to row 32. On 25 rows the top would have
    // scrolled away before it could be checked, hence 40.
    Rig rig(40);
    showUsage(rig.console);

    expectEmptyRow(rig.machine, 0);
    expectRow(
        rig.machine, 1, 1,
        {{0x07, "Usage: "}, {0x0F, "Quarvix.exe "}, {0x02, "<filename>"}, {0x0E, " [options]"}});
    expectEmptyRow(rig.machine, 2);
    expectRow(rig.machine, 3, 1,
              {{0x02, "<filename> "}, {0x07, "can be a single filename or wildcards."}});
    expectEmptyRow(rig.machine, 4);
    expectRow(rig.machine, 5, 1,
              {{0x0E, "[options] "},
               {0x07, "can be any number of the following. Parameters to options"}});
    expectRow(
        rig.machine, 6, 1,
        {{0x07, "          are delimited with a colon \":\". Example "}, {0x03, "/COLORS:256"}});
    expectEmptyRow(rig.machine, 7);

    // An option row starts with a five-cell bullet, so the option name begins at column 6 and its
    // description follows directly in 07h.
    const auto entry = [&](uint8_t row, const std::string& option, const std::string& text) {
        expectRow(rig.machine, row, 1,
                  {{0x04, "   " + bytes(0xFE) + " "}, {0x0E, option}, {0x07, text}});
    };
    // An empty text stands for a row that must be blank across its whole width.
    const auto plain = [&](uint8_t row, const std::string& text) {
        if (text.empty())
            expectEmptyRow(rig.machine, row);
        else
            expectRow(rig.machine, row, 1, {{0x07, text}});
    };
    entry(8, "/4DOS ", "Writes 4DOS descriptions of file(s)");
    entry(9, "/COLORS:< 256 | 32768 > ", "Sets the number of colors for converted file");
    entry(10, "/COMP:< RLE | NONE > ", "Sets the compression technique used in file");
    // The continuation lines up with the description above it: 5 bullet cells and the 21
    // characters of the /COMP option give 26 spaces. The /PALN option is one character shorter, so
    // its continuation below has 25.
    plain(11, std::string(26, ' ') + "conversion");
    entry(12, "/CONV ", "Converts source file to ORX format");
    entry(13, "/INFO ", "Provides information about file(s)");
    entry(14, "/MODE:<x> ", "Uses graphic mode x");
    const char* modeLines[] = {
        "",
        " Available ET-4000 Hicolor Modes:",
        "   0 = 320x200x32k                1 = 640x350x32k",
        "   2 = 640x480x32k                3 = 640x400x32k",
        "   4 = 800x600x32k",
        " Available VESA BIOS 256 Color Modes:",
        "   5 = 640x400x256                6 = 640x480x256",
        "   7 = 800x600x256                8 = 1024x768x256",
        " Available ET-4000 256 Color Modes:",
        "   9 = 320x200x256                A = 640x350x256",
        "   B = 640x400x256                C = 640x480x256",
        "   D = 800x600x256                E = 1024x768x256",
        "",
    };
    // The thirteen mode lines, with a blank one at each end, fill rows 15 to 27, so the /PALN
    // entry must follow on row 28. Adding a mode line moves every later row number.
    uint8_t row = 15;
    for (const char* line : modeLines)
        plain(row++, line);
    entry(28, "/PALN:< 0 | 1 | 2 > ", "Sets which internal palette number to use for 256");
    plain(29, std::string(25, ' ') + "color conversions");
    entry(30, "/PAUSE:[ + | - ] ", "Turns pausing off (-) or on (+)");
    entry(31, "/SOUND:[ + | - ] ", "Turns sound off (-) or on (+)");
    expectEmptyRow(rig.machine, 32);
    EXPECT_EQ(rig.row(), 32);
    EXPECT_EQ(rig.console.centerWidth(), 76);
}

TEST(Screens, ListHeaderIsABoxOfColumnTitles)
{
    Rig rig;
    showListHeader(rig.console);
    expectEmptyRow(rig.machine, 0);
    expectRow(rig.machine, 1, 1, {std::begin(BoxTop), std::end(BoxTop)});
    // The border and its space take 2 cells, the titles 53, the padding 21 and the right border 1,
    // again 77 in all.
    expectRow(rig.machine, 2, 1,
              {{0x70, bytes(0xB3) + " "},
               {0x7F, "Filename      Type    Resolution      Colors  Message" +
                          std::string(21, ' ') + bytes(0xB3)}});
    expectRow(rig.machine, 3, 1, {std::begin(BoxBottom), std::end(BoxBottom)});
    EXPECT_EQ(rig.row(), 4);
    EXPECT_EQ(rig.console.attribute(), 0x7F);
    EXPECT_EQ(rig.console.centerWidth(), 76);
}

// Each case lists the cells from column 1. A normal line gives 16 cells to the name, 9 to the
// type, 15 to the resolution and 7 to the colours, then the message.
TEST(Screens, ListLinesPlaceEachColumn)
{
    struct Case {
        const char* name;
        const char* type;
        // Height comes before width, as in showListLine, so 480, 640 is shown as 640x480. The
        // width is right-aligned in four cells: 1024 fills them and 3 gets three spaces in front.
        int16_t height, width, colours;
        std::vector<Segment> cells; // from column 1
    };
    // Colour code -2 gives 16.8m, -1 gives 32768, and a positive code is printed as a number
    // right-aligned in five cells. With width 0, resolution and colours are both asterisks in 04h,
    // so they form one segment. The 15-character name takes 18 cells instead of 16 and pushes the
    // later columns two to the right.
    const Case cases[] = {
        {"SKY.TGA",
         "Targa",
         480,
         640,
         -2,
         {{0x02, " SKY.TGA        "},
          {0x0F, "Targa    "},
          {0x03, " 640x480       "},
          {0x09, "16.8m  "},
          {0x0F, "Displayable"}}},
        {"NOTHING.XYZ",
         "",
         0,
         0,
         0,
         {{0x02, " NOTHING.XYZ    "},
          {0x0F, "         "},
          {0x04, " *******       *****  "},
          {0x0F, "Displayable"}}},
        {"A.GIF",
         "GIF",
         1,
         1024,
         16,
         {{0x02, " A.GIF          "},
          {0x0F, "GIF      "},
          {0x03, "1024x1" + std::string(9, ' ')},
          {0x09, "   16  "},
          {0x0F, "Displayable"}}},
        {"B.BMP",
         "BMP",
         200,
         320,
         256,
         {{0x02, " B.BMP          "},
          {0x0F, "BMP      "},
          {0x03, " 320x200       "},
          {0x09, "  256  "},
          {0x0F, "Displayable"}}},
        {"C.ORX",
         "ORX",
         350,
         640,
         -1,
         {{0x02, " C.ORX          "},
          {0x0F, "ORX      "},
          {0x03, " 640x350       "},
          {0x09, "32768  "},
          {0x0F, "Displayable"}}},
        {"A-LONG-NAME.TGA",
         "Targa",
         2,
         3,
         -2,
         {{0x02, " A-LONG-NAME.TGA  "},
          {0x0F, "Targa    "},
          {0x03, "   3x2         "},
          {0x09, "16.8m  "},
          {0x0F, "Displayable"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case keeps the cells and attribute of the previous line out of
        // the comparison.
        Rig rig;
        // Row 5, column 1: the line begins at the hardware cursor, without a line feed in front of
        // it.
        rig.machine.pc().bios.setCursorPosition(0, 5, 1);
        showListLine(rig.console, c.name, c.type, c.height, c.width, c.colours, "Displayable",
                     0x0F);
        expectRow(rig.machine, 5, 1, c.cells);
        EXPECT_EQ(rig.console.attribute(), 0x0F);
    }
}

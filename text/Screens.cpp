// text/Screens.cpp
// The banner, the usage text and the /INFO list, each a fixed run of console
// writes in fixed attributes.
#include "text/Screens.h"

#include "base/BuildStamp.h"
#include "base/Format.h"

#include <cstdio>
#include <string>

namespace {

// Paints the program's fixed colour screens as runs of short writes, each with its attribute.
// Position comes from the console: the centring width turns into a left margin at each line feed,
// so it has to be set before the line feed that starts a row. The attribute is console state too,
// and plain writeString calls take the one set last. Banner and list header share the box edges
// and write their own middle row between them, which must come to the same 77 columns.
constexpr uint8_t Corner = 0xDA;      // top left
constexpr uint8_t CornerRight = 0xBF; // top right
constexpr uint8_t CornerBottom = 0xC0;
constexpr uint8_t CornerEnd = 0xD9;
constexpr uint8_t Horizontal = 0xC4;
constexpr uint8_t Vertical = 0xB3;
constexpr uint8_t FullBlock = 0xDB;
constexpr uint8_t SmallSquare = 0xFE;

/// A text of `count` copies of one byte.
std::string repeated(uint8_t character, size_t count)
{
    return std::string(count, char(character));
}

/// The top edge of a 77-column box: corner and rule in 70h, right corner in 7Fh.
void boxTop(TextConsole& console)
{
    // 1 + 75 columns here and the corner below make 77. With centring width 76 on an 80-column
    // screen the margin is 40 - 38 - 1 = 1, so the box covers columns 1 to 77.
    console.writeStringAttr(0x70, std::string(1, char(Corner)) + repeated(Horizontal, 75));
    console.writeStringAttr(0x7F, std::string(1, char(CornerRight)) + "\n");
}

/// The bottom edge: corner in 70h, rule and right corner in 7Fh.
void boxBottom(TextConsole& console)
{
    console.putCharAttr(0x70, CornerBottom);
    console.writeStringAttr(0x7F, repeated(Horizontal, 75) + char(CornerEnd) + "\n");
}

// Printed as the continuation of /MODE, whose description already ends its row; the leading line
// feed therefore leaves a blank row.
constexpr char ModeList[] = "\n"
                            " Available ET-4000 Hicolor Modes:\n"
                            "   0 = 320x200x32k                1 = 640x350x32k\n"
                            "   2 = 640x480x32k                3 = 640x400x32k\n"
                            "   4 = 800x600x32k\n"
                            " Available VESA BIOS 256 Color Modes:\n"
                            "   5 = 640x400x256                6 = 640x480x256\n"
                            "   7 = 800x600x256                8 = 1024x768x256\n"
                            " Available ET-4000 256 Color Modes:\n"
                            "   9 = 320x200x256                A = 640x350x256\n"
                            "   B = 640x400x256                C = 640x480x256\n"
                            "   D = 800x600x256                E = 1024x768x256\n"
                            "\n";

/// One documented option of the usage text.
struct UsageEntry {
    // Ends with a blank, the only gap between option and description.
    const char* option;
    const char* description;
    const char* continuation; ///< written after the description, or null
};

// Listed in screen order. The last text of each entry ends with a line feed, so the next bullet
// starts on a row of its own.
constexpr UsageEntry UsageEntries[] = {
    {"/4DOS ", "Writes 4DOS descriptions of file(s)\n", nullptr},
    {"/COLORS:< 256 | 32768 > ", "Sets the number of colors for converted file\n", nullptr},
    {"/COMP:< RLE | NONE > ", "Sets the compression technique used in file\n",
     "                          conversion\n"},
    {"/CONV ", "Converts source file to ORX format\n", nullptr},
    {"/INFO ", "Provides information about file(s)\n", nullptr},
    {"/MODE:<x> ", "Uses graphic mode x\n", ModeList},
    {"/PALN:< 0 | 1 | 2 > ", "Sets which internal palette number to use for 256\n",
     "                         color conversions\n"},
    {"/PAUSE:[ + | - ] ", "Turns pausing off (-) or on (+)\n", nullptr},
    {"/SOUND:[ + | - ] ", "Turns sound off (-) or on (+)\n", nullptr},
};

} // namespace

void showBanner(TextConsole& console)
{
    // The console keeps its own cursor; this takes over the hardware position, so that output goes
    // on where the screen was left.
    console.syncCursor();
    console.setCenterWidth(76);
    console.putChar('\n');
    boxTop(console);

    console.writeStringAttr(0x70, std::string(1, char(Vertical)) + " ");
    // Fifteen blocks, one for each colour from 01h to 0Fh; the ramp after the title runs back
    // down.
    for (uint8_t colour = 0x01; colour <= 0x0F; ++colour)
        console.putCharAttr(colour, FullBlock);
    console.writeStringAttr(0x71, "  Quarvix");
    console.writeStringAttr(0x7F, " v");
    // The other pieces of this row take 73 columns, so a four-character version puts the right
    // edge exactly below the corner. Another length moves it.
    console.writeStringAttr(0x7F, VersionText);
    console.writeStringAttr(0x73, std::string(" ") + char(SmallSquare) + " ");
    console.writeStringAttr(0x7F, "HiColor Viewing Utility  ");
    for (uint8_t colour = 0x0F; colour >= 0x01; --colour)
        console.putCharAttr(colour, FullBlock);
    console.writeStringAttr(0x7F, std::string(" ") + char(Vertical) + "\n");
    boxBottom(console);

    // Set before the line feed, which leaves a blank row and starts the next at the new margin: 40
    // - 28 - 1 = 11 on 80 columns.
    console.setCenterWidth(56);
    console.putChar('\n');
    console.writeStringAttr(0x03, std::string(1, char(SmallSquare)) + " ");
    console.writeStringAttr(0x0E, "Compiled ");
    console.writeStringAttr(0x02, BuildDate);
    console.writeStringAttr(0x0E, " at ");
    console.writeStringAttr(0x02, BuildTime);
    console.putChar('\n');
}

void showUsage(TextConsole& console)
{
    console.syncCursor();
    console.setCenterWidth(76);
    console.putChar('\n');

    console.writeStringAttr(0x07, "Usage: ");
    console.writeStringAttr(0x0F, "Quarvix.exe ");
    console.writeStringAttr(0x02, "<filename>");
    console.writeStringAttr(0x0E, " [options]\n\n");
    console.writeStringAttr(0x02, "<filename> ");
    console.writeStringAttr(0x07, "can be a single filename or wildcards.\n\n");
    console.writeStringAttr(0x0E, "[options] ");
    console.writeStringAttr(0x07, "can be any number of the following. Parameters to options\n");
    // Keeps attribute 07h from the write before it.
    console.writeString("          are delimited with a colon \":\". Example ");
    console.writeStringAttr(0x03, "/COLORS:256\n\n");

    const std::string bullet = std::string("   ") + char(SmallSquare) + " ";
    for (const UsageEntry& entry : UsageEntries) {
        console.writeStringAttr(0x04, bullet);
        console.writeStringAttr(0x0E, entry.option);
        console.writeStringAttr(0x07, entry.description);
        // Continuations go out in the description's 07h; for /MODE this is the whole mode list.
        if (entry.continuation)
            console.writeString(entry.continuation);
    }
}

void showListHeader(TextConsole& console)
{
    // Here the first line feed starts from the console's own cursor. It also moves the hardware
    // cursor, so the syncCursor after it reads back that same position.
    console.setCenterWidth(76);
    console.putChar('\n');
    console.syncCursor();
    boxTop(console);
    console.writeStringAttr(0x70, std::string(1, char(Vertical)) + " ");
    // The titles are padded to 74 columns: with the edge and blank before them and the edge after
    // them, 2 + 74 + 1 = 77. "Type" and "Colors" start at offsets 16 and 40, where showListLine
    // puts those fields.
    console.writeStringAttr(0x7F, "Filename      Type    Resolution      Colors  Message"
                                  "                     ");
    console.writeStringAttr(0x7F, std::string(1, char(Vertical)) + "\n");
    boxBottom(console);
}

// Height comes before width in the parameters although the line prints width first; both are
// int16_t, so swapped arguments would compile unnoticed.
void showListLine(TextConsole& console, std::string_view fileName, std::string_view typeName,
                  int16_t height, int16_t width, int16_t colourCode, std::string_view message,
                  uint8_t messageAttribute)
{
    console.syncCursor();
    // A name may hold any byte: each shows as its glyph.
    console.writeGlyphsAttr(0x02, format(" %-13s", std::string(fileName).c_str()));
    console.writeString("  ");
    console.writeStringAttr(0x0F, format("%-6s", std::string(typeName).c_str()));
    console.writeString("   ");
    // The stars and the formatted size are both 9 columns wide (4 + 1 + 4), which keeps the
    // colours column in place; 640 by 480 gives " 640x480 ".
    if (width == 0)
        console.writeStringAttr(0x04, " ******* ");
    else
        console.writeStringAttr(0x03, format("%4dx%-4d", int(width), int(height)));
    console.writeString("      ");
    // -1 and -2 stand for colour counts too large for an int16_t. Each of the fixed texts is five
    // columns wide, like "%5d".
    switch (colourCode) {
    case 0:
        console.writeStringAttr(0x04, "*****");
        break;
    case -1:
        console.writeStringAttr(0x09, "32768");
        break;
    case -2:
        console.writeStringAttr(0x09, "16.8m");
        break;
    default:
        console.writeStringAttr(0x09, format("%5d", int(colourCode)));
        break;
    }
    console.writeString("  ");
    // The message's attribute stays current for whatever is written next.
    console.writeStringAttr(messageAttribute, message);
}

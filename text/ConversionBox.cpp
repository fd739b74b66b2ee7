// text/ConversionBox.cpp
// Draws the conversion progress box.
#include "text/ConversionBox.h"

#include <algorithm>
#include <string>

namespace {

// Draws the box top to bottom as a stream of console writes, each row but the last ending in its
// own line feed, and notes where each value cell falls as its label goes by. Because those line
// feeds may scroll the screen, the noted rows are corrected once everything is drawn. Each row's
// inner part must add up to 44 cells, or the right border goes ragged.
constexpr uint8_t LightEdge = 0x7F; ///< white on grey: text and the top-left edge
constexpr uint8_t DarkEdge = 0x70;  ///< black on grey: the bottom-right edge
constexpr uint8_t TitleColour = 0x71;
constexpr uint8_t ValueColour = 0x7E;

constexpr char TopLeft = char(0xDA);
constexpr char TopRight = char(0xBF);
constexpr char BottomLeft = char(0xC0);
constexpr char BottomRight = char(0xD9);
constexpr char Horizontal = char(0xC4);
constexpr char Vertical = char(0xB3);

std::string spaces(size_t count)
{
    return std::string(count, ' ');
}

/// The right part of every inner line: blanks, the border and a line feed.
void endRow(TextConsole& console, size_t blanks)
{
    // Callers pass the blanks that bring the row to 44: the title row has 16 + 16 + 12.
    console.writeStringAttr(DarkEdge, spaces(blanks) + Vertical + " \n");
}

/// One labelled row; records the cell just after the label.
void labelledRow(TextConsole& console, const char* label, CellPosition& cell)
{
    console.writeStringAttr(LightEdge, std::string(" ") + Vertical + " ");
    console.writeStringAttr(LightEdge, label);
    // Must be read before endRow, whose line feed moves the position to the next row.
    console.getPosition(cell.column, cell.row);
    endRow(console, 30);
}

} // namespace

void showConversionBox(TextConsole& console, ConversionCells& cells)
{
    const std::string leftBorder = std::string(" ") + Vertical;

    console.syncCursor();
    console.setCenterWidth(46);
    console.putChar('\n');

    console.writeStringAttr(LightEdge, std::string(" ") + TopLeft + std::string(44, Horizontal));
    console.writeStringAttr(DarkEdge, std::string(1, TopRight) + " \n");

    console.writeStringAttr(LightEdge, leftBorder + spaces(16));
    console.writeStringAttr(TitleColour, "Converting Files");
    endRow(console, 12);

    console.writeStringAttr(LightEdge, leftBorder + spaces(13));
    console.writeStringAttr(ValueColour, spaces(19));
    endRow(console, 12);

    // Source starts 14 cells in, level with the recorded value cells (a blank and a 13-character
    // label); Destination starts at 14 + 6 + 9 = 29, which is DestinationOffset further right.
    console.writeStringAttr(LightEdge, leftBorder + spaces(14) + "Source" + spaces(9) +
                                           "Destination" + spaces(4));
    console.writeStringAttr(DarkEdge, std::string(1, Vertical) + " \n");

    // Counts only scrolls from the Name row on, since earlier ones happen before any cell is
    // recorded.
    console.resetScrollCount();
    labelledRow(console, "Name         ", cells.nameCell);
    labelledRow(console, "Type         ", cells.typeCell);
    labelledRow(console, "Resolution   ", cells.resolutionCell);
    labelledRow(console, "Colors       ", cells.colorsCell);
    labelledRow(console, "Compression  ", cells.compressionCell);

    console.writeStringAttr(LightEdge, leftBorder + spaces(10));
    console.writeStringAttr(ValueColour, spaces(19));
    endRow(console, 15);

    labelledRow(console, "Current Line ", cells.currentLineCell);

    console.writeStringAttr(LightEdge, std::string(" ") + BottomLeft);
    console.writeStringAttr(DarkEdge, std::string(44, Horizontal) + BottomRight + " ");

    // Set before the line feed that ends the bottom row, so that what follows the box starts at
    // the margin for width 56.
    console.setCenterWidth(56);
    console.putChar('\n');

    const uint8_t scrolls = console.getScrollCount();
    console.getPosition(cells.belowCell.column, cells.belowCell.row);

    // Rows recorded before the screen scrolled moved up with it: each by the
    // scrolls among the line feeds written after it.
    const struct {
        CellPosition* cell;
        uint8_t lineFeedsAfter;
    } recorded[] = {{&cells.nameCell, 8},        {&cells.typeCell, 7},
                    {&cells.resolutionCell, 6},  {&cells.colorsCell, 5},
                    {&cells.compressionCell, 4}, {&cells.currentLineCell, 2}};
    // With 3 scrolls, a name recorded on row 19 moves to 16, but the current line on row 24 only
    // to 22, as just 2 line feeds follow it. The minimum holds because scrolling, once begun, goes
    // on with every later line feed.
    for (const auto& entry : recorded)
        entry.cell->row = uint8_t(entry.cell->row - std::min(scrolls, entry.lineFeedsAfter));
}

std::string nameInBox(std::string_view name)
{
    constexpr size_t width = ConversionCells::NameWidth;
    // Exactly 14 bytes fit uncut; the test also keeps the unsigned subtraction from wrapping.
    if (name.size() <= width)
        return std::string(name) + spaces(width - name.size());
    return std::string(name.substr(0, width - 1)) + ConversionCells::CutMark;
}

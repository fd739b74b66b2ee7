// text/ConversionBoxTest.cpp
// The conversion box: its drawing and where its value cells lie, with and
// without scrolling while it is drawn.
#include "text/ConversionBox.h"

#include "pc/Machine.h"
#include "tests/support/ConsoleRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A console whose cursor starts on `startRow`.
struct Rig : testing_support::ConsoleRig {
    explicit Rig(uint8_t startRow) : ConsoleRig(config(startRow)) { console.moveTo(0, startRow); }
    static pc::MachineConfig config(uint8_t row)
    {
        pc::MachineConfig settings;
        settings.cursorRow = row;
        return settings;
    }
};

TEST(ConversionBox, DrawnInGreyWithItsCellsAfterTheLabels)
{
    Rig rig(2);
    ConversionCells cells;
    showConversionBox(rig.console, cells);
    pc::Machine& m = rig.machine;

    // Twelve rows from the one below the start, columns 16 to 63.
    const uint8_t top = 3;
    EXPECT_EQ(m.rowText(top).substr(16, 48),
              std::string(" \xDA") + std::string(44, '\xC4') + "\xBF ");
    EXPECT_EQ(m.rowText(top + 1).substr(16, 48),
              " \xB3                Converting Files            \xB3 ");
    EXPECT_EQ(m.rowText(top + 3).substr(16, 48),
              " \xB3              Source         Destination    \xB3 ");
    EXPECT_EQ(m.rowText(top + 4).substr(16, 48),
              " \xB3 Name         " + std::string(30, ' ') + "\xB3 ");
    EXPECT_EQ(m.rowText(top + 10).substr(16, 48),
              " \xB3 Current Line " + std::string(30, ' ') + "\xB3 ");
    EXPECT_EQ(m.rowText(top + 11).substr(16, 48),
              std::string(" \xC0") + std::string(44, '\xC4') + "\xD9 ");

    // Light top-left edge, dark bottom-right edge, the title and the strips.
    EXPECT_EQ(m.attrAt(17, top), 0x7F);
    EXPECT_EQ(m.attrAt(61, top), 0x7F);
    EXPECT_EQ(m.attrAt(62, top), 0x70);
    EXPECT_EQ(m.attrAt(34, top + 1), 0x71);
    EXPECT_EQ(m.attrAt(31, top + 2), 0x7E);
    EXPECT_EQ(m.attrAt(28, top + 9), 0x7E);
    EXPECT_EQ(m.attrAt(20, top + 4), 0x7F);
    EXPECT_EQ(m.attrAt(62, top + 4), 0x70);
    EXPECT_EQ(m.attrAt(17, top + 11), 0x7F);
    EXPECT_EQ(m.attrAt(18, top + 11), 0x70);

    const struct {
        const char* name;
        CellPosition cell;
        uint8_t row;
    } expected[] = {
        {"name", cells.nameCell, uint8_t(top + 4)},
        {"type", cells.typeCell, uint8_t(top + 5)},
        {"resolution", cells.resolutionCell, uint8_t(top + 6)},
        {"colors", cells.colorsCell, uint8_t(top + 7)},
        {"compression", cells.compressionCell, uint8_t(top + 8)},
        {"current line", cells.currentLineCell, uint8_t(top + 10)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.cell.column, 32);
        EXPECT_EQ(e.cell.row, e.row);
    }
    EXPECT_EQ(cells.belowCell.row, 2 + 13);
    EXPECT_EQ(cells.belowCell.column, 11);

    uint8_t column = 0, row = 0;
    rig.console.getPosition(column, row);
    EXPECT_EQ(column, cells.belowCell.column);
    EXPECT_EQ(row, cells.belowCell.row);
    EXPECT_EQ(rig.console.centerWidth(), 56);
}

// Whatever the scrolling, each recorded cell still lies just after its label.
TEST(ConversionBox, CellsFollowTheirLabelsWhenTheScreenScrolls)
{
    for (const uint8_t start : std::initializer_list<uint8_t>{24, 22, 19, 14}) {
        SCOPED_TRACE("start row " + std::to_string(start));
        Rig rig(start);
        ConversionCells cells;
        showConversionBox(rig.console, cells);
        const pc::Machine& m = rig.machine;
        const struct {
            CellPosition cell;
            const char* label;
        } rows[] = {
            {cells.nameCell, "Name         "},        {cells.typeCell, "Type         "},
            {cells.resolutionCell, "Resolution   "},  {cells.colorsCell, "Colors       "},
            {cells.compressionCell, "Compression  "}, {cells.currentLineCell, "Current Line "},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.label);
            EXPECT_EQ(m.rowText(r.cell.row).substr(r.cell.column - 13, 13), r.label);
        }
        if (start == 24) {
            EXPECT_EQ(rig.console.getScrollCount(), 8);
            EXPECT_EQ(cells.belowCell.row, 24);
        }
        if (start == 14) {
            // The last three line feeds scroll: the current line's cell, drawn
            // on the last row, moves up by two and the name's by three.
            EXPECT_EQ(rig.console.getScrollCount(), 3);
            EXPECT_EQ(cells.nameCell.row, 14 + 5 - 3);
            EXPECT_EQ(cells.currentLineCell.row, 24 - 2);
        }
    }
}

} // namespace

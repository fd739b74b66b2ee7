// host/ScreenRenderer.cpp
// Inline drawing of the colour text screen on a terminal.
#include "host/ScreenRenderer.h"

#include "base/Cp437.h"

#include <algorithm>

namespace host {

namespace {

// Keeps in shown_ a copy of what the terminal displays, compares each new screen state with it and
// writes sequences only for the cells that differ. present, scrollUp and finish each run
// drawChanges first and then place the cursor, scroll or leave. They share the tracked position,
// colours and cursor visibility, so their output must reach the terminal whole and in order, or
// the next comparison starts from a wrong picture. invalidate discards that picture once something
// else has written to the terminal.
constexpr uint32_t Unknown = 0x10000; // a cell the terminal may show anything in

uint8_t clampSize(unsigned size, unsigned least)
{
    if (size == 0)
        return uint8_t(least);
    // With a least of 80, a size of 60 gives 80 and 300 gives 255, so the cast cannot lose bits.
    return uint8_t(std::clamp(size, least, 255u));
}

} // namespace

void emulatedSize(unsigned terminalColumns, unsigned terminalRows, uint8_t& columns, uint8_t& rows)
{
    columns = clampSize(terminalColumns, 80);
    rows = clampSize(terminalRows, 25);
}

ScreenRenderer::ScreenRenderer(uint8_t columns, uint8_t rows, unsigned terminalColumns,
                               unsigned terminalRows, TextColours depth)
    : columns_(columns), rows_(rows), terminalColumns_(std::max(terminalColumns, 1u)),
      terminalRows_(std::max(terminalRows, 1u)),
      shownColumns_(std::min<unsigned>(columns, terminalColumns_)),
      rowOffset_(int(terminalRows_) - int(rows)), shown_(size_t(columns) * rows, 0)
{
    // All 256 sequences are built once, so drawing a cell only appends a ready string.
    sgr_.reserve(256);
    for (unsigned attribute = 0; attribute < 256; ++attribute)
        sgr_.push_back(sgrForAttribute(uint8_t(attribute), depth));
}

uint8_t ScreenRenderer::emulatedRow(unsigned terminalRow) const
{
    if (rows_ == 0)
        return 0;
    // With 25 rows on a 20-row terminal rowOffset_ is -5, so terminal row 0 gives emulated row 5.
    return uint8_t(std::clamp(int(terminalRow) - rowOffset_, 0, int(rows_) - 1));
}

bool ScreenRenderer::visible(unsigned row) const
{
    const int at = int(row) + rowOffset_;
    return at >= 0 && at < int(terminalRows_);
}

void ScreenRenderer::moveTo(unsigned terminalRow, unsigned terminalColumn, std::string& out)
{
    out += "\x1b[";
    out += std::to_string(terminalRow + 1);
    out += ';';
    out += std::to_string(terminalColumn + 1);
    out += 'H';
    knownPosition_ = true;
    atRow_ = terminalRow;
    atColumn_ = terminalColumn;
}

void ScreenRenderer::resetColours(std::string& out)
{
    if (colours_ != -1)
        out += "\x1b[0m";
    colours_ = -1;
}

void ScreenRenderer::drawChanges(std::span<const uint8_t> cells, std::string& out)
{
    const size_t cellCount = std::min(shown_.size(), cells.size() / 2);
    for (unsigned row = 0; row < rows_; ++row) {
        if (!visible(row))
            continue;
        const unsigned onTerminal = terminalRow(row);
        for (unsigned column = 0; column < shownColumns_; ++column) {
            const size_t index = size_t(row) * columns_ + column;
            if (index >= cellCount)
                return;
            const uint8_t character = cells[index * 2];
            const uint8_t attribute = cells[index * 2 + 1];
            const uint32_t cell = uint32_t(character) | uint32_t(attribute) << 8;
            if (shown_[index] == cell)
                continue;
            shown_[index] = cell;
            if (!cursorHidden_) {
                out += "\x1b[?25l";
                cursorHidden_ = true;
            }
            cursorPlaced_ = false;
            // A glyph moves the terminal's cursor on by itself, so a run of changed neighbours
            // needs only one move at its start.
            if (!knownPosition_ || atRow_ != onTerminal || atColumn_ != column)
                moveTo(onTerminal, column, out);
            // NOTE: a NUL in attribute 0 is an empty cell (what the console
            // scrolls in and blanks lines with); it is drawn in the terminal's
            // own colours, like the lines a terminal scroll brings in.
            const int colours = cell == 0 ? -1 : attribute;
            if (colours != colours_) {
                out += colours < 0 ? std::string("\x1b[0m") : sgr_[attribute];
                colours_ = colours;
            }
            appendUtf8(out, cp437ToUnicode(character));
            ++atColumn_;
            if (atColumn_ >= terminalColumns_)
                knownPosition_ = false; // the terminal may or may not have wrapped
        }
    }
}

void ScreenRenderer::present(std::span<const uint8_t> cells, uint8_t cursorColumn,
                             uint8_t cursorRow, std::string& out)
{
    if (shown_.empty())
        return;
    drawChanges(cells, out);
    // A cursor in the rows hidden above the terminal is put on its top line. The subtractions
    // cannot wrap, since an empty screen has already returned.
    const unsigned row = std::max(int(std::min(cursorRow, uint8_t(rows_ - 1))) + rowOffset_, 0);
    const unsigned column = std::min<unsigned>(cursorColumn, shownColumns_ - 1);
    if (cursorPlaced_ && cursorRow_ == row && cursorColumn_ == column && !cursorHidden_)
        return;
    moveTo(row, column, out);
    if (cursorHidden_ || !cursorPlaced_)
        out += "\x1b[?25h";
    cursorHidden_ = false;
    cursorPlaced_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

void ScreenRenderer::scrollUp(std::span<const uint8_t> cells, std::string& out)
{
    if (shown_.empty())
        return;
    // Pending changes must be drawn before the line feed, or the scrollback would receive an
    // outdated top row.
    drawChanges(cells, out);
    // Many terminals fill a scrolled-in line with the current background, and shown_ records the
    // new row as empty cells in reset colours.
    resetColours(out);
    // A line feed scrolls only from the bottom row. Starting at column 0, it ends there whether or
    // not the output adds a carriage return.
    moveTo(terminalRows_ - 1, 0, out);
    out += '\n';
    cursorPlaced_ = false;
    std::move(shown_.begin() + columns_, shown_.end(), shown_.begin());
    std::fill(shown_.end() - columns_, shown_.end(), 0);
}

void ScreenRenderer::finish(std::span<const uint8_t> cells, uint8_t cursorColumn, uint8_t cursorRow,
                            std::string& out)
{
    if (shown_.empty())
        return;
    drawChanges(cells, out);
    unsigned row = std::min(cursorRow, uint8_t(rows_ - 1));
    // A cursor at column 4 of row 10 exits on row 11, one at column 0 stays on row 10.
    unsigned exitRow = row + (cursorColumn > 0 ? 1 : 0);
    for (unsigned below = row + 1; below < rows_; ++below) {
        if (!visible(below))
            continue;
        for (unsigned column = 0; column < shownColumns_; ++column) {
            const uint32_t cell = shown_[size_t(below) * columns_ + column];
            if (cell != Unknown && !isBlankGlyph(uint8_t(cell))) {
                exitRow = below + 1;
                break;
            }
        }
    }
    // Rows above the terminal's top cannot hold the cursor, so the exit moves down to the first
    // visible one.
    while (!visible(exitRow) && exitRow < rows_)
        ++exitRow;
    resetColours(out);
    if (exitRow < rows_) {
        moveTo(terminalRow(exitRow), 0, out);
    } else {
        // An exit row equal to rows_ lies below the screen, so a line feed on the bottom row makes
        // a fresh line.
        moveTo(terminalRows_ - 1, 0, out);
        out += '\n';
    }
    out += "\x1b[?25h";
    cursorHidden_ = false;
    cursorPlaced_ = false;
}

void ScreenRenderer::invalidate()
{
    // Unknown has bit 16 set while a cell uses bits 0-15, so every comparison fails and the cell
    // is drawn.
    std::fill(shown_.begin(), shown_.end(), Unknown);
    knownPosition_ = false;
    cursorPlaced_ = false;
    cursorHidden_ = false;
    // This matches neither an attribute nor the reset state -1, so the next cell drawn sends its
    // colours.
    colours_ = -2;
}

} // namespace host

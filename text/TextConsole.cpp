// text/TextConsole.cpp
// The text console: cells straight into text memory, its own cursor, wrap,
// scroll, margins, tabs, the paging prompt and the monochrome screen.
#include "text/TextConsole.h"

#include <algorithm>
#include <cstring>

namespace {

// Every cell written to the monochrome screen gets this attribute; attribute_ applies to the
// colour screen only.
constexpr uint8_t MonoAttribute = 0x07;
constexpr uint8_t PromptAttribute = 14;
constexpr uint8_t PromptKeyAttribute = 4;

} // namespace

// Only the monochrome display is detected here. The geometry stays 0 until init, and until then
// storeCell drops every character, so init must come before any output.
TextConsole::TextConsole(pc::Pc& pc, ErrorReporter& reporter) : pc_(pc), reporter_(reporter)
{
    uint8_t active = 0;
    uint8_t alternate = 0;
    pc_.bios.readDisplayCombination(active, alternate);
    if (alternate == 0x01)
        monoPresent_ = 1;
}

void TextConsole::init(pc::TextScreen target)
{
    columns_ = pc_.biosData.readByte(0x4A);
    // The BIOS keeps the number of the last row, so 24 means 25 rows.
    rows_ = uint8_t(pc_.biosData.readByte(0x84) + 1);
    // The size comes from the geometry, so both dimensions must be read first: 80 by 25 needs 4000
    // bytes.
    saveBuffer_ = reporter_.allocate(screenBytes(), "TEXT", 118);
    pc_.bios.readCursorPosition(0, row_, column_);
    // Starting the saved position at the current cursor gives restoreScreen a valid place even
    // when saveCursor was never called.
    savedColumn_ = column_;
    savedRow_ = row_;
    lineCount_ = 0;
    target_ = target;
    monoColumns_ = pc::MonoColumns;
    monoRows_ = pc::MonoRows;
    monoColumn_ = 0;
    monoRow_ = 0;
}

size_t TextConsole::screenBytes() const
{
    return size_t(rows_) * columns_ * 2;
}

void TextConsole::saveScreen()
{
    if (!saveBuffer_)
        return;
    const std::span<uint8_t> screen = pc_.text.colourText();
    // The smaller size limits the copy, since the BIOS geometry may describe more cells than the
    // text memory holds.
    std::copy_n(screen.data(), std::min(screenBytes(), screen.size()), saveBuffer_.get());
}

void TextConsole::saveCursor()
{
    pc_.bios.readCursorPosition(0, savedRow_, savedColumn_);
}

void TextConsole::restoreScreen()
{
    if (saveBuffer_) {
        const std::span<uint8_t> screen = pc_.text.colourText();
        std::copy_n(saveBuffer_.get(), std::min(screenBytes(), screen.size()), screen.data());
    }
    setCursor(savedColumn_, savedRow_);
}

void TextConsole::syncCursor()
{
    pc_.bios.readCursorPosition(0, row_, column_);
}

void TextConsole::setCursor(uint8_t column, uint8_t row)
{
    pc_.bios.setCursorPosition(0, row, column);
}

void TextConsole::moveTo(uint8_t column, uint8_t row)
{
    column_ = column;
    row_ = row;
}

void TextConsole::getPosition(uint8_t& column, uint8_t& row) const
{
    column = column_;
    row = row_;
}

void TextConsole::clear()
{
    if (target_ == pc::TextScreen::Mono) {
        const std::span<uint8_t> screen = pc_.text.monoText();
        // The fill covers attribute bytes as well as characters, so a cleared cell has attribute
        // 20h and not attribute_.
        std::fill_n(screen.data(), std::min(monoScreenBytes(), screen.size()), uint8_t(0x20));
        monoColumn_ = 0;
        monoRow_ = 0;
    } else {
        const std::span<uint8_t> screen = pc_.text.colourText();
        std::fill_n(screen.data(), std::min(screenBytes(), screen.size()), uint8_t(0x20));
        column_ = 0;
        row_ = 0;
    }
    lineCount_ = 0;
    // With the position at the origin this neither wraps nor scrolls; it only moves the hardware
    // cursor, and only for the colour screen.
    advance();
}

void TextConsole::putChar(uint8_t character)
{
    switch (character) {
    case 0x0A:
        lineFeed();
        break;
    case 0x09: {
        const uint8_t column = target_ == pc::TextScreen::Mono ? monoColumn_ : column_;
        // From column 0 this gives 8 - 1 = 7 spaces, from column 7 it gives 8. The count is fixed
        // before the loop, so a tab at column 79 writes one space there and seven on the next row.
        const int spaces = 8 - (column + 1) % 8;
        // The spaces go through putChar, so they overwrite cells, take the attribute, and wrap or
        // scroll like text.
        for (int i = 0; i < spaces; ++i)
            putChar(' ');
        break;
    }
    case 0x08:
        // NOTE: a backspace at column 0 stays there rather than leaving the screen.
        if (target_ == pc::TextScreen::Mono) {
            if (monoColumn_ > 0)
                --monoColumn_;
        } else if (column_ > 0) {
            // Without a call to advance the hardware cursor stays behind until the next character
            // or line feed.
            --column_;
        }
        break;
    default:
        // The cell is stored before the wrap is checked, so a character in the last column moves
        // the position to the next row at once, and one in the last cell scrolls at once.
        storeCell(character);
        advance();
        break;
    }
}

void TextConsole::writeString(std::string_view text)
{
    for (char c : text) {
        if (c == '\0')
            break;
        putChar(uint8_t(c));
    }
}

void TextConsole::writeGlyphs(std::string_view text)
{
    for (const char c : text) {
        storeCell(uint8_t(c));
        advance();
    }
}

void TextConsole::announce(std::string_view message)
{
    if (!isMonoPresent())
        return;
    selectScreen(pc::TextScreen::Mono);
    writeString(message);
    selectScreen(pc::TextScreen::Colour);
}

void TextConsole::writeStringAttr(uint8_t attribute, std::string_view text)
{
    setAttribute(attribute);
    writeString(text);
}

void TextConsole::writeGlyphsAttr(uint8_t attribute, std::string_view text)
{
    setAttribute(attribute);
    writeGlyphs(text);
}

void TextConsole::putCharAttr(uint8_t attribute, uint8_t character)
{
    setAttribute(attribute);
    putChar(character);
}

void TextConsole::clearLine()
{
    // The column is reset even when the row is off the screen and nothing is blanked.
    column_ = 0;
    if (row_ >= rows_)
        return;
    const std::span<uint8_t> screen = pc_.text.colourText();
    const size_t start = size_t(row_) * columns_ * 2;
    if (start < screen.size())
        std::memset(screen.data() + start, 0,
                    std::min(size_t(columns_) * 2, screen.size() - start));
}

void TextConsole::setPaging(uint8_t flag)
{
    paging_ = flag;
    lineCount_ = 0;
}

void TextConsole::lineFeed()
{
    // NOTE: paging belongs to the colour screen: line feeds written to the
    // monochrome screen neither count towards a page nor raise the prompt.
    if (target_ == pc::TextScreen::Colour) {
        countRow();
        // A margin that would lie left of the screen is column 0.
        const int margin = centerWidth_ != 0 ? columns_ / 2 - centerWidth_ / 2 - 1 : 0;
        column_ = uint8_t(std::max(margin, 0));
        ++row_;
    } else {
        monoColumn_ = 0;
        ++monoRow_;
    }
    advance();
}

void TextConsole::countRow()
{
    ++lineCount_;
    if (lineCount_ == rows_ && paging_ == 1 && !prompting_)
        showPagingPrompt();
}

void TextConsole::showPagingPrompt()
{
    // The prompt's own line feed runs through lineFeed again. On a one-row screen it would reach
    // the page limit at once, and this flag keeps the prompt from nesting.
    prompting_ = true;
    // The prompt's line feed then counts as the first of the new page, so on 25 rows the next
    // prompt comes after 24 more.
    lineCount_ = 0;
    const uint8_t remembered = attribute_;
    writeStringAttr(PromptAttribute, "\nPress ");
    writeStringAttr(PromptKeyAttribute, "[anykey] ");
    writeStringAttr(PromptAttribute, "to continue...");
    (void)pc_.keyboard.readKey();
    // The prompt is wiped and the row stepped back, so that the caller's line feed lands on the
    // blanked row. On the last row, 24 becomes 23 here and 24 again in lineFeed.
    clearLine();
    attribute_ = remembered;
    if (row_ > 0)
        --row_;
    prompting_ = false;
}

void TextConsole::storeCell(uint8_t character)
{
    // Cells outside the screen are dropped; the next wrap brings the cursor back.
    if (target_ == pc::TextScreen::Mono) {
        const std::span<uint8_t> screen = pc_.text.monoText();
        const size_t at = (size_t(monoRow_) * monoColumns_ + monoColumn_) * 2;
        // The column needs its own check: a cell past the right edge would otherwise land at the
        // start of the next row.
        if (monoColumn_ < monoColumns_ && monoRow_ < monoRows_ && at + 1 < screen.size()) {
            screen[at] = character;
            screen[at + 1] = MonoAttribute;
        }
        ++monoColumn_;
    } else {
        const std::span<uint8_t> screen = pc_.text.colourText();
        const size_t at = (size_t(row_) * columns_ + column_) * 2;
        if (column_ < columns_ && row_ < rows_ && at + 1 < screen.size()) {
            screen[at] = character;
            screen[at + 1] = attribute_;
        }
        // The column moves on even when the cell was dropped, which lets advance see the overrun
        // and wrap.
        ++column_;
    }
}

void TextConsole::advance()
{
    // Past the right edge wraps to column 0 of the next row; past the last row
    // scrolls. A cursor that was moved off the screen comes back the same way.
    if (target_ == pc::TextScreen::Mono) {
        if (monoColumn_ >= monoColumns_) {
            monoColumn_ = 0;
            ++monoRow_;
        }
        if (monoRow_ >= monoRows_) {
            monoRow_ = uint8_t(monoRows_ - 1);
            scrollUp();
            ++scrollCount_;
        }
        return;
    }
    if (column_ >= columns_) {
        // NOTE: a row begun by running on past the last column counts towards
        // the page as a line feed does, so that no row of a long line scrolls
        // off unseen. The prompt comes first; the text runs on onto its row.
        countRow();
        column_ = 0;
        ++row_;
    }
    if (row_ >= rows_) {
        row_ = rows_ > 0 ? uint8_t(rows_ - 1) : 0;
        scrollUp();
        ++scrollCount_;
    }
    setCursor(column_, row_);
}

void TextConsole::scrollUp()
{
    const bool mono = target_ == pc::TextScreen::Mono;
    const uint8_t rows = mono ? monoRows_ : rows_;
    const size_t lineBytes = size_t(mono ? monoColumns_ : columns_) * 2;
    // With no rows, the subtraction below would give a huge byte count.
    if (rows == 0)
        return;
    const size_t scrollBytes = (rows - 1) * lineBytes;
    // Everything from the second line on moves to the start. On 80 by 25 that is 3840 bytes from
    // offset 160, and the last 160 bytes are then zeroed, attributes included.
    pc_.text.copyWithin(mono ? pc::TextScreen::Mono : pc::TextScreen::Colour, 0, lineBytes,
                        scrollBytes);
    const std::span<uint8_t> screen = mono ? pc_.text.monoText() : pc_.text.colourText();
    if (scrollBytes < screen.size())
        std::memset(screen.data() + scrollBytes, 0,
                    std::min(lineBytes, screen.size() - scrollBytes));
}

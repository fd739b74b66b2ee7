// text/TextConsole.h
// The text console: writes straight into text memory, wraps, scrolls, centres
// by a left margin, pages with a prompt, and drives the colour and the
// monochrome screen.
#pragma once

#include "base/MonoNotices.h"
#include "pc/Pc.h"
#include "text/ErrorReporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The one text console of a run. Writes outside a screen's memory are
/// dropped; the next wrap or scroll brings the cursor back onto the screen.
/// Paging belongs to the colour screen and counts its rows: a line feed and
/// text that runs on past the last column each start one, so a line wider
/// than the screen takes its rows of the page. The monochrome screen neither
/// counts towards a page nor raises the prompt.
class TextConsole final : public MonoNotices {
public:
    /// Every field 0; `monoPresent` from the display combination (01h as the
    /// alternate display).
    TextConsole(pc::Pc& pc, ErrorReporter& reporter);

    /// Reads the colour geometry from the BIOS data, allocates the save buffer
    /// (fatal 203, TEXT, 118), reads the cursor, sets up both screens.
    void init(pc::TextScreen target);
    /// Copies the colour screen into the save buffer.
    void saveScreen();
    /// Reads the hardware cursor (page 0) into the saved position.
    void saveCursor();
    /// Puts back the saved screen and hardware cursor; `column` and `row` stay.
    void restoreScreen();
    /// Reads the hardware cursor into the console's own position.
    void syncCursor();
    /// Places the hardware cursor; the console's position stays.
    void setCursor(uint8_t column, uint8_t row);
    /// Sets the console's position; the hardware cursor stays.
    void moveTo(uint8_t column, uint8_t row);
    /// The colour screen's write position, whatever the target.
    void getPosition(uint8_t& column, uint8_t& row) const;
    /// Fills the target screen with 20h bytes and homes its cursor.
    void clear();
    /// One byte to the target screen: line feed (margin, paging), tab (stops
    /// at columns 7, 15, ...), backspace (no erase), any other byte a glyph.
    void putChar(uint8_t character);
    /// putChar for each byte up to the end or the first NUL.
    void writeString(std::string_view text);
    /// Every byte of `text` as its glyph, control bytes included: for names,
    /// which may hold any byte and must never move the cursor on their own.
    void writeGlyphs(std::string_view text);
    /// Writes `message` on the monochrome screen, when there is one, and
    /// leaves the colour screen the target.
    void announce(std::string_view message) override;
    /// Sets the attribute, then writes the text; the attribute stays set.
    void writeStringAttr(uint8_t attribute, std::string_view text);
    /// Sets the attribute, then writes the text as glyphs (writeGlyphs).
    void writeGlyphsAttr(uint8_t attribute, std::string_view text);
    /// Sets the attribute, then writes the character.
    void putCharAttr(uint8_t attribute, uint8_t character);
    /// Blanks (zeroes) the colour line at the console's row; column 0.
    void clearLine();
    /// The attribute of characters written to the colour screen.
    void setAttribute(uint8_t attribute) { attribute_ = attribute; }
    /// Width of the block that line feeds centre; 0 for none.
    void setCenterWidth(uint8_t width) { centerWidth_ = width; }
    /// The screen that receives the console's output.
    void selectScreen(pc::TextScreen target) { target_ = target; }
    /// Switches the paging prompt on (1) or off and starts a new page.
    void setPaging(uint8_t flag);
    /// Scrolls of either screen are counted from here, modulo 256.
    void resetScrollCount() { scrollCount_ = 0; }
    uint8_t getScrollCount() const { return scrollCount_; }
    /// 1 when a monochrome adapter is the alternate display.
    uint8_t isMonoPresent() const { return monoPresent_; }

    // Read-only views of the console's state.

    uint8_t rows() const { return rows_; }
    uint8_t columns() const { return columns_; }
    uint8_t attribute() const { return attribute_; }
    uint8_t centerWidth() const { return centerWidth_; }
    pc::TextScreen target() const { return target_; }
    uint8_t lineCount() const { return lineCount_; }

private:
    void lineFeed();
    void countRow();
    void advance();
    void scrollUp();
    void showPagingPrompt();
    void storeCell(uint8_t character);
    size_t screenBytes() const;
    size_t monoScreenBytes() const { return size_t(monoRows_) * monoColumns_ * 2; }

    pc::Pc& pc_;
    ErrorReporter& reporter_;
    uint8_t rows_ = 0;
    uint8_t columns_ = 0;
    uint8_t column_ = 0;
    uint8_t row_ = 0;
    uint8_t attribute_ = 0;
    uint8_t centerWidth_ = 0;
    Bytes saveBuffer_;
    uint8_t savedColumn_ = 0;
    uint8_t savedRow_ = 0;
    uint8_t scrollCount_ = 0;
    pc::TextScreen target_ = pc::TextScreen::Colour;
    uint8_t monoPresent_ = 0;
    uint8_t monoColumns_ = 0;
    uint8_t monoRows_ = 0;
    uint8_t monoColumn_ = 0;
    uint8_t monoRow_ = 0;
    uint8_t paging_ = 0;
    uint8_t lineCount_ = 0;
    bool prompting_ = false; ///< the paging prompt is being written
};

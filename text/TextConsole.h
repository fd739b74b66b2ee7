// text/TextConsole.h
// The text console: writes straight into text memory, wraps, scrolls, centres
// by a left margin, pages with a prompt, and drives the colour and the
// monochrome screen.
#pragma once

#include "pc/Pc.h"
#include "text/ErrorReporter.h"

#include <cstdint>
#include <string_view>

enum ScreenTarget : uint8_t { ColorScreen = 0, MonoScreen = 1 };

class TextConsole {
public:
    /// Every field 0; `monoPresent` from the display combination (01h as the
    /// alternate display).
    TextConsole(pc::Pc& pc, ErrorReporter& reporter);

    /// Reads the colour geometry from the BIOS data, allocates the save buffer
    /// (fatal 203, TEXT, 118), reads the cursor, sets up both screens.
    void init(uint8_t target);
    void saveScreen();
    void saveCursor();
    /// Puts back the saved screen and hardware cursor; `column` and `row` stay.
    void restoreScreen();
    void syncCursor();
    void setCursor(uint8_t column, uint8_t row);
    void moveTo(uint8_t column, uint8_t row);
    void getPosition(uint8_t& column, uint8_t& row) const;
    void clear();
    void putChar(uint8_t character);
    /// putChar for each byte up to the end or the first NUL.
    void writeString(std::string_view text);
    void writeStringAttr(uint8_t attribute, std::string_view text);
    void putCharAttr(uint8_t attribute, uint8_t character);
    void clearLine();
    void setAttribute(uint8_t attribute) { attribute_ = attribute; }
    void setCenterWidth(uint8_t width) { centerWidth_ = width; }
    void selectScreen(uint8_t target) { target_ = target; }
    void setPaging(uint8_t flag);
    void resetScrollCount() { scrollCount_ = 0; }
    uint8_t getScrollCount() const { return scrollCount_; }
    uint8_t isMonoPresent() const { return monoPresent_; }

    uint8_t rows() const { return rows_; }
    uint8_t columns() const { return columns_; }
    uint8_t attribute() const { return attribute_; }
    uint8_t centerWidth() const { return centerWidth_; }
    uint8_t target() const { return target_; }
    uint8_t lineCount() const { return lineCount_; }

private:
    void lineFeed();
    void advance();
    void scrollUp();
    void showPagingPrompt();
    void storeCell(uint8_t character);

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
    uint8_t target_ = ColorScreen;
    uint8_t monoPresent_ = 0;
    uint8_t monoColumns_ = 0;
    uint8_t monoRows_ = 0;
    uint8_t monoColumn_ = 0;
    uint8_t monoRow_ = 0;
    uint8_t paging_ = 0;
    uint8_t lineCount_ = 0;
};

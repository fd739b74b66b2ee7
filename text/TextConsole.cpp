// text/TextConsole.cpp
// The text console.
#include "text/TextConsole.h"

// FIXME: the console is not built yet; these keep the program linking.
TextConsole::TextConsole(pc::Pc& pc, ErrorReporter& reporter) : pc_(pc), reporter_(reporter) {}
void TextConsole::init(uint8_t target) { target_ = target; }
void TextConsole::saveScreen() {}
void TextConsole::saveCursor() {}
void TextConsole::restoreScreen() {}
void TextConsole::syncCursor() {}
void TextConsole::setCursor(uint8_t, uint8_t) {}
void TextConsole::moveTo(uint8_t column, uint8_t row) { column_ = column, row_ = row; }
void TextConsole::getPosition(uint8_t& column, uint8_t& row) const { column = column_, row = row_; }
void TextConsole::clear() {}
void TextConsole::putChar(uint8_t) {}
void TextConsole::writeString(std::string_view text)
{
    for (char c : text)
        putChar(uint8_t(c));
}
void TextConsole::writeStringAttr(uint8_t attribute, std::string_view text)
{
    setAttribute(attribute);
    writeString(text);
}
void TextConsole::putCharAttr(uint8_t attribute, uint8_t character)
{
    setAttribute(attribute);
    putChar(character);
}
void TextConsole::clearLine() {}
void TextConsole::setPaging(uint8_t flag) { paging_ = flag, lineCount_ = 0; }
void TextConsole::lineFeed() {}
void TextConsole::advance() {}
void TextConsole::scrollUp() {}
void TextConsole::showPagingPrompt() {}
void TextConsole::storeCell(uint8_t) {}

// host/Transcript.cpp
// The colour text screen as plain text.
#include "host/Transcript.h"

#include "host/Cp437.h"

namespace host {

std::string transcriptLine(std::span<const uint8_t> rowCells)
{
    size_t length = rowCells.size() / 2;
    while (length > 0 && isBlankGlyph(rowCells[(length - 1) * 2]))
        --length;
    std::string line;
    for (size_t column = 0; column < length; ++column)
        appendUtf8(line, cp437ToUnicode(rowCells[column * 2]));
    return line;
}

std::string transcriptScreen(std::span<const uint8_t> cells, uint8_t columns, uint8_t rows)
{
    const size_t rowBytes = size_t(columns) * 2;
    std::string text;
    size_t keep = 0; // length of text up to the last row with something on it
    for (size_t row = 0; row < rows && (row + 1) * rowBytes <= cells.size(); ++row) {
        const std::string line = transcriptLine(cells.subspan(row * rowBytes, rowBytes));
        text += line;
        text += '\n';
        if (!line.empty())
            keep = text.size();
    }
    text.resize(keep);
    return text;
}

} // namespace host

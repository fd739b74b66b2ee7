// host/Transcript.cpp
// The colour text screen as plain text.
#include "host/Transcript.h"

#include "base/Cp437.h"

#include <algorithm>
#include <string_view>

namespace host {

std::string transcriptLine(std::span<const uint8_t> rowCells)
{
    return rowToUtf8(rowCells, TrailingBlanks::NulSpaceAndNoBreak);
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

std::string fatalLine(std::span<const uint8_t> cells, uint8_t columns, uint8_t rows)
{
    constexpr std::string_view Heading = "Fatal Error: ";
    const size_t cellCount = std::min(cells.size() / 2, size_t(columns) * rows);
    size_t found = cellCount;
    for (size_t at = 0; at + Heading.size() <= cellCount; ++at) {
        bool match = true;
        for (size_t i = 0; i < Heading.size() && match; ++i)
            match = cells[(at + i) * 2] == uint8_t(Heading[i]) && cells[(at + i) * 2 + 1] == 0x8C;
        if (match)
            found = at;
    }
    if (found == cellCount || columns == 0)
        return {};
    // The message runs on into the next row only where it filled its row.
    size_t start = found + Heading.size();
    size_t end = (start / columns + 1) * columns;
    while (end < cellCount && !isBlankGlyph(cells[(end - 1) * 2]))
        end += columns;
    end = std::min(end, cellCount);
    if (start >= end)
        return {};
    std::string line = transcriptLine(cells.subspan(start * 2, (end - start) * 2));
    return line;
}

} // namespace host

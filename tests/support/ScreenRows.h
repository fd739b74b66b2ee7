// tests/support/ScreenRows.h
// Row-by-row checks of a text screen: characters and attributes of every cell.
#pragma once

#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

/// A run of text written in one attribute.
struct Segment {
    uint8_t attribute;
    std::string text;
};

/// `count` copies of one code page 437 byte.
inline std::string bytes(uint8_t character, size_t count = 1)
{
    return std::string(count, char(character));
}

/// `text` without its trailing blanks.
inline std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

/// True when some row of the colour screen holds `text`.
inline bool screenShows(const pc::Machine& machine, const std::string& text)
{
    for (uint8_t row = 0; row < machine.rows(); ++row) {
        if (machine.rowText(row).find(text) != std::string::npos)
            return true;
    }
    return false;
}

/// Expects row `row` of a screen to hold exactly the segments from column
/// `start` on and untouched cells (NUL, attribute 0) everywhere else.
inline void expectRow(const pc::Machine& machine, uint8_t row, uint8_t start,
                      const std::vector<Segment>& segments,
                      pc::TextScreen screen = pc::TextScreen::Colour)
{
    const size_t width = screen == pc::TextScreen::Colour ? machine.columns() : 80;
    std::string expectedText(width, '\0');
    std::vector<int> expectedAttributes(width, 0);
    size_t column = start;
    for (const Segment& segment : segments) {
        for (char c : segment.text) {
            if (column < width) {
                expectedText[column] = c;
                expectedAttributes[column] = segment.attribute;
            }
            ++column;
        }
    }
    std::string actualText(width, '\0');
    std::vector<int> actualAttributes(width, 0);
    for (size_t c = 0; c < width; ++c) {
        actualText[c] = char(machine.charAt(uint8_t(c), row, screen));
        actualAttributes[c] = machine.attrAt(uint8_t(c), row, screen);
    }
    SCOPED_TRACE(testing::Message() << "row " << int(row));
    EXPECT_EQ(actualText, expectedText);
    EXPECT_EQ(actualAttributes, expectedAttributes);
}

/// Expects a row that nothing was written to.
inline void expectEmptyRow(const pc::Machine& machine, uint8_t row)
{
    expectRow(machine, row, 0, {});
}

} // namespace testing_support

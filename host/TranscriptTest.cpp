// host/TranscriptTest.cpp
// The colour text screen as plain text.
#include "host/Transcript.h"
#include "tests/support/HostFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using testing_support::cellsOf;

// Feeds hand-built screens to the three transcript functions and compares the exact text that
// comes back. Each screen is a buffer of cells, a character byte followed by its attribute byte,
// and is made from a plain string. The first two tests look at characters and blanks, while the
// last one also recolours cells, because a fatal message is known by its attribute as well as its
// words.
TEST(Transcript, LinesAreUtf8WithoutTrailingBlanks)
{
    // The explicit length keeps the NULs in the string. The NUL between A and B becomes a space,
    // while the blanks, NULs and FFh at the end are all trimmed.
    EXPECT_EQ(transcriptLine(cellsOf(std::string("\xDA\xC4\xBF  A\0B  \0\0 \xFF", 14))),
              "\u250C\u2500\u2510  A B");
    EXPECT_EQ(transcriptLine(cellsOf("    ", 0x20)), "");
    EXPECT_EQ(transcriptLine(cellsOf("\x01\xFE")), "\u263A\u25A0");
}

TEST(Transcript, ScreenEndsAtTheLastRowWithText)
{
    // 4 x 5: text on rows 1 and 3, rows 0, 2 and 4 blank.
    std::vector<uint8_t> cells =
        cellsOf(std::string("    ab  ") + std::string(4, '\0') + "  c " + std::string(4, ' '));
    // Blank rows above the last text stay as bare line feeds; only row 4 is dropped.
    EXPECT_EQ(transcriptScreen(cells, 4, 5), "\nab\n\n  c\n");
    EXPECT_EQ(transcriptScreen(cellsOf(std::string(20, '\0'), 0), 4, 5), "");
}

TEST(Transcript, FatalLineIsTheLastFatalMessageInItsColours)
{
    // 'F' marks the cells in attribute 8Ch.
    const auto screen = [](std::string_view text, std::string_view fatal) {
        std::vector<uint8_t> cells = cellsOf(text);
        // Marks shorter than the text leave the remaining cells in the attribute they had.
        for (size_t i = 0; i < fatal.size(); ++i)
            if (fatal[i] == 'F')
                cells[i * 2 + 1] = 0x8C;
        return cells;
    };
    const std::string heading = "Fatal Error: ";
    // Only the heading is marked, so the message behind it need not have the colour itself.
    const std::string marks(heading.size(), 'F');
    struct Case {
        const char* name;
        std::string text;
        std::string marks;
        std::string expected;
    };
    // Rows of 16 columns: the heading takes 13, the message runs on.
    const Case cases[] = {
        {"none", std::string(64, ' '), "", ""},
        {"a file named so", "Fatal Error: ab " + std::string(48, ' '), "", ""},
        {"ends on its row", "Fatal Error: ab " + std::string(48, ' '), marks, "ab"},
        {"wraps", "Fatal Error: abcdefghij!   " + std::string(37, ' '), marks, "abcdefghij!"},
        {"stops at a row it did not fill", "Fatal Error: M1   explain" + std::string(39, ' '),
         marks, "M1"},
        {"the last one", "Fatal Error: a  Fatal Error: b  " + std::string(32, ' '),
         marks + "   " + marks, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "wraps" the first row holds "abc" in its last three columns and the next row holds
        // "defghij!". In "stops at a row it did not fill" column 15 is blank, so "explain" below
        // does not belong to the message.
        EXPECT_EQ(fatalLine(screen(c.text, c.marks), 16, 4), c.expected);
    }
}

} // namespace
} // namespace host

// host/TranscriptTest.cpp
// The colour text screen as plain text.
#include "host/Transcript.h"
#include "tests/support/HostFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using testing_support::cellsOf;

TEST(Transcript, LinesAreUtf8WithoutTrailingBlanks)
{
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
    EXPECT_EQ(transcriptScreen(cells, 4, 5), "\nab\n\n  c\n");
    EXPECT_EQ(transcriptScreen(cellsOf(std::string(20, '\0'), 0), 4, 5), "");
}

} // namespace
} // namespace host

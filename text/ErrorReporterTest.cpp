// text/ErrorReporterTest.cpp
// The fatal messages, their colours, the restored screen and the exit statuses.
#include "text/ErrorReporter.h"

#include "pc/Machine.h"
#include "tests/support/ScreenRows.h"
#include "text/TextConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Counts the reporter's request to leave graphics.
class GraphicsProbe final : public GraphicsOwner {
public:
    // Counts the calls instead of setting a flag, so the test below can demand exactly one; a
    // reporter that left graphics twice would fail it.
    void leaveGraphics() override { ++calls; }
    int calls = 0;
};

using testing_support::trimmed;

/// The screen's rows from `first` on, trailing blanks removed, down to the
/// last row with text.
std::vector<std::string> rowsFrom(const pc::Machine& machine, uint8_t first)
{
    // Leading blank rows stay in the result. The lead text opens with a line feed, so a message
    // raised at row 3 leaves that row empty, which is why the expected lists begin with an empty
    // string.
    std::vector<std::string> rows;
    for (uint8_t row = first; row < machine.rows(); ++row)
        rows.push_back(trimmed(machine.rowText(row)));
    // A screen without text shrinks to an empty vector; the empty() test has to come before
    // back(), which needs an element.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

// Plain copies of what the run left behind, so they outlive the machine they were read from.
struct Raised {
    int status;
    std::vector<std::string> rows;
};

/// Raises on a console whose cursor stands at row 3, and returns the status
/// and the rows from there.
Raised raiseOnConsole(uint16_t code, const char* module, uint16_t line, const char* message)
{
    pc::Machine machine;
    Raised result{};
    // raise() does not return: it ends in the process's exit, and the status given there comes
    // back as the result of runProgram(). The screen is therefore read from the machine after this
    // call, not inside the lambda.
    result.status = machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        TextConsole console(pc, reporter);
        console.init(pc::TextScreen::Colour);
        console.moveTo(0, 3);
        // Without this call raise() would take its standard error path and the rows read
        // afterwards would hold no message.
        reporter.attachConsole(&console);
        reporter.raise(code, module, line, message);
    });
    result.rows = rowsFrom(machine, 3);
    return result;
}

} // namespace

TEST(ErrorReporter, PrintsEachCodesTextAndExitsWithItsLowByte)
{
    struct Case {
        // Wider than the status on purpose: 0x1CC is 460, its low byte is 0xCC or 204, so that
        // case gets the video mode text and status 204.
        uint16_t code;
        const char* module;
        uint16_t line;
        // Null asks for the code's own text. A text given here replaces it, while the status still
        // comes from the code, as the 204 case with its own words shows.
        const char* message;
        int status;
        std::vector<std::string> rows;
    };
    // Thirteen is the length of "Fatal Error: ", so the further rows of the memory message line up
    // under its first word.
    const std::string indent(13, ' ');
    const Case cases[] = {
        {203,
         "IMAGE",
         330,
         nullptr,
         203,
         {"", "Fatal Error: Memory Allocation Error in Module IMAGE, Line 330", "",
          indent + "This is caused by Quarvix attempting to allocate",
          indent + "work space for its variables. Try freeing more", indent + "DOS memory."}},
        {204,
         "VIDEO",
         9,
         nullptr,
         204,
         {"", "Fatal Error: The video mode you requsted is not available!"}},
        {205, "MAIN", 276, nullptr, 205, {"", "Fatal Error: You must be a HICOLOR mode!"}},
        {201, "MAIN", 1, nullptr, 201, {"", "Fatal Error: File not found!"}},
        {202,
         "TEXT",
         65535,
         nullptr,
         202,
         {"", "Fatal Error: Unknown Error in Module TEXT, Line 65535"}},
        {17, nullptr, 0, nullptr, 17, {"", "Fatal Error: Unknown Error in Module , Line 0"}},
        // Only the low eight bits choose the text and the status.
        {0x1CC,
         "VIDEO",
         1,
         nullptr,
         0xCC,
         {"", "Fatal Error: The video mode you requsted is not available!"}},
        {0,
         nullptr,
         0,
         "Could not open input file!\n",
         0,
         {"", "Fatal Error: Could not open input file!"}},
        {204, "MAIN", 5, "Own words\n", 204, {"", "Fatal Error: Own words"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Raised raised = raiseOnConsole(c.code, c.module, c.line, c.message);
        EXPECT_EQ(raised.status, c.status);
        EXPECT_EQ(raised.rows, c.rows);
    }
}

TEST(ErrorReporter, LeavesGraphicsRestoresTheScreenAndPrintsInItsColours)
{
    pc::Machine machine;
    GraphicsProbe graphics;
    const int status = machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        reporter.attachGraphics(&graphics);
        TextConsole console(pc, reporter);
        console.init(pc::TextScreen::Colour);
        console.writeStringAttr(0x1E, "banner\n");
        console.saveCursor();
        // The save is taken with the banner on row 0 and the cursor on row 1. What is written
        // after it must vanish when raise() restores the screen.
        console.saveScreen();
        reporter.attachConsole(&console);
        // These two lines move the console from row 1 to row 3. The restore brings back the
        // picture but not this position, so the lead's line feed puts the message on row 4.
        console.writeString("lost\nlost\n");
        // A centre width still in force when the error comes; raise() sets it to 0 so that the
        // message starts at column 0.
        console.setCenterWidth(56);
        reporter.raise(FatalNeedHiColor, "MAIN", 276);
    });
    EXPECT_EQ(status, 205);
    EXPECT_EQ(graphics.calls, 1);
    EXPECT_EQ(trimmed(machine.rowText(0)), "banner");
    EXPECT_EQ(machine.attrAt(0, 0), 0x1E);
    EXPECT_EQ(trimmed(machine.rowText(1)), "") << "what came after the save is gone";
    EXPECT_EQ(trimmed(machine.rowText(2)), "");
    // The message starts at the console's own position (row 3), at column 0.
    EXPECT_EQ(trimmed(machine.rowText(4)), "Fatal Error: You must be a HICOLOR mode!");
    EXPECT_EQ(machine.attrAt(0, 4), 0x8C);
    // Column 12 is the blank after the colon, the last character of the 13-character lead; column
    // 13 is the first of the message, where the colour changes.
    EXPECT_EQ(machine.attrAt(12, 4), 0x8C);
    EXPECT_EQ(machine.attrAt(13, 4), 0x07);
}

TEST(ErrorReporter, WithoutAConsoleWritesToStandardError)
{
    pc::Machine machine;
    testing::internal::CaptureStderr();
    const int status = machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        // Neither a console nor graphics is attached, so raise() skips both and writes through
        // stderr, which is captured from before the run.
        reporter.raise(FatalNoMemory, "TEXT", 118);
    });
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 203);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the long message is left unchecked.
    EXPECT_EQ(text.rfind("\nFatal Error: Memory Allocation Error in Module TEXT, Line 118\n\n", 0),
              0u);
    for (uint8_t byte : machine.colourTextBytes())
        ASSERT_EQ(byte, 0);
}

TEST(ErrorReporter, ItsLeadingLineFeedCountsForPaging)
{
    pc::Machine machine;
    machine.typeKeys("k");
    const int status = machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        TextConsole console(pc, reporter);
        console.init(pc::TextScreen::Colour);
        console.setPaging(1);
        reporter.attachConsole(&console);
        // From the top row, 24 line feeds bring the console to row 24, the last of 25. The feed
        // that opens the lead is the 25th and the one that ends the message the 26th.
        for (int i = 0; i < 24; ++i)
            console.putChar('\n');
        reporter.raise(FatalModeUnavailable, nullptr, 0);
    });
    EXPECT_EQ(status, 204);
    EXPECT_FALSE(machine.keysQueued()) << "the page prompt waited for the key";
    // The message's own line end scrolls it up one row.
    EXPECT_EQ(trimmed(machine.rowText(23)),
              "Fatal Error: The video mode you requsted is not available!");
}

TEST(ErrorReporter, AnAllocationThatCannotBeHadIsFatal203)
{
    pc::Machine machine;
    std::vector<std::string> rows;
    const int status = machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        TextConsole console(pc, reporter);
        console.init(pc::TextScreen::Colour);
        reporter.attachConsole(&console);
        // A size of zero must give a non-null block and let the program go on; otherwise the fatal
        // message would name IMAGE instead of VIDEO.
        EXPECT_TRUE(reporter.allocate(0, "IMAGE", 1)) << "an empty block is still a block";
        (void)reporter.allocate(size_t(1) << 40, "VIDEO", 114);
    });
    // The request for 2 to the 40th bytes ends the run inside allocate(), which passes its module
    // and line on to the message. Row 1 holds it because the lead's line feed leaves row 0.
    EXPECT_EQ(status, 203);
    EXPECT_EQ(trimmed(machine.rowText(1)),
              "Fatal Error: Memory Allocation Error in Module VIDEO, Line 114");
}

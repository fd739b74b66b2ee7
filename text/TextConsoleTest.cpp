// text/TextConsoleTest.cpp
// The console's writes, control bytes, margins, wrap, scroll, paging and the
// monochrome screen, read back from the machine's text memory.
#include "text/TextConsole.h"

#include "pc/Machine.h"
#include "tests/support/ConsoleRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::TextScreen;

/// A console rig that can also feed lines.
struct Rig : testing_support::ConsoleRig {
    using ConsoleRig::ConsoleRig;

    // Goes through putChar, so the feeds reach whichever screen is the target: they page on the
    // colour screen and only scroll on the monochrome one. Prompts raised on the way are answered
    // by the host set on the machine.
    void lineFeeds(int count)
    {
        for (int i = 0; i < count; ++i)
            console.putChar('\n');
    }
};

/// A host that records the cursor row's text whenever the program waits for a
/// key, then answers with one key.
class PromptWatcher : public pc::MachineHost {
public:
    // Runs while the prompt is still on the screen, so the row and attribute have to be read
    // before a key is typed; once the key is taken the console blanks that line. The prompt is
    // found through the hardware cursor, which must therefore be on its row.
    void keyboardWait(pc::Machine& machine) override
    {
        rows.push_back(machine.rowText(machine.cursorRow()));
        // Column 7 is the 'a' of "[anykey]": "Press " takes columns 0 to 5 and the bracket column
        // 6.
        attributes.push_back(machine.attrAt(7, machine.cursorRow()));
        if (extended)
            machine.typeExtendedKey(0x3B); // F1
        else
            machine.typeKey('x');
    }
    // Set before the first prompt to answer with a key that has no character code, only a scan
    // code.
    bool extended = false;
    std::vector<std::string> rows;
    std::vector<uint8_t> attributes;
};

// Cuts trailing spaces only, so text that starts in the wrong column still fails a comparison.
std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

TEST(TextConsole, InitTakesGeometryAndCursorFromTheMachine)
{
    pc::MachineConfig config;
    // Neither 100 nor 37 is the usual 80 by 25, so a console that assumed the standard geometry
    // instead of reading it would fail here.
    config.columns = 100;
    config.rows = 37;
    config.cursorColumn = 5;
    config.cursorRow = 9;
    Rig rig(config);
    EXPECT_EQ(rig.console.columns(), 100);
    EXPECT_EQ(rig.console.rows(), 37);
    EXPECT_EQ(rig.column(), 5);
    EXPECT_EQ(rig.row(), 9);
    EXPECT_EQ(rig.console.isMonoPresent(), 0);

    config.monoAdapter = true;
    EXPECT_EQ(Rig(config).console.isMonoPresent(), 1);
}

TEST(TextConsole, WritesCharacterAndAttributeAndMovesTheHardwareCursor)
{
    Rig rig;
    rig.console.moveTo(3, 2);
    // The length 5 is given because the literal holds a NUL; built from the bare literal, the
    // string would end after 'B' and the stop at the NUL would go untested. Three glyphs are
    // written from column 3, which leaves the cursor at 6.
    rig.console.writeStringAttr(0x1E, std::string("A\rB\0C", 5));
    EXPECT_EQ(rig.machine.charAt(3, 2), 'A');
    EXPECT_EQ(rig.machine.charAt(4, 2), '\r') << "a carriage return is a glyph";
    EXPECT_EQ(rig.machine.charAt(5, 2), 'B');
    EXPECT_EQ(rig.machine.charAt(6, 2), 0) << "writing stops at a NUL";
    EXPECT_EQ(rig.machine.attrAt(5, 2), 0x1E);
    EXPECT_EQ(rig.console.attribute(), 0x1E);
    EXPECT_EQ(rig.machine.cursorColumn(), 6);
    EXPECT_EQ(rig.machine.cursorRow(), 2);
}

TEST(TextConsole, GlyphsShowEveryByteAndNeverMoveTheCursorOnTheirOwn)
{
    Rig rig;
    // A width of 56 makes an obeyed line feed visible: it would move the text to column 11 of row
    // 3 instead of leaving it on row 2.
    rig.console.setCenterWidth(56);
    rig.console.moveTo(3, 2);
    const std::string name("a\n\t\b\x1B\x01\r\0z", 9);
    rig.console.writeGlyphsAttr(0x1E, name);
    for (size_t i = 0; i < name.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.machine.charAt(uint8_t(3 + i), 2), uint8_t(name[i]));
        EXPECT_EQ(rig.machine.attrAt(uint8_t(3 + i), 2), 0x1E);
    }
    // Nine bytes from column 3 end at 12, the NUL included: writeGlyphs goes by the length of the
    // text, where writeString would have stopped.
    EXPECT_EQ(rig.column(), 12);
    EXPECT_EQ(rig.row(), 2);
    EXPECT_EQ(rig.machine.cursorColumn(), 12);
    EXPECT_EQ(rig.console.lineCount(), 0) << "a line feed glyph starts no row";
}

TEST(TextConsole, LineFeedStartsAtTheCentringMargin)
{
    struct Case {
        uint8_t screenColumns;
        uint8_t width;
        uint8_t margin;
    };
    // The expected margin is half the free columns less one: (80 - 56) / 2 - 1 = 11 and (132 - 76)
    // / 2 - 1 = 27. Width 0 means no centring, and a block wider than the screen gives 0; a plain
    // unsigned subtraction would wrap round there.
    const Case cases[] = {{80, 76, 1},   {80, 56, 11}, {80, 46, 16}, {80, 0, 0},
                          {132, 76, 27}, {40, 56, 0},  {40, 76, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.screenColumns) << " columns, width " << int(c.width));
        pc::MachineConfig config;
        config.columns = c.screenColumns;
        Rig rig(config);
        // Column 9 differs from every expected margin, so a line feed that left the column alone
        // would fail in each case.
        rig.console.moveTo(9, 3);
        rig.console.setCenterWidth(c.width);
        rig.console.putChar('\n');
        EXPECT_EQ(rig.column(), c.margin);
        EXPECT_EQ(rig.row(), 4);
        EXPECT_EQ(rig.machine.cursorColumn(), c.margin);
    }
}

TEST(TextConsole, TextPastTheLastColumnContinuesAtColumnZero)
{
    Rig rig;
    // With this width a line feed would start at column 11. The 'z' at column 0 shows that running
    // past the edge does not use the margin.
    rig.console.setCenterWidth(56);
    rig.console.moveTo(78, 4);
    rig.console.writeStringAttr(0x07, "xyz");
    EXPECT_EQ(rig.machine.charAt(78, 4), 'x');
    EXPECT_EQ(rig.machine.charAt(79, 4), 'y');
    EXPECT_EQ(rig.machine.charAt(0, 5), 'z');
    EXPECT_EQ(rig.column(), 1);
    EXPECT_EQ(rig.row(), 5);
}

TEST(TextConsole, LastCellScrollsAndCountsTheScroll)
{
    Rig rig;
    rig.console.moveTo(0, 0);
    rig.console.writeStringAttr(0x07, "top");
    rig.console.moveTo(0, 1);
    rig.console.writeStringAttr(0x07, "second");
    // Writing the last cell moves the cursor past the end of the screen, so the scroll happens at
    // once and not at the next character. 'Z' is therefore found one row up, at row 23.
    rig.console.moveTo(79, 24);
    rig.console.putCharAttr(0x4F, 'Z');

    EXPECT_EQ(rig.console.getScrollCount(), 1);
    EXPECT_EQ(trimmed(rig.machine.rowText(0)), "second");
    EXPECT_EQ(rig.machine.charAt(79, 23), 'Z');
    EXPECT_EQ(rig.machine.attrAt(79, 23), 0x4F);
    // The row that scrolls in is zeroed in both bytes of each cell, unlike clear, which fills with
    // 20h.
    for (uint8_t column = 0; column < 80; ++column) {
        ASSERT_EQ(rig.machine.charAt(column, 24), 0);
        ASSERT_EQ(rig.machine.attrAt(column, 24), 0);
    }
    EXPECT_EQ(rig.column(), 0);
    EXPECT_EQ(rig.row(), 24);
    EXPECT_EQ(rig.machine.cursorColumn(), 0);
    EXPECT_EQ(rig.machine.cursorRow(), 24);

    // The count is eight bits wide and is reset only on request.
    rig.lineFeeds(255);
    // The cursor is already on the last row, so each line feed scrolls once: 1 + 255 = 256, which
    // is 0 in eight bits.
    EXPECT_EQ(rig.console.getScrollCount(), 0);
    rig.lineFeeds(3);
    EXPECT_EQ(rig.console.getScrollCount(), 3);
    rig.console.resetScrollCount();
    EXPECT_EQ(rig.console.getScrollCount(), 0);
}

TEST(TextConsole, TabsStopAtSevenFifteenAndSoOn)
{
    struct Case {
        uint8_t from;
        uint8_t to;
    };
    // Stops are the columns 8k + 7. A tab that starts on a stop goes on to the next one, 7 to 15,
    // so it moves at least one column.
    for (const Case c : {Case{0, 7}, Case{7, 15}, Case{6, 7}, Case{8, 15}, Case{15, 23}}) {
        SCOPED_TRACE(int(c.from));
        Rig rig;
        rig.console.moveTo(c.from, 2);
        rig.console.putCharAttr(0x31, '\t');
        EXPECT_EQ(rig.column(), c.to);
        // A tab writes spaces in the current attribute over the cells it passes, from the start up
        // to the one before the stop. The stop's own cell stays untouched, hence the 0 there.
        EXPECT_EQ(rig.machine.charAt(c.from, 2), ' ');
        EXPECT_EQ(rig.machine.attrAt(uint8_t(c.to - 1), 2), 0x31);
        EXPECT_EQ(rig.machine.charAt(c.to, 2), 0);
    }
}

TEST(TextConsole, BackspaceMovesBackWithoutErasing)
{
    Rig rig;
    rig.console.moveTo(0, 1);
    rig.console.writeStringAttr(0x07, "ab");
    rig.console.putChar('\b');
    EXPECT_EQ(rig.column(), 1);
    EXPECT_EQ(rig.machine.charAt(1, 1), 'b');
    EXPECT_EQ(rig.machine.cursorColumn(), 2) << "the hardware cursor stays";
    rig.console.putChar('c');
    EXPECT_EQ(rig.machine.charAt(1, 1), 'c');

    rig.console.moveTo(0, 3);
    // At column 0 a plain decrement of the 8-bit column would give 255, far off the screen.
    rig.console.putChar('\b');
    EXPECT_EQ(rig.column(), 0) << "a backspace at column 0 stays on the screen";
}

TEST(TextConsole, PagingPromptsAtEveryFullScreen)
{
    Rig rig;
    PromptWatcher watcher;
    rig.machine.setHost(&watcher);
    rig.console.moveTo(0, 0);
    rig.console.setAttribute(0x1F);
    rig.console.setPaging(1);

    // From row 0, 24 line feeds reach row 24 and fill the page without a prompt; the 25th would
    // push the first row out, so it has to wait for a key.
    rig.lineFeeds(24);
    EXPECT_TRUE(watcher.rows.empty());
    rig.lineFeeds(1);
    ASSERT_EQ(watcher.rows.size(), 1u);
    EXPECT_EQ(trimmed(watcher.rows[0]), "Press [anykey] to continue...");
    EXPECT_EQ(watcher.attributes[0], 4) << "\"[anykey] \" is red";

    // After the key the prompt's line is blank and the pending line feed
    // lands on it.
    const uint8_t promptRow = rig.row();
    EXPECT_EQ(rig.machine.rowText(promptRow), std::string(80, ' '));
    EXPECT_EQ(rig.console.attribute(), 0x1F);
    rig.console.writeString("next");
    EXPECT_EQ(trimmed(rig.machine.rowText(promptRow)), "next");
    // The line feed that raised the prompt counts as the first row of the new page. 23 more bring
    // the count to 24 and the one after that prompts, so later pages come every 24 line feeds
    // while the first took 25.
    EXPECT_EQ(rig.console.lineCount(), 1);

    rig.lineFeeds(23);
    EXPECT_EQ(watcher.rows.size(), 1u);
    rig.lineFeeds(1);
    EXPECT_EQ(watcher.rows.size(), 2u) << "the next prompt comes 24 line feeds later";
}

TEST(TextConsole, PagingCountsTheRowsThatLongLinesTake)
{
    // Every key answers a prompt; the whole screen is kept at each.
    struct ScreenKeeper : pc::MachineHost {
        // Copies the screen before typing the key, since the prompt's row is blanked and reused as
        // soon as the key is read.
        void keyboardWait(pc::Machine& machine) override
        {
            std::vector<std::string> rows;
            for (uint8_t row = 0; row < machine.rows(); ++row)
                rows.push_back(trimmed(machine.rowText(row)));
            screens.push_back(rows);
            machine.typeKey('x');
        }
        std::vector<std::vector<std::string>> screens;
    };
    Rig rig;
    ScreenKeeper keeper;
    rig.machine.setHost(&keeper);
    rig.console.moveTo(0, 0);
    rig.console.setPaging(1);
    // Counts as the first row and puts the text on row 1. The twelve lines then add 24 rows, and
    // the last of these, the 25th counted, raises the prompt.
    rig.console.putChar('\n');

    // Lines of 100 letters take two rows each: twelve fill a page.
    for (char letter = 'A'; letter < 'A' + 12; ++letter)
        rig.console.writeString(std::string(100, letter) + "\n");
    ASSERT_EQ(keeper.screens.size(), 1u);
    const std::vector<std::string>& page = keeper.screens[0];
    // The prompt comes after one scroll, so the text that began on row 1 now begins on row 0:
    // letter number n has its 80 columns on row 2n and its other 20 on row 2n + 1.
    for (int line = 0; line < 12; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(page[size_t(2 * line)], std::string(80, char('A' + line)));
        EXPECT_EQ(page[size_t(2 * line + 1)], std::string(20, char('A' + line)));
    }
    EXPECT_EQ(page[24], "Press [anykey] to continue...");

    // A prompt raised where a line runs on past the last column: its first
    // row is on the page, the rest goes on at column 0 of the prompt's row.
    rig.console.writeString(std::string(30, 'a') + "\n");
    // The count stands at 1 after the prompt, the 'a' line makes it 2 and eleven two-row lines
    // make it 24: the page is full but no prompt is due yet.
    for (int i = 0; i < 11; ++i)
        rig.console.writeString(std::string(100, 'b') + "\n");
    EXPECT_EQ(keeper.screens.size(), 1u);
    // No line feed here: the prompt has to come from the wrap after the 80th 'c', with 20 letters
    // still to write.
    rig.console.writeString(std::string(100, 'c'));
    ASSERT_EQ(keeper.screens.size(), 2u);
    EXPECT_EQ(keeper.screens[1][0], std::string(30, 'a'));
    EXPECT_EQ(keeper.screens[1][23], std::string(80, 'c'));
    EXPECT_EQ(keeper.screens[1][24], "Press [anykey] to continue...");
    EXPECT_EQ(trimmed(rig.machine.rowText(24)), std::string(20, 'c'));
    EXPECT_EQ(trimmed(rig.machine.rowText(23)), std::string(80, 'c'));
}

TEST(TextConsole, AnExtendedKeyAnswersOnePromptOnly)
{
    Rig rig;
    PromptWatcher watcher;
    watcher.extended = true;
    rig.machine.setHost(&watcher);
    rig.console.moveTo(0, 0);
    rig.console.setPaging(1);
    rig.lineFeeds(25);
    ASSERT_EQ(watcher.rows.size(), 1u);
    // An extended key arrives as a zero byte followed by its scan code. A scan code left in the
    // queue would answer the next prompt at once, and the second page would go by unread.
    EXPECT_FALSE(rig.machine.keysQueued()) << "F1's scan code went with it";
    rig.lineFeeds(24);
    EXPECT_EQ(watcher.rows.size(), 2u) << "the next page waits for a key of its own";
}

TEST(TextConsole, NoPromptWithPagingOff)
{
    Rig rig;
    PromptWatcher watcher;
    rig.machine.setHost(&watcher);
    rig.console.setPaging(0);
    // Twelve full screens of 25 rows, and more than an 8-bit row count can hold.
    rig.lineFeeds(300);
    EXPECT_TRUE(watcher.rows.empty());
}

TEST(TextConsole, MonoScreenTakesAttribute07AndLeavesTheHardwareCursor)
{
    pc::MachineConfig config;
    config.monoAdapter = true;
    Rig rig(config);
    PromptWatcher watcher;
    rig.machine.setHost(&watcher);
    rig.console.setPaging(1);
    rig.console.moveTo(10, 10);
    // moveTo leaves the hardware cursor alone, so both positions are set to 10, 10 to let the
    // later checks tell that neither has moved.
    rig.console.setCursor(10, 10);
    rig.console.selectScreen(pc::TextScreen::Mono);
    rig.console.setCenterWidth(56);
    // The tab after the line feed starts at column 0 and stops at 7. Had the margin of 11 applied,
    // it would have stopped at 15.
    rig.console.writeStringAttr(0x4E, "mono\n\tx");

    EXPECT_EQ(rig.machine.rowText(0, TextScreen::Mono).substr(0, 4), "mono");
    EXPECT_EQ(rig.machine.attrAt(0, 0, TextScreen::Mono), 0x07);
    EXPECT_EQ(rig.machine.charAt(7, 1, TextScreen::Mono), 'x') << "no margin on the mono screen";
    EXPECT_EQ(rig.machine.charAt(10, 10), 0) << "nothing reaches the colour screen";
    EXPECT_EQ(rig.machine.cursorColumn(), 10);
    EXPECT_EQ(rig.machine.cursorRow(), 10);

    // The mono screen scrolls on its own and counts its scrolls; its line
    // feeds never page.
    rig.lineFeeds(30);
    // The cursor is on row 1: 23 line feeds reach row 24 and the other 7 scroll.
    EXPECT_EQ(rig.console.getScrollCount(), 7);
    EXPECT_EQ(rig.machine.charAt(7, 0, TextScreen::Mono), 0);
    EXPECT_TRUE(watcher.rows.empty());
    EXPECT_EQ(rig.column(), 10);
    EXPECT_EQ(rig.row(), 10);
}

TEST(TextConsole, ClearFillsTheTargetWith20h)
{
    Rig rig;
    rig.console.moveTo(4, 4);
    rig.console.writeStringAttr(0x07, "dirt");
    rig.console.clear();
    // Every byte is compared, attributes included: clear does not use the current attribute, so
    // cells end up with 20h as their attribute too.
    for (uint8_t byte : rig.machine.colourTextBytes())
        ASSERT_EQ(byte, 0x20);
    EXPECT_EQ(rig.machine.cursorColumn(), 0);
    EXPECT_EQ(rig.machine.cursorRow(), 0);
    EXPECT_EQ(rig.column(), 0);

    // The rig has no monochrome adapter configured; selecting and clearing that screen works on
    // its memory all the same.
    rig.console.selectScreen(pc::TextScreen::Mono);
    rig.console.clear();
    for (uint8_t byte : rig.machine.monoTextBytes())
        ASSERT_EQ(byte, 0x20);
}

TEST(TextConsole, RestoreScreenPutsBackScreenAndCursorButNotThePosition)
{
    Rig rig;
    rig.console.moveTo(0, 2);
    rig.console.writeStringAttr(0x0A, "saved");
    rig.console.saveCursor();
    rig.console.saveScreen();
    // A copy of the bytes, so that the mode set and the later text cannot change what the restored
    // screen is compared with.
    const std::vector<uint8_t> saved(rig.machine.colourTextBytes().begin(),
                                     rig.machine.colourTextBytes().end());

    rig.machine.pc().bios.setMode(0x03); // blanks the screen and homes the cursor
    rig.console.moveTo(0, 12);
    rig.console.writeString("later");
    rig.console.restoreScreen();

    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), rig.machine.colourTextBytes().begin()));
    EXPECT_EQ(rig.machine.cursorColumn(), 5);
    EXPECT_EQ(rig.machine.cursorRow(), 2);
    // "saved" and "later" both have five letters, so the column is 5 either way; only the row, 12
    // against 2, tells the console's position from the restored cursor.
    EXPECT_EQ(rig.column(), 5);
    EXPECT_EQ(rig.row(), 12);
    rig.console.syncCursor();
    EXPECT_EQ(rig.row(), 2);
}

TEST(TextConsole, ClearLineBlanksTheColourRow)
{
    Rig rig;
    rig.console.moveTo(0, 6);
    rig.console.writeStringAttr(0x07, "gone");
    rig.console.clearLine();
    EXPECT_EQ(rig.column(), 0);
    EXPECT_EQ(rig.machine.charAt(0, 6), 0);
    EXPECT_EQ(rig.machine.attrAt(0, 6), 0);
    EXPECT_EQ(rig.machine.cursorColumn(), 4) << "the hardware cursor stays";
}

TEST(TextConsole, CursorOffTheScreenNeverWritesOutsideIt)
{
    pc::MachineConfig config;
    config.cursorColumn = 200;
    config.cursorRow = 90;
    Rig rig(config);
    // Column 200 and row 90 lie outside the 80 by 25 screen, so the 'a' is dropped, but moving on
    // from it wraps to column 0 of the last row, where 'b' then shows.
    rig.console.writeStringAttr(0x07, "a");
    EXPECT_EQ(rig.row(), 24) << "the cursor comes back onto the last row";
    rig.console.writeString("b");
    EXPECT_EQ(rig.machine.charAt(0, 24), 'b');

    // The largest values the 8-bit position can hold, where one more step would wrap to 0.
    rig.console.moveTo(255, 255);
    rig.console.writeString("c\td\n");
    rig.console.moveTo(0, 255);
    // Clearing works on the console's row, here far below the screen, so it must write nothing;
    // the single 'e' after it has to bring the row back to 24.
    rig.console.clearLine();
    rig.console.writeString("e");
    EXPECT_EQ(rig.row(), 24);
}

// host/ScreenRendererTest.cpp
// Inline drawing of the colour text screen, checked on a small model of a
// terminal that interprets what the renderer writes.
#include "host/ScreenRenderer.h"

#include "base/Cp437.h"
#include "pc/Machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

// Just enough of a terminal: cursor addressing, SGR, line feed with a
// scrollback, cursor visibility, UTF-8 glyphs.
class FakeTerminal {
public:
    // Plays the renderer's output into a grid of cells and checks the grid, the scrollback and the
    // cursor, so most tests state what a user would see and not which bytes were sent.
    // RenderingHost joins the parts: its write and scroll change the machine's text memory,
    // present and finish run the renderer, and send passes the collected output to the
    // FakeTerminal. A scroll reaches the renderer through the machine's textScrolling call. The
    // machine and terminal must outlive the host, which holds references to both.
    struct Cell {
        std::string glyph = " ";
        std::string sgr = "\x1b[0m";
    };

    FakeTerminal(unsigned columns, unsigned rows)
        : columns_(columns), rows_(rows), grid_(rows, std::vector<Cell>(columns))
    {
    }

    // No parser state is kept between calls, so a sequence cut off at the end of `out` fails the
    // test. The assertions leave only the function they stand in, which must return void for them
    // to compile.
    void write(std::string_view out)
    {
        for (size_t i = 0; i < out.size();) {
            const char c = out[i];
            if (c == '\x1b') {
                ASSERT_LT(i + 1, out.size());
                ASSERT_EQ(out[i + 1], '[');
                size_t end = i + 2;
                // A byte from 0x40 to 0x7E ends the sequence. The scan starts after the '['
                // because that byte, 0x5B, lies in the same range and would end it at once.
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E))
                    ++end;
                ASSERT_LT(end, out.size());
                escape(out.substr(i, end + 1 - i));
                i = end + 1;
            } else if (c == '\n') {
                lineFeed();
                ++i;
            } else if (c == '\r') {
                column_ = 0;
                ++i;
            } else {
                // The lead byte gives the length of a UTF-8 glyph: U+2502 starts with 0xE2 and
                // takes three bytes, yet fills one cell.
                size_t length = (uint8_t(c) < 0x80)   ? 1
                                : (uint8_t(c) < 0xE0) ? 2
                                : (uint8_t(c) < 0xF0) ? 3
                                                      : 4;
                // After a glyph in the last column column_ equals columns_, and the wrap waits for
                // the next glyph. Filling the bottom right cell therefore does not scroll by
                // itself.
                if (column_ >= columns_) { // deferred wrap
                    column_ = 0;
                    lineFeed();
                }
                grid_[row_][column_] = {std::string(out.substr(i, length)), sgr_};
                ++column_;
                i += length;
            }
        }
    }

    std::string text(unsigned row) const
    {
        std::string line;
        for (const Cell& cell : grid_[row])
            line += cell.glyph;
        return line;
    }
    const Cell& cell(unsigned column, unsigned row) const { return grid_[row][column]; }
    void put(unsigned column, unsigned row, std::string glyph) { grid_[row][column].glyph = glyph; }
    const std::vector<std::string>& scrollback() const { return scrollback_; }
    unsigned cursorRow() const { return row_; }
    unsigned cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    void place(unsigned column, unsigned row) { column_ = column, row_ = row; }

private:
    void escape(std::string_view sequence)
    {
        const char final = sequence.back();
        // Drops the two opening bytes and the final one, so "\x1b[5;3H" leaves "5;3".
        const std::string parameters(sequence.substr(2, sequence.size() - 3));
        if (final == 'H') {
            unsigned row = 1, column = 1;
            std::sscanf(parameters.c_str(), "%u;%u", &row, &column);
            // Positions count from 1. One outside the grid fails here instead of being clamped,
            // which would hide a wrong row or column.
            ASSERT_GE(row, 1u);
            ASSERT_LE(row, rows_);
            ASSERT_GE(column, 1u);
            ASSERT_LE(column, columns_);
            row_ = row - 1;
            column_ = column - 1;
        } else if (final == 'm') {
            // The new sequence replaces the old one instead of adding to it. That is enough
            // because the renderer's colour sequences all begin with a reset, and it lets a test
            // compare a cell with sgrForAttribute directly.
            sgr_ = std::string(sequence);
        } else if (parameters == "?25" && (final == 'l' || final == 'h')) {
            cursorVisible_ = final == 'h';
        } else {
            ADD_FAILURE() << "unexpected sequence " << parameters << final;
        }
    }

    void lineFeed()
    {
        // The column stays as it is. Only a line feed on the bottom row scrolls, moving the top
        // row to the scrollback and adding a row of default cells.
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        std::string line = text(0);
        scrollback_.push_back(line);
        grid_.erase(grid_.begin());
        grid_.push_back(std::vector<Cell>(columns_));
    }

    unsigned columns_, rows_;
    std::vector<std::vector<Cell>> grid_;
    std::vector<std::string> scrollback_;
    unsigned row_ = 0, column_ = 0;
    std::string sgr_ = "\x1b[0m";
    bool cursorVisible_ = true;
};

// Writes text into a machine's colour screen as the console does, and
// scrolls it with the console's block move, through a host that renders.
class RenderingHost final : public pc::MachineHost {
public:
    // The emulated size comes from the machine and the terminal size from the caller, so the two
    // can differ. The destructor takes the host out of the machine again, which would otherwise
    // keep a pointer to a destroyed object.
    RenderingHost(pc::Machine& machine, FakeTerminal& terminal, unsigned columns, unsigned rows)
        : machine_(machine), terminal_(terminal),
          renderer_(machine.columns(), machine.rows(), columns, rows, TextColours::Ansi16)
    {
        machine.setHost(this);
    }
    ~RenderingHost() override { machine_.setHost(nullptr); }

    void keyboardWait(pc::Machine&) override {}
    // scrollUp needs the screen as it was before the move, so this must run before the machine
    // copies the rows.
    void textScrolling(pc::Machine& machine, pc::TextScreen, std::span<const uint8_t>) override
    {
        renderer_.scrollUp(machine.colourTextBytes(), out_);
        send();
    }

    void write(uint8_t column, uint8_t row, std::string_view text, uint8_t attribute = 0x07)
    {
        // Characters and attributes alternate in text memory, hence the factor of 2. Nothing is
        // sent here: the change waits for the next present, scroll or finish.
        std::span<uint8_t> cells = machine_.pc().text.colourText();
        for (char c : text) {
            const size_t at = (size_t(row) * machine_.columns() + column++) * 2;
            cells[at] = uint8_t(c);
            cells[at + 1] = attribute;
        }
    }
    void scroll()
    {
        // At 80 x 25 a row is 160 bytes and the screen 4000, so 3840 bytes move up by one row. The
        // last row is then zeroed, giving the empty cells that scrollUp expects the terminal to
        // have brought in.
        const size_t rowBytes = size_t(machine_.columns()) * 2;
        const size_t screenBytes = rowBytes * machine_.rows();
        machine_.pc().text.copyWithin(pc::TextScreen::Colour, 0, rowBytes, screenBytes - rowBytes);
        std::memset(machine_.pc().text.colourText().data() + screenBytes - rowBytes, 0, rowBytes);
    }
    std::string present(uint8_t column, uint8_t row)
    {
        // finish takes its cursor from the machine, so the position has to be stored there as well
        // as handed to the renderer.
        machine_.pc().bios.setCursorPosition(0, row, column);
        renderer_.present(machine_.colourTextBytes(), column, row, out_);
        return send();
    }
    void finish()
    {
        renderer_.finish(machine_.colourTextBytes(), machine_.cursorColumn(), machine_.cursorRow(),
                         out_);
        send();
    }
    ScreenRenderer& renderer() { return renderer_; }

private:
    std::string send()
    {
        terminal_.write(out_);
        // The swap leaves out_ empty for the next call while the caller still gets the text that
        // was sent.
        std::string sent;
        sent.swap(out_);
        return sent;
    }

    pc::Machine& machine_;
    FakeTerminal& terminal_;
    ScreenRenderer renderer_;
    std::string out_;
};

// `text` must not be longer than `width`, or the unsigned subtraction wraps to a huge count. Both
// count bytes, not columns.
std::string padded(std::string text, size_t width)
{
    return text + std::string(width - text.size(), ' ');
}

TEST(ScreenRenderer, EmulatedSizeFollowsTheTerminalWithinLimits)
{
    // Each dimension is limited on its own: 100 x 10 keeps its columns and only the rows rise to
    // 25.
    struct Case {
        unsigned columns, rows;
        uint8_t emulatedColumns, emulatedRows;
    } cases[] = {
        {80, 25, 80, 25},   {132, 50, 132, 50},   {60, 20, 80, 25},
        {100, 10, 100, 25}, {300, 400, 255, 255}, {0, 0, 80, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        uint8_t columns, rows;
        emulatedSize(c.columns, c.rows, columns, rows);
        EXPECT_EQ(columns, c.emulatedColumns);
        EXPECT_EQ(rows, c.emulatedRows);
    }
}

TEST(ScreenRenderer, DrawsOnlyWhatTheProgramChanged)
{
    FakeTerminal terminal(80, 25);
    // Fills the terminal before the renderer exists, as a user's earlier output would.
    for (unsigned row = 0; row < 25; ++row)
        terminal.write("\x1b[" + std::to_string(row + 1) + ";1Huser text " + std::to_string(row));
    pc::Machine machine;
    RenderingHost host(machine, terminal, 80, 25);

    // Untouched cells keep the user's text.
    host.present(0, 20);
    EXPECT_EQ(terminal.text(3), padded("user text 3", 80));

    host.write(2, 20, "Hi\xB3", 0x8C);
    host.present(5, 20);
    // The line glyph takes three bytes in one column, so 80 columns make 82 bytes. The letters
    // around the three written cells are the user's own.
    EXPECT_EQ(terminal.text(20), padded("usHi\u2502text 20", 80 + 2));
    EXPECT_EQ(terminal.cell(2, 20).sgr, sgrForAttribute(0x8C, TextColours::Ansi16));
    EXPECT_EQ(terminal.cursorRow(), 20u);
    EXPECT_EQ(terminal.cursorColumn(), 5u);
    EXPECT_TRUE(terminal.cursorVisible());

    // Nothing changed, cursor in place: nothing is sent.
    EXPECT_EQ(host.present(5, 20), "");

    // A cell the program did not change again is not redrawn.
    terminal.put(2, 20, "#");
    host.write(3, 20, "o");
    host.present(5, 20);
    EXPECT_EQ(terminal.text(20).substr(0, 4), "us#o");

    // An empty cell (NUL, attribute 0) written over text blanks it in the
    // terminal's own colours.
    host.write(3, 20, std::string(1, '\0'), 0);
    host.present(0, 21);
    EXPECT_EQ(terminal.cell(3, 20).glyph, " ");
    EXPECT_EQ(terminal.cell(3, 20).sgr, "\x1b[0m");
}

TEST(ScreenRenderer, ScrollsTheTerminalSoRowsLandInItsScrollback)
{
    FakeTerminal terminal(80, 25);
    pc::Machine machine;
    RenderingHost host(machine, terminal, 80, 25);
    // Forty lines written at the bottom, one scroll after each, with a
    // present only now and then.
    for (int line = 0; line < 40; ++line) {
        // Most lines are never presented, so they reach the terminal only because scrollUp draws
        // pending changes first.
        host.write(0, 24, "line " + std::to_string(line));
        if (line % 7 == 0)
            host.present(0, 24);
        host.scroll();
    }
    host.present(0, 24);
    ASSERT_EQ(terminal.scrollback().size(), 40u);
    EXPECT_EQ(terminal.scrollback()[15], std::string(80, ' '));
    EXPECT_EQ(terminal.scrollback()[39], padded("line 15", 80));
    for (uint8_t row = 0; row < 25; ++row)
        EXPECT_EQ(terminal.text(row), machine.rowText(row)) << int(row);
}

TEST(ScreenRenderer, ShowsTheBottomOfAScreenTallerThanTheTerminal)
{
    FakeTerminal terminal(60, 20);
    pc::Machine machine; // 80 x 25: rows 0-4 and columns 60-79 are not shown
    RenderingHost host(machine, terminal, 60, 20);
    EXPECT_EQ(host.renderer().emulatedRow(0), 5u);
    EXPECT_EQ(host.renderer().emulatedRow(19), 24u);
    host.write(0, 2, "hidden");
    host.write(0, 5, "top");
    // Columns 55-59 fit on the terminal, so only "01234" of the ten digits shows. The cursor at
    // column 79 is likewise held at 59.
    host.write(55, 24, "0123456789");
    host.present(79, 24);
    EXPECT_EQ(terminal.text(0), padded("top", 60));
    EXPECT_EQ(terminal.text(19), std::string(55, ' ') + "01234");
    EXPECT_EQ(terminal.cursorColumn(), 59u);
    EXPECT_EQ(terminal.cursorRow(), 19u);
    host.scroll();
    host.present(0, 24);
    // The terminal's top row is emulated row 5, so "top" enters the scrollback and "hidden" on row
    // 2 never does.
    EXPECT_EQ(terminal.scrollback(), std::vector<std::string>{padded("top", 60)});
    EXPECT_EQ(terminal.text(18), std::string(55, ' ') + "01234");
}

TEST(ScreenRenderer, LeavesTheCursorOnAFreshLineBelowTheText)
{
    // Text on the cursor's own row does not push the exit down, but text on row 15 moves it to 16.
    // From row 24 the exit would be row 25, so the terminal scrolls once and the cursor stays on
    // 24.
    struct Case {
        const char* name;
        uint8_t cursorColumn, cursorRow;
        bool textBelow;
        unsigned exitRow;
        size_t scrolled;
    } cases[] = {
        {"at a line start", 0, 10, false, 10, 0},
        {"inside a line", 4, 10, false, 11, 0},
        {"above text", 0, 10, true, 16, 0},
        {"inside the last line", 3, 24, false, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal(80, 25);
        pc::Machine machine;
        RenderingHost host(machine, terminal, 80, 25);
        host.write(0, c.cursorRow, "text");
        if (c.textBelow)
            host.write(0, 15, "more");
        // Counting these coloured spaces would move the exit of the first three cases to row 21.
        host.write(0, 20, "    ", 0x20); // blanks do not count as text
        host.present(c.cursorColumn, c.cursorRow);
        host.finish();
        EXPECT_EQ(terminal.cursorRow(), c.exitRow);
        EXPECT_EQ(terminal.cursorColumn(), 0u);
        EXPECT_EQ(terminal.scrollback().size(), c.scrolled);
        EXPECT_TRUE(terminal.cursorVisible());
    }
}

TEST(ScreenRenderer, InvalidateRedrawsEveryCell)
{
    FakeTerminal terminal(80, 25);
    pc::Machine machine;
    RenderingHost host(machine, terminal, 80, 25);
    host.write(0, 0, "kept");
    host.present(0, 1);
    // Overwrites both rows without the renderer knowing. Row 1 holds only empty cells, so its
    // check shows that those are redrawn too.
    terminal.write("\x1b[1;1Hxxxx\x1b[2;1Hyyyy");
    host.renderer().invalidate();
    host.present(0, 1);
    EXPECT_EQ(terminal.text(0), padded("kept", 80));
    EXPECT_EQ(terminal.text(1), std::string(80, ' '));
}

} // namespace
} // namespace host

// host/DisplayTest.cpp
// The transcript display's waits: which of them take keys; and both
// displays' output that standard output cannot take.
#include "host/Display.h"

#include "host/Tty.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

// Both ends of a pipe, closed on the way out.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0); }
    ~Pipe()
    {
        close(ends[0]);
        close(ends[1]);
    }
    std::string readAll() const
    {
        std::string text;
        char bytes[256];
        ssize_t count;
        while ((count = ::read(ends[0], bytes, sizeof bytes)) > 0)
            text.append(bytes, size_t(count));
        return text;
    }
    int ends[2] = {-1, -1};
};

void writeRow(pc::Machine& machine, uint8_t row, std::string_view text)
{
    const std::span<uint8_t> cells = machine.pc().text.colourText();
    for (size_t column = 0; column < text.size(); ++column) {
        cells[(size_t(row) * machine.columns() + column) * 2] = uint8_t(text[column]);
        cells[(size_t(row) * machine.columns() + column) * 2 + 1] = 0x0E;
    }
}

TEST(TranscriptDisplay, OnlyTheWaitsOfAGraphicsModeTakeKeys)
{
    Pipe keyboard;
    ASSERT_EQ(::write(keyboard.ends[1], "xy", 2), 2);
    ScriptKeys keys(keyboard.ends[0]);
    pc::Machine machine;
    TranscriptDisplay display(keys);
    machine.setHost(&display);

    // The paging prompt goes on as if a key had been pressed.
    writeRow(machine, 3, " Press [anykey] to continue...");
    EXPECT_EQ(machine.pc().keyboard.readCharNoEcho(), 13);
    // The wait after a picture takes the next scripted key.
    machine.pc().bios.setMode(0x13);
    ASSERT_TRUE(machine.board().mode().graphics);
    EXPECT_EQ(machine.pc().keyboard.readCharNoEcho(), 'x');
}

TEST(Displays, AFailedWriteToStandardOutputIsRemembered)
{
    // In a child whose standard output is a full device: the screen each
    // display writes fails, and the failure is what the run reports.
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "transcript");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int full = open("/dev/full", O_WRONLY);
            if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
                _exit(99);
            const int noKeys = open("/dev/null", O_RDONLY);
            ScriptKeys keys(noKeys);
            pc::Machine machine;
            writeRow(machine, 0, "Quarvix");
            if (terminal) {
                TerminalDisplay display(ScreenRenderer(80, 25, 80, 25, TextColours::TrueColour),
                                        keys);
                display.finish(machine);
            } else {
                TranscriptDisplay display(keys);
                display.finish(machine);
            }
            _exit(tty::outputError() == ENOSPC ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
} // namespace host

// host/DisplayTest.cpp
// The transcript display's waits: which of them take keys.
#include "host/Display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

} // namespace
} // namespace host

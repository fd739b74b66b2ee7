// host/DisplayTest.cpp
// The transcript display's waits: the prompt shown where the user watches.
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

TEST(TranscriptDisplay, AWaitShowsTheCursorRowWhereTheUserWatches)
{
    Pipe keyboard, watched;
    ASSERT_EQ(::write(keyboard.ends[1], "xy", 2), 2);
    ScriptKeys keys(keyboard.ends[0]);
    pc::Machine machine;
    writeRow(machine, 3, " Press [anykey] to continue...");
    machine.pc().bios.setCursorPosition(0, 3, 29);

    TranscriptDisplay display(keys, watched.ends[1]);
    display.keyboardWait(machine);
    EXPECT_EQ(machine.pc().keyboard.readCharNoEcho(), 'x');
    EXPECT_EQ(watched.readAll(), "\r Press [anykey] to continue...\r\x1b[K");

    // A wait on an empty row shows nothing; without a watched terminal
    // nothing is shown either.
    machine.pc().bios.setCursorPosition(0, 5, 0);
    display.keyboardWait(machine);
    EXPECT_EQ(watched.readAll(), "");
    machine.pc().bios.setCursorPosition(0, 3, 29);
    TranscriptDisplay unwatched(keys);
    unwatched.keyboardWait(machine);
    EXPECT_EQ(watched.readAll(), "");
}

// Ctrl-C at the wait ends the process from inside the key source.
class InterruptingKeys final : public KeySource {
public:
    void poll(pc::Machine&) override {}
    void wait(pc::Machine& machine) override { machine.pc().process.exit(130); }
};

TEST(TranscriptDisplay, AnInterruptedWaitStillTakesThePromptAway)
{
    Pipe watched;
    InterruptingKeys keys;
    pc::Machine machine;
    writeRow(machine, 3, " Press [anykey] to continue...");
    machine.pc().bios.setCursorPosition(0, 3, 29);
    TranscriptDisplay display(keys, watched.ends[1]);

    EXPECT_EQ(machine.runProgram([&](pc::Pc&) { display.keyboardWait(machine); }), 130);
    EXPECT_EQ(watched.readAll(), "\r Press [anykey] to continue...\r\x1b[K");
}

} // namespace
} // namespace host

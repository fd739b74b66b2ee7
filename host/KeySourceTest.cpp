// host/KeySourceTest.cpp
// Keys from a terminal's byte stream and from a script, fed through pipes.
#include "host/KeySource.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace host {
namespace {

class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(ends_), 0); }
    ~Pipe()
    {
        closeWriter();
        close(ends_[0]);
    }
    int reader() const { return ends_[0]; }
    void write(std::string_view bytes)
    {
        ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void closeWriter()
    {
        if (ends_[1] >= 0)
            close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2] = {-1, -1};
};

std::vector<uint8_t> drain(pc::Machine& machine)
{
    std::vector<uint8_t> keys;
    while (machine.keysQueued())
        keys.push_back(machine.pc().keyboard.readCharNoEcho());
    return keys;
}

TEST(TerminalKeys, QueuesDosKeysAndTellsEscapeFromSequences)
{
    Pipe input;
    pc::Machine machine;
    TerminalKeys keys(input.reader());
    keys.poll(machine); // nothing there: does not block
    EXPECT_FALSE(machine.keysQueued());

    input.write("a\r\x1b[A\x7f");
    keys.wait(machine);
    EXPECT_EQ(drain(machine), (std::vector<uint8_t>{'a', 13, 0, 0x48, 8}));

    input.write("\x1b");
    keys.wait(machine); // the rest of a sequence never comes: Escape
    EXPECT_EQ(drain(machine), std::vector<uint8_t>{27});

    input.closeWriter();
    keys.wait(machine); // the terminal is gone: no keys, no hang
    EXPECT_FALSE(machine.keysQueued());
}

TEST(TerminalKeys, APollGivesASplitSequenceItsWaitBeforeTakingEscape)
{
    Pipe input;
    pc::Machine machine;
    TerminalKeys keys(input.reader());
    input.write("x");
    keys.poll(machine);
    EXPECT_EQ(drain(machine), std::vector<uint8_t>{'x'});

    // The ESC of an arrow key arrives in one read, the rest in the next.
    input.write("\x1b");
    keys.poll(machine);
    EXPECT_FALSE(machine.keysQueued());
    input.write("[A");
    keys.poll(machine);
    EXPECT_EQ(drain(machine), (std::vector<uint8_t>{0, 0x48}));
}

TEST(TerminalKeys, CtrlCEndsTheProgramWithStatus130)
{
    Pipe input;
    pc::Machine machine;
    TerminalKeys keys(input.reader());
    input.write("x\x03y");
    bool returned = false;
    const int status = machine.runProgram([&](pc::Pc&) {
        keys.wait(machine);
        returned = true;
    });
    EXPECT_EQ(status, 130);
    EXPECT_FALSE(returned);
}

TEST(ScriptKeys, TypesOneByteAtEachWaitThenNothing)
{
    Pipe input;
    input.write("\x1bq\n");
    input.closeWriter();
    pc::Machine machine;
    ScriptKeys keys(input.reader());
    keys.poll(machine);
    EXPECT_FALSE(machine.keysQueued()); // a key-status check finds nothing
    std::vector<uint8_t> typed;
    for (int wait = 0; wait < 5; ++wait) {
        keys.wait(machine);
        const std::vector<uint8_t> got = drain(machine);
        ASSERT_LE(got.size(), 1u);
        typed.insert(typed.end(), got.begin(), got.end());
    }
    EXPECT_EQ(typed, (std::vector<uint8_t>{27, 'q', '\n'}));
}

} // namespace
} // namespace host

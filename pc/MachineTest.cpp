// pc/MachineTest.cpp
// Files the machine opens for the program.
#include "pc/Machine.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

// Checks which directory entries the machine's drive opens, using a real temporary directory.
// Opening a FIFO normally blocks until its other end is opened, so a null handle is expected for
// it in both modes.
TEST(MachineFiles, OpensRegularFilesButNeverWaitsOnAFifoOrOpensADirectory)
{
    testing_support::TempDir directory;
    directory.write("SKY.TGA", "pixels");
    directory.write("SUB/X", "");
    ASSERT_EQ(mkfifo((directory.path() + "/PIPE.TGA").c_str(), 0600), 0);

    pc::MachineConfig config = testing_support::inDirectory(directory);
    pc::Machine machine(config);
    pc::DosDirectory& dos = machine.pc().dos;

    pc::DosFileHandle file = dos.openFile("sky.tga", pc::OpenMode::Read);
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    // The read asks for 8 bytes and the file has 6, so it comes back short, and that sets the
    // end-of-file state checked next.
    EXPECT_EQ(file->read(bytes, sizeof bytes), 6u);
    EXPECT_TRUE(file->atEnd());
    file.reset();

    EXPECT_EQ(dos.openFile("PIPE.TGA", pc::OpenMode::Read), nullptr);
    EXPECT_EQ(dos.openFile("PIPE.TGA", pc::OpenMode::Write), nullptr);
    EXPECT_EQ(dos.openFile("SUB", pc::OpenMode::Read), nullptr);
    EXPECT_EQ(dos.openFile("MISSING.TGA", pc::OpenMode::Read), nullptr);

    file = dos.openFile("NEW.ORX", pc::OpenMode::Write);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("ORMIX", 5));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(directory.read("NEW.ORX"), "ORMIX");
}

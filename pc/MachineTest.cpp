// pc/MachineTest.cpp
// Files the machine opens for the program.
#include "pc/Machine.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

TEST(MachineFiles, OpensRegularFilesButNeverWaitsOnAFifoOrOpensADirectory)
{
    testing_support::TempDir directory;
    directory.write("SKY.TGA", "pixels");
    directory.write("SUB/X", "");
    ASSERT_EQ(mkfifo((directory.path() + "/PIPE.TGA").c_str(), 0600), 0);

    pc::MachineConfig config = testing_support::inDirectory(directory);
    pc::Machine machine(config);
    pc::DosDirectory& dos = machine.pc().dos;

    std::FILE* file = dos.openFile("sky.tga", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 6u);
    std::fclose(file);

    EXPECT_EQ(dos.openFile("PIPE.TGA", "rb"), nullptr);
    EXPECT_EQ(dos.openFile("PIPE.TGA", "wb"), nullptr);
    EXPECT_EQ(dos.openFile("SUB", "rb"), nullptr);
    EXPECT_EQ(dos.openFile("MISSING.TGA", "rb"), nullptr);

    file = dos.openFile("NEW.ORX", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("ORMIX", file), 1);
    std::fclose(file);
}

// pc/CommandShellTest.cpp
// The machine's command processor: DESCRIBE on DESCRIPT.ION files, and the
// COMSPEC program.
#include "pc/CommandShell.h"
#include "pc/MemoryFileSystem.h"
#include "tests/support/CountingDrive.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::readFile;

// Runs command lines through a CommandShell over a temporary directory, then checks the returned
// status and the exact bytes of the description files left there. The fixture passes an empty
// COMSPEC, so its shell carries out DESCRIBE itself; the last two tests build shells of their own
// from a COMSPEC path. Tests that expect a description write the described file first, because
// DESCRIBE fails for a name the directory does not hold.
class CommandShellTest : public ::testing::Test {
protected:
    CommandShellTest() : files_(directory_.path(), directory_.path()), shell_(files_, "") {}

    // `dir` goes in front of the file name as it stands, so it needs its closing slash, as in
    // "pics/".
    std::string descriptions(const std::string& dir = "") const
    {
        return readFile(directory_.path() + "/" + dir + "DESCRIPT.ION");
    }
    // Looks in the top directory and for the upper-case spelling, so on a host that tells case
    // apart a descript.ion does not count.
    bool hasDescriptions() const
    {
        return std::filesystem::exists(directory_.path() + "/DESCRIPT.ION");
    }

    // The order matters: files_ takes its paths from directory_, and shell_ keeps a reference to
    // files_.
    testing_support::TempDir directory_;
    pc::HostFileSystem files_;
    pc::CommandShell shell_;
};

TEST_F(CommandShellTest, DescribeWritesBareNamesWithCrLf)
{
    directory_.write("pics/sky.tga", "x");
    directory_.write("pics/my picture.tga", "x");
    directory_.write("pics/a.b.c", "x");
    directory_.write("pics/longername.tga", "x");
    directory_.write("pics/ok.jpeg", "x");
    EXPECT_EQ(shell_.run("DESCRIBE C:\\PICS\\SKY.TGA \"Targa [640x480x16.8m]\""), 0);
    EXPECT_EQ(shell_.run("DESCRIBE \"C:\\PICS\\MY PICTURE.TGA\" \"Targa [2x1x16.8m]\""), 0);
    EXPECT_EQ(shell_.run("describe pics/A.B.C \"three\""), 0);
    EXPECT_EQ(shell_.run("DESCRIBE PICS\\LONGERNAME.TGA \"nine\""), 0);
    EXPECT_EQ(shell_.run("DESCRIBE PICS\\OK.JPEG unquoted words"), 0);
    EXPECT_TRUE(shell_.finish());
    // The host's own names, quoted where they are not plain 8.3 names.
    EXPECT_EQ(descriptions("pics/"), "sky.tga Targa [640x480x16.8m]\r\n"
                                     "\"my picture.tga\" Targa [2x1x16.8m]\r\n"
                                     "\"a.b.c\" three\r\n"
                                     "\"longername.tga\" nine\r\n"
                                     "\"ok.jpeg\" unquoted words\r\n");
    EXPECT_FALSE(hasDescriptions()) << "only the described file's directory gets one";
}

TEST_F(CommandShellTest, ChangedDescriptionMovesToTheEndAndOtherLinesSurvive)
{
    directory_.write("SUN.TGA", "x");
    // Other lines, in another program's line ends, and a Ctrl-D tail that
    // belongs to another program.
    directory_.write("descript.ion", "first.txt one\n"
                                     "SUN.TGA old text\x04tail data\r\n"
                                     "\"long name.doc\" two\r\n"
                                     "last.txt three");
    EXPECT_EQ(shell_.run("DESCRIBE SUN.TGA \"Targa [1x1x16.8m]\""), 0);
    EXPECT_TRUE(shell_.finish());
    EXPECT_EQ(readFile(directory_.path() + "/descript.ion"),
              "first.txt one\n"
              "\"long name.doc\" two\r\n"
              "last.txt three\r\n"
              "SUN.TGA Targa [1x1x16.8m]\x04tail data\r\n");
    EXPECT_FALSE(hasDescriptions()) << "the existing file of any case is used";
}

TEST_F(CommandShellTest, DescriptionEndsAtControlCharactersAndIsLimited)
{
    directory_.write("A.TGA", "x");
    directory_.write("B.TGA", "x");
    EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"cut\x1Ahere\""), 0);
    EXPECT_EQ(shell_.run("DESCRIBE B.TGA \"" + std::string(600, 'd') + "\""), 0);
    EXPECT_TRUE(shell_.finish());
    EXPECT_EQ(descriptions(), "A.TGA cut\r\nB.TGA " + std::string(511, 'd') + "\r\n");
}

TEST_F(CommandShellTest, EmptyDescriptionRemovesTheLineAndAnEmptyFile)
{
    directory_.write("A.TGA", "x");
    directory_.write("B.TGA", "x");
    directory_.write("DESCRIPT.ION", "A.TGA one\r\nb.tga two\r\n");
    EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"\""), 0);
    EXPECT_TRUE(shell_.finish());
    EXPECT_EQ(descriptions(), "b.tga two\r\n");
    EXPECT_EQ(shell_.run("DESCRIBE B.TGA \"\""), 0);
    EXPECT_TRUE(shell_.finish());
    EXPECT_FALSE(hasDescriptions());
}

TEST_F(CommandShellTest, NothingIsWrittenForMissingFilesOrUnknownCommands)
{
    std::string said;
    shell_.setMessages([&](const std::string& message) { said += message; });
    EXPECT_NE(shell_.run("DESCRIBE NONE.TGA \"text\""), 0);
    EXPECT_EQ(said, "DESCRIBE: NONE.TGA does not exist: no description recorded for NONE.TGA\n");
    EXPECT_FALSE(shell_.finish());
    EXPECT_EQ(shell_.run("DEL *.*"), 0);
    EXPECT_EQ(shell_.run(""), 0);
    EXPECT_TRUE(shell_.finish()) << "a failure counts once";
    EXPECT_FALSE(hasDescriptions());
    EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
}

TEST_F(CommandShellTest, ARewrittenDescriptionFileKeepsItsModeAndItsLink)
{
    directory_.write("A.TGA", "x");
    directory_.write("shared/LIST.ION", "old.tga text\r\n");
    const std::string shared = directory_.path() + "/shared/LIST.ION";
    ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
    std::filesystem::create_symlink("shared/LIST.ION", directory_.path() + "/DESCRIPT.ION");
    EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"one\""), 0);
    EXPECT_TRUE(shell_.finish());
    EXPECT_TRUE(std::filesystem::is_symlink(directory_.path() + "/DESCRIPT.ION"));
    EXPECT_EQ(readFile(shared), "old.tga text\r\nA.TGA one\r\n");
    struct stat info;
    ASSERT_EQ(stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing is left beside either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST_F(CommandShellTest, AReadOnlyDescriptionFileIsNotOverwritten)
{
    directory_.write("A.TGA", "x");
    const std::string list = directory_.write("DESCRIPT.ION", "A.TGA old\r\n");
    ASSERT_EQ(chmod(list.c_str(), 0444), 0);
    std::string said;
    shell_.setMessages([&](const std::string& message) { said += message; });
    EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"new\""), 0);
    EXPECT_FALSE(shell_.finish());
    EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"\""), 0);
    EXPECT_FALSE(shell_.finish()) << "nor removed";
    EXPECT_EQ(readFile(list), "A.TGA old\r\n");
    EXPECT_EQ(said, "DESCRIBE: DESCRIPT.ION is read-only: no description recorded for A.TGA\n"
                    "DESCRIBE: DESCRIPT.ION is read-only: no description recorded for A.TGA\n");
}

TEST_F(CommandShellTest, RunsDescribingOneFolderAtOnceKeepEveryDescription)
{
    // Enough files that each run writes several batches.
    constexpr int Runs = 4;
    constexpr int FilesPerRun = 150;
    for (int run = 0; run < Runs; ++run)
        for (int file = 0; file < FilesPerRun; ++file)
            directory_.write("F" + std::to_string(run) + "_" + std::to_string(file) + ".TGA", "x");
    std::vector<pid_t> children;
    for (int run = 0; run < Runs; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pc::HostFileSystem files(directory_.path(), directory_.path());
            pc::CommandShell shell(files, "");
            int failures = 0;
            for (int file = 0; file < FilesPerRun; ++file)
                failures += shell.run("DESCRIBE F" + std::to_string(run) + "_" +
                                      std::to_string(file) + ".TGA \"Targa [1x1x16.8m]\"") != 0;
            failures += !shell.finish();
            _exit(failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string list = descriptions();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), Runs * FilesPerRun);
}

TEST_F(CommandShellTest, ADescriptionFileThatIsNoRegularFileIsNeitherReadNorWritten)
{
    directory_.write("A.TGA", "x");
    directory_.write("elsewhere/x", "");
    const std::string list = directory_.path() + "/DESCRIPT.ION";
    const std::string fifo = directory_.path() + "/elsewhere/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(list.c_str(), 0644), 0); }},
        {"a link to a FIFO", [&] { std::filesystem::create_symlink("elsewhere/fifo", list); }},
        {"a folder", [&] { std::filesystem::create_directory(list); }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        std::filesystem::remove(list);
        make();
        std::string said;
        shell_.setMessages([&](const std::string& message) { said += message; });
        EXPECT_EQ(shell_.run("DESCRIBE A.TGA \"one\""), 0);
        EXPECT_FALSE(shell_.finish());
        EXPECT_EQ(said, "DESCRIBE: DESCRIPT.ION is not a regular file: no description recorded "
                        "for A.TGA\n");
        EXPECT_FALSE(std::filesystem::is_regular_file(list)) << "left as it was";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()),
                                std::filesystem::directory_iterator()),
                  3)
            << "no temporary left";
    }
}

TEST(CommandShell, AnEndlessDeviceAtDescriptIonGivesNothingAndTakesNothing)
{
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("A.TGA", "x"));
    testing_support::CountingDrive drive(memory);
    drive.device = "DESCRIPT.ION";
    pc::CommandShell shell(drive, "");
    std::string said;
    shell.setMessages([&](const std::string& message) { said += message; });
    EXPECT_EQ(shell.run("DESCRIBE A.TGA \"one\""), 0);
    EXPECT_FALSE(shell.finish());
    EXPECT_EQ(said,
              "DESCRIBE: DESCRIPT.ION is not a regular file: no description recorded for A.TGA\n");
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 0u);
    EXPECT_EQ(drive.deviceBytesRead, 0u);
    EXPECT_EQ(drive.replacements, 0u);
    EXPECT_EQ(memory.list(""), std::vector<std::string>{"A.TGA"});
}

TEST(CommandShell, DescriptionsAreWrittenInBatchesThatGrowWithTheFile)
{
    // Files of two directories, then the first again: each change of
    // directory writes the batch before it.
    pc::MemoryFileSystem memory;
    constexpr int Files = 2000;
    for (int file = 0; file < Files; ++file)
        ASSERT_TRUE(memory.addFile("ONE/F" + std::to_string(file) + ".TGA", "x"));
    ASSERT_TRUE(memory.addFile("TWO/B.TGA", "x"));
    testing_support::CountingDrive drive(memory);
    pc::CommandShell shell(drive, "");
    std::string expected;
    for (int file = 0; file < Files; ++file) {
        const std::string name = "F" + std::to_string(file) + ".TGA";
        ASSERT_EQ(shell.run("DESCRIBE ONE\\" + name + " \"text\""), 0);
        expected += name + " text\r\n";
        // Whole at every moment, and holding every batch written.
        const std::string* list = memory.contents("ONE/DESCRIPT.ION");
        if (list) {
            ASSERT_EQ(expected.compare(0, list->size(), *list), 0);
        }
    }
    // 64 descriptions, then batches as large as the file: 64, 128, 256, ...
    EXPECT_EQ(drive.replacements, 5u);
    EXPECT_EQ(shell.run("DESCRIBE TWO\\B.TGA \"two\""), 0);
    EXPECT_TRUE(*memory.contents("ONE/DESCRIPT.ION") == expected)
        << "written when the folder changes";
    EXPECT_EQ(memory.contents("TWO/DESCRIPT.ION"), nullptr);
    EXPECT_EQ(shell.run("DESCRIBE ONE\\F0.TGA \"again\""), 0);
    EXPECT_EQ(*memory.contents("TWO/DESCRIPT.ION"), "B.TGA two\r\n");
    EXPECT_TRUE(shell.finish());
    EXPECT_TRUE(*memory.contents("ONE/DESCRIPT.ION") == expected.substr(13) + "F0.TGA again\r\n");
    EXPECT_EQ(drive.replacements, 8u);
}

TEST(CommandShell, WhatIsHeldBackIsWrittenWhenTheShellEnds)
{
    // As on a fatal error, which ends the run without finish().
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("A.TGA", "x"));
    {
        pc::CommandShell shell(memory, "");
        EXPECT_EQ(shell.run("DESCRIBE A.TGA \"one\""), 0);
        EXPECT_EQ(memory.contents("DESCRIPT.ION"), nullptr) << "held back";
    }
    ASSERT_NE(memory.contents("DESCRIPT.ION"), nullptr);
    EXPECT_EQ(*memory.contents("DESCRIPT.ION"), "A.TGA one\r\n");
}

TEST(CommandShell, AFileThatCannotBeReplacedIsNamedWithTheReason)
{
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("A.TGA", "x"));
    ASSERT_TRUE(memory.addFile("B.TGA", "x"));
    ASSERT_TRUE(memory.addFile("DESCRIPT.ION", "A.TGA old\r\n"));
    memory.setCapacity(memory.used());
    pc::CommandShell shell(memory, "");
    std::string said;
    shell.setMessages([&](const std::string& message) { said += message; });
    EXPECT_EQ(shell.run("DESCRIBE A.TGA \"one\""), 0);
    EXPECT_EQ(shell.run("DESCRIBE B.TGA \"two\""), 0);
    EXPECT_FALSE(shell.finish());
    EXPECT_EQ(said,
              "DESCRIBE: DESCRIPT.ION cannot be written: no description recorded for A.TGA\n"
              "DESCRIBE: DESCRIPT.ION cannot be written: no description recorded for B.TGA\n");
    EXPECT_EQ(*memory.contents("DESCRIPT.ION"), "A.TGA old\r\n");
    EXPECT_TRUE(shell.finish()) << "nothing is held back any more";
}

TEST_F(CommandShellTest, ComspecProgramGetsSlashCAndTheLineUnchanged)
{
    // The script writes each argument in brackets to a file named after itself, so a line split at
    // its blanks would show as more than two pairs.
    const std::string script =
        directory_.write("shell.sh", "#!/bin/sh\n"
                                     "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out\"\n"
                                     "exit 3\n");
    // Without the execute bit the shell would treat COMSPEC as naming no program and carry out
    // DESCRIBE itself.
    chmod(script.c_str(), 0755);
    pc::CommandShell shell(files_, script);
    EXPECT_EQ(shell.run("DESCRIBE \"C:\\A B.TGA\" \"x $HOME; y\""), 3);
    EXPECT_EQ(readFile(script + ".out"), "[/C][DESCRIBE \"C:\\A B.TGA\" \"x $HOME; y\"]");
}

TEST_F(CommandShellTest, ComspecThatNamesNoProgramLeavesDescribeToTheBuiltInCommands)
{
    directory_.write("A.TGA", "x");
    const std::string notExecutable = directory_.write("plain.txt", "text");
    for (const std::string& comspec : {directory_.path() + "/no-such-program", notExecutable,
                                       directory_.path(), std::string("C:\\COMMAND.COM")}) {
        SCOPED_TRACE(comspec);
        pc::CommandShell shell(files_, comspec);
        EXPECT_EQ(shell.run("DESCRIBE A.TGA \"Targa [1x1x16.8m]\""), 0);
        EXPECT_TRUE(shell.finish());
        EXPECT_EQ(descriptions(), "A.TGA Targa [1x1x16.8m]\r\n");
    }
}

} // namespace

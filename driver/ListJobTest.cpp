// driver/ListJobTest.cpp
// /INFO and /4DOS end to end: the list on the screen, the DESCRIBE commands
// and the description files they leave.
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::runQuarvix;
using testing_support::TempDir;

// Writes tiny image files into a temporary directory, runs the whole program on a simulated
// machine and checks what the run leaves behind. The results are read from three places: the rows
// on the screen, the command lines handed to the shell, and DESCRIPT.ION on disk. A test that
// needs the command lines must install its recording shell before the run; the last test installs
// none, so the machine's own command processor writes the descriptions. The images are little more
// than headers, which is enough for listing.
std::string targa(uint16_t width, uint16_t height)
{
    return testing_support::targaHeader(width, height, 0, 0) +
           std::string(size_t(width) * height * 3, '\x22');
}

// The length is passed because the text holds NUL bytes, at which a plain C string would end.
// Sizes are stored low byte first.
const std::string gif87a("GIF87a\x40\x00\x40\x00\xF7\x00\x00", 13);      // 64 x 64, 256 colours
// Bytes 40 01 give 0x0140 = 320 and C8 00 give 200.
const std::string native15("ORMIX\x02\x00\x40\x01\xC8\x00\xFF\xFF", 13); // 320 x 200, 15-bit
const std::string animation("ORMIX\x64\x00\x40\x01\xC8\x00\xFF\xFF\x03\x00\x02", 16); // 3 frames

/// Records the command lines and, on the first, runs an action.
class RecordingShell : public pc::CommandProcessor {
public:
    // The action runs before the first line is stored; stored first, the line would make the list
    // non-empty and the action would never run.
    int run(std::string_view commandLine) override
    {
        if (lines.empty() && onFirst)
            onFirst();
        lines.emplace_back(commandLine);
        return 0;
    }
    std::vector<std::string> lines;
    std::function<void()> onFirst;
};

class ListJobTest : public ::testing::Test {
protected:
    // The drive root is the temporary directory too, so that a specification with a drive, such as
    // c:\pics\*.*, reaches the test's files.
    pc::MachineConfig config() const
    {
        pc::MachineConfig config = testing_support::inDirectory(directory_);
        config.driveRoot = directory_.path();
        return config;
    }

    /// The screen rows from the first list line on, trailing blanks removed,
    /// up to the first empty row.
    static std::vector<std::string> listed(const pc::Machine& machine)
    {
        std::vector<std::string> rows;
        bool inList = false;
        // With "Filename" on row r, the extra step skips row r + 1 and the rows are collected from
        // r + 2. Without a header the result is empty.
        for (uint8_t row = 0; row < machine.rows(); ++row) {
            const std::string text = testing_support::trimmed(machine.rowText(row));
            if (inList && text.empty())
                break;
            if (inList)
                rows.push_back(text);
            // The list starts below the header's bottom edge.
            if (text.find("Filename") != std::string::npos)
                inList = true, ++row;
        }
        return rows;
    }

    std::string contents(const std::string& relative) const { return directory_.read(relative); }

    TempDir directory_;
};

// Known and unknown files alternate, so a size or colour count left over from the file before
// would show in the asterisk columns. G.TGA matches the pattern but is a directory and must not
// appear.
TEST_F(ListJobTest, MixedFilesListWithoutCarryingFactsOver)
{
    directory_.write("A.TGA", targa(2, 1));
    directory_.write("B.TXT", "no picture here");
    directory_.write("C.GIF", gif87a);
    directory_.write("D.ORX", native15);
    directory_.write("E.ORX", animation);
    directory_.write("F.BIN", "");
    std::filesystem::create_directory(directory_.path() + "/G.TGA");

    pc::Machine machine(config());
    RecordingShell shell;
    machine.setCommandProcessor(&shell);
    // /INFO leaves pausing on by default, so it is switched off here.
    EXPECT_EQ(runQuarvix(machine, {"*.*", "/INFO", "/PAUSE:-"}), 0);
    EXPECT_EQ(listed(machine),
              (std::vector<std::string>{
                  "  A.TGA          Targa       2x1         16.8m  Can display Targa files!",
                  "  B.TXT          Unkwn     *******       *****  Cannot display Unkwn files!",
                  "  C.GIF          GIF87a     64x64          256  Cannot display GIF87a files!",
                  "  D.ORX          Ormund    320x200       32768  Can display Ormund files!",
                  "  E.ORX          ORMAV     320x200       32768  Can display ORMAV files!",
                  "  F.BIN          Unkwn     *******       *****  Cannot display Unkwn files!",
              }));
    EXPECT_TRUE(shell.lines.empty()) << "/INFO alone runs no command";
}

TEST_F(ListJobTest, FileRemovedAfterTheScanListsAsUnknown)
{
    directory_.write("A.TGA", targa(2, 1));
    directory_.write("B.TGA", targa(3, 1));
    pc::Machine machine(config());
    RecordingShell shell;
    // Runs at the DESCRIBE command for A.TGA: the table already holds both names, but B.TGA has
    // not been read yet.
    shell.onFirst = [&] { std::filesystem::remove(directory_.path() + "/B.TGA"); };
    machine.setCommandProcessor(&shell);
    EXPECT_EQ(runQuarvix(machine, {"*.TGA", "/4DOS"}), 0);
    const auto rows = listed(machine);
    // An assertion, because the next check indexes the second row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1],
              "  B.TGA          Unkwn     *******       *****  Cannot display Unkwn files!");
    // Only A.TGA got a command; an unknown file is listed but not described.
    EXPECT_EQ(shell.lines.size(), 1u);
}

TEST_F(ListJobTest, DescribeCommandLines)
{
    directory_.write("pics/a.tga", targa(640, 2));
    directory_.write("pics/c.gif", gif87a);
    directory_.write("pics/my pic.tga", targa(2, 1));
    directory_.write("pics/q\"uote.tga", targa(2, 1));
    directory_.write("pics/x.txt", "unknown");
    directory_.write("pics/a^del.tga", targa(2, 1));
    directory_.write("pics/100%.tga", targa(2, 1));
    directory_.write("pics/d.orx", native15);
    pc::Machine machine(config());
    RecordingShell shell;
    machine.setCommandProcessor(&shell);
    EXPECT_EQ(runQuarvix(machine, {"c:\\pics\\*.*", "/4DOS"}), 0);
    // Five commands for eight files: X.TXT is of unknown type, and the names with a percent sign
    // or a quotation mark are left out. A blank or a caret puts the path in quotation marks.
    EXPECT_EQ(shell.lines, (std::vector<std::string>{
                               "DESCRIBE C:\\PICS\\A.TGA \"Targa [640x2x16.8m]\"",
                               "DESCRIBE \"C:\\PICS\\A^DEL.TGA\" \"Targa [2x1x16.8m]\"",
                               "DESCRIBE C:\\PICS\\C.GIF \"GIF87a [64x64x256]\"",
                               "DESCRIBE C:\\PICS\\D.ORX \"Ormund [320x200x32768]\"",
                               "DESCRIBE \"C:\\PICS\\MY PIC.TGA\" \"Targa [2x1x16.8m]\"",
                           }));
}

TEST_F(ListJobTest, DescriptionsLandInDescriptIon)
{
    directory_.write("a.tga", targa(2, 1));
    directory_.write("my pic.tga", targa(3, 1));
    directory_.write("q\"uote.tga", targa(2, 1));
    directory_.write("c.gif", gif87a);
    // One line belongs to a file outside the run and must survive; the other differs from a.tga
    // only in case and must be replaced, not doubled.
    directory_.write("DESCRIPT.ION", "notes.txt kept as it was\r\nA.TGA an old description\r\n");
    pc::Machine machine(config());
    EXPECT_EQ(runQuarvix(machine, {"*.*", "/4DOS"}), 0);
    // Names appear as spelled on disk, although the program upper-cases its arguments. The name
    // with a quotation mark gets no entry.
    EXPECT_EQ(contents("DESCRIPT.ION"), "notes.txt kept as it was\r\n"
                                        "a.tga Targa [2x1x16.8m]\r\n"
                                        "c.gif GIF87a [64x64x256]\r\n"
                                        "\"my pic.tga\" Targa [3x1x16.8m]\r\n");
    // The description file itself is never listed.
    for (const std::string& row : listed(machine))
        EXPECT_EQ(row.find("DESCRIPT"), std::string::npos);
}

} // namespace

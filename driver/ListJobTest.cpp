// driver/ListJobTest.cpp
// /INFO and /4DOS end to end: the list on the screen, the DESCRIBE commands
// and the description files they leave.
#include "pc/Machine.h"
#include "pc/MemoryFileSystem.h"
#include "tests/support/CountingDrive.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::runQuarvix;
using testing_support::TempDir;

// Builds a whole file: the header, then three bytes of 0x22 for each pixel, so a 2 x 1 picture
// carries 6 bytes of pixels. The cast to size_t comes first, because two 16-bit values multiplied
// as int could overflow.
std::string targa(uint16_t width, uint16_t height)
{
    return testing_support::targaHeader(width, height, 0, 0) +
           std::string(size_t(width) * height * 3, '\x22');
}

// The length has to be given: the bytes hold NULs, and a string built from the literal alone would
// end at the first one. Sizes are stored low byte first, so 40 00 is 64. The low three bits of F7
// are 7, which gives 2 to the power 8, or 256 colours.
const std::string gif87a("GIF87a\x40\x00\x40\x00\xF7\x00\x00", 13);      // 64 x 64, 256 colours
// Width and height again come low byte first: 40 01 is 0x0140, or 320, and C8 00 is 200.
const std::string native15("ORMIX\x02\x00\x40\x01\xC8\x00\xFF\xFF", 13); // 320 x 200, 15-bit
const std::string animation("ORMIX\x64\x00\x40\x01\xC8\x00\xFF\xFF\x03\x00\x02", 16); // 3 frames

/// Records the command lines and, on the first, runs an action.
class RecordingShell : public pc::CommandProcessor {
public:
    int run(std::string_view commandLine) override
    {
        // Tested before the line is stored, so the action runs for the first command only. An
        // empty onFirst is skipped, since calling one would throw.
        if (lines.empty() && onFirst)
            onFirst();
        // Stored as a copy, because the view points into a string that writeDescription drops when
        // it returns.
        lines.emplace_back(commandLine);
        return 0;
    }
    bool finish() override
    {
        // Counted so that a test can tell one call at the end of the run from a call for each
        // file.
        ++finishes;
        return finished;
    }
    std::vector<std::string> lines;
    unsigned finishes = 0;
    bool finished = true; ///< what finish() answers
    std::function<void()> onFirst;
};

class ListJobTest : public ::testing::Test {
protected:
    pc::MachineConfig config() const
    {
        pc::MachineConfig config = testing_support::inDirectory(directory_);
        // Makes the temporary directory the root of the drive, so that a specification such as
        // c:\pics\*.* reaches its pics folder.
        config.driveRoot = directory_.path();
        return config;
    }

    /// The screen rows from the first list line on, trailing blanks removed,
    /// up to the first empty row.
    static std::vector<std::string> listed(const pc::Machine& machine)
    {
        std::vector<std::string> rows;
        bool inList = false;
        // With the column titles in row r, the inner step passes row r+1 and the loop's own step
        // goes on to r+2, the first list line. Empty rows above the titles do not end the search,
        // because the stop applies only once the list has begun.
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

    // GoogleTest builds a new fixture for each test, so no test sees files another one wrote.
    TempDir directory_;
};

TEST_F(ListJobTest, MixedFilesListWithoutCarryingFactsOver)
{
    directory_.write("A.TGA", targa(2, 1));
    directory_.write("B.TXT", "no picture here");
    directory_.write("C.GIF", gif87a);
    directory_.write("D.ORX", native15);
    directory_.write("E.ORX", animation);
    directory_.write("F.BIN", "");
    // The folder's name matches *.* like the files do, yet it must not appear in the list.
    std::filesystem::create_directory(directory_.path() + "/G.TGA");

    pc::Machine machine(config());
    RecordingShell shell;
    machine.setCommandProcessor(&shell);
    // /PAUSE:- turns paging off, so the run does not wait for a key.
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
    // The table is complete before the first command runs, and that command, for A.TGA, is issued
    // before B.TGA is opened. Removing B.TGA here therefore leaves a table entry without a file.
    shell.onFirst = [&] { std::filesystem::remove(directory_.path() + "/B.TGA"); };
    machine.setCommandProcessor(&shell);
    EXPECT_EQ(runQuarvix(machine, {"*.TGA", "/4DOS"}), 0);
    const auto rows = listed(machine);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1],
              "  B.TGA          Unkwn     *******       *****  Cannot display Unkwn files!");
    // Only A.TGA gets a command, as writeDescription returns early for an unknown type.
    EXPECT_EQ(shell.lines.size(), 1u);
}

// Eight files give five commands. x.txt has no known type, and the names with a double quote or a
// percent sign cannot be carried unchanged. The names with a space or a caret are carried, but in
// quotes.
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
    EXPECT_EQ(shell.lines, (std::vector<std::string>{
                               "DESCRIBE C:\\PICS\\A.TGA \"Targa [640x2x16.8m]\"",
                               "DESCRIBE \"C:\\PICS\\A^DEL.TGA\" \"Targa [2x1x16.8m]\"",
                               "DESCRIBE C:\\PICS\\C.GIF \"GIF87a [64x64x256]\"",
                               "DESCRIBE C:\\PICS\\D.ORX \"Ormund [320x200x32768]\"",
                               "DESCRIBE \"C:\\PICS\\MY PIC.TGA\" \"Targa [2x1x16.8m]\"",
                           }));
    EXPECT_EQ(shell.finishes, 1u) << "the commands held back are completed once, at the end";
    // A command processor that could not record everything fails the run.
    shell.finished = false;
    // listAll returns what finish() answers when descriptions were asked for, and here that false
    // becomes exit status 1.
    EXPECT_EQ(runQuarvix(machine, {"c:\\pics\\a.tga", "/4DOS"}), 1);
    EXPECT_EQ(runQuarvix(machine, {"c:\\pics\\a.tga", "/INFO"}), 0) << "no description, no check";
}

TEST_F(ListJobTest, DescriptionsLandInDescriptIon)
{
    directory_.write("a.tga", targa(2, 1));
    directory_.write("my pic.tga", targa(3, 1));
    directory_.write("q\"uote.tga", targa(2, 1));
    directory_.write("c.gif", gif87a);
    // The old entry spells the name in upper case while the file is a.tga, so replacing it depends
    // on a match that ignores case. The notes line belongs to no listed file and must survive.
    directory_.write("DESCRIPT.ION", "notes.txt kept as it was\r\nA.TGA an old description\r\n");
    pc::Machine machine(config());
    // No command processor is set here, so the built-in one writes the description file.
    EXPECT_EQ(runQuarvix(machine, {"*.*", "/4DOS"}), 0);
    EXPECT_EQ(contents("DESCRIPT.ION"), "notes.txt kept as it was\r\n"
                                        "a.tga Targa [2x1x16.8m]\r\n"
                                        "c.gif GIF87a [64x64x256]\r\n"
                                        "\"my pic.tga\" Targa [3x1x16.8m]\r\n");
    // The description file itself is never listed.
    for (const std::string& row : listed(machine))
        EXPECT_EQ(row.find("DESCRIPT"), std::string::npos);
}

TEST_F(ListJobTest, EachDescriptionFileIsWrittenInAFewBatches)
{
    pc::MemoryFileSystem memory;
    constexpr int Files = 1000;
    std::string expected;
    for (int file = 0; file < Files; ++file) {
        // Counting from 1000 gives every name four digits, F1000 to F1999, so the listing order is
        // also the order in which the expected text is built.
        const std::string name = "F" + std::to_string(1000 + file) + ".TGA";
        ASSERT_TRUE(memory.addFile(name, targa(2, 1)));
        expected += name + " Targa [2x1x16.8m]\r\n";
    }
    testing_support::CountingDrive drive(memory);
    pc::MachineConfig config;
    config.files = &drive;
    pc::Machine machine(config);
    EXPECT_EQ(runQuarvix(machine, {"*.TGA", "/4DOS"}), 0);
    ASSERT_NE(memory.contents("DESCRIPT.ION"), nullptr);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of 29,000 characters
    // each.
    EXPECT_TRUE(*memory.contents("DESCRIPT.ION") == expected);
    // Batches of 64, 64, 128, 256 and 512, the last one written at the end.
    EXPECT_EQ(drive.replacements, 5u);
}

TEST_F(ListJobTest, ADescriptionFileThatIsNoRegularFileFailsTheRunAndStays)
{
    directory_.write("a.tga", targa(2, 1));
    // Opening a FIFO to read normally blocks until a writer appears, so a run that opened it that
    // way would hang.
    ASSERT_EQ(mkfifo((directory_.path() + "/DESCRIPT.ION").c_str(), 0644), 0);
    pc::Machine machine(config());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQuarvix(machine, {"*.*", "/4DOS"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DESCRIBE: DESCRIPT.ION is not a regular file: no description recorded for a.tga\n");
    struct stat info;
    // lstat looks at the entry itself and follows no link, so it shows that the FIFO was not
    // replaced.
    ASSERT_EQ(lstat((directory_.path() + "/DESCRIPT.ION").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A device that never ends (as /dev/zero would) is not read from.
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("A.TGA", targa(2, 1)));
    testing_support::CountingDrive drive(memory);
    drive.device = "DESCRIPT.ION";
    pc::MachineConfig onDevice;
    onDevice.files = &drive;
    pc::Machine deviceMachine(onDevice);
    // GoogleTest allows one capture of a stream at a time; reading the first one above ended it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQuarvix(deviceMachine, {"*.*", "/4DOS"}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no description recorded for A.TGA"),
              std::string::npos);
    EXPECT_EQ(drive.deviceBytesRead, 0u);
    EXPECT_EQ(memory.list(""), std::vector<std::string>{"A.TGA"});
}

TEST_F(ListJobTest, AFolderThatCannotBeWrittenIsSaidForEveryFile)
{
    // As a user who may not write the folder: root is let write anywhere,
    // so the run drops to nobody.
    directory_.write("pics/a.tga", targa(2, 1));
    directory_.write("pics/b.tga", targa(3, 1));
    const std::string pics = directory_.path() + "/pics";
    ASSERT_EQ(chmod(directory_.path().c_str(), 0755), 0);
    // Mode 0555 lets the folder be listed and entered, but no file can be created in it.
    ASSERT_EQ(chmod(pics.c_str(), 0555), 0);
    int messages[2];
    ASSERT_EQ(pipe(messages), 0);
    // The user is changed in a child process only, since a process that has given up root this way
    // cannot take it back.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(messages[0]);
        dup2(messages[1], STDERR_FILENO);
        // The folder is entered first: nobody may not search the folders
        // above it (a private TMPDIR).
        if (chdir(pics.c_str()) != 0)
            _exit(98);
        // The group is changed first: after setuid the process would no longer be allowed to
        // change it. The codes 98 and 99 keep a failed setup apart from the run's own result.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        pc::MachineConfig inPics = config();
        inPics.currentDirectory = ".";
        pc::Machine machine(inPics);
        // _exit ends the child without the exit handlers and buffered output it inherited from the
        // test program.
        _exit(runQuarvix(machine, {"*.*", "/4DOS"}));
    }
    // The parent's copy of the write end must be closed, or the read loop below would never see
    // the end of the data.
    close(messages[1]);
    std::string said;
    char buffer[512];
    // The pipe is emptied before waitpid, because a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(messages[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(got));
    close(messages[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "DESCRIBE: DESCRIPT.ION cannot be written (Permission denied): no description "
                    "recorded for a.tga\n"
                    "DESCRIBE: DESCRIPT.ION cannot be written (Permission denied): no description "
                    "recorded for b.tga\n");
    EXPECT_FALSE(std::filesystem::exists(pics + "/DESCRIPT.ION"));
    ASSERT_EQ(chmod(pics.c_str(), 0755), 0);
}

} // namespace

namespace {

/// The screen rows below the list header, trailing blanks removed, up to the
/// last row that holds anything.
std::vector<std::string> rowsBelowHeader(const pc::Machine& machine)
{
    // Unlike listed(), this keeps the empty rows inside the list, since a blank row parts one
    // folder's files from the next.
    std::vector<std::string> rows;
    bool inList = false;
    for (uint8_t row = 0; row < machine.rows(); ++row) {
        const std::string text = testing_support::trimmed(machine.rowText(row));
        if (inList)
            rows.push_back(text);
        if (text.find("Filename") != std::string::npos)
            inList = true, ++row;
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

/// Keeps every row that was on the screen at a paging prompt.
class PromptReader : public pc::MachineHost {
public:
    void keyboardWait(pc::Machine& machine) override
    {
        ++prompts;
        // The rows are copied before the key is typed, because the key lets the listing go on and
        // scroll them away.
        for (uint8_t row = 0; row < machine.rows(); ++row)
            seen.insert(testing_support::trimmed(machine.rowText(row)));
        machine.typeKey(' ');
    }
    unsigned prompts = 0;
    std::set<std::string> seen;
};

const std::string UnknownColumns = "Unkwn     *******       *****  Cannot display Unkwn files!";

} // namespace

TEST_F(ListJobTest, AFolderNamedAloneListsEveryFileInIt)
{
    directory_.write("Pics/b.tga", targa(3, 1));
    directory_.write("Pics/a.txt", "");
    directory_.write("Pics/Deeper/c.tga", targa(4, 1));
    directory_.write("d.tga", targa(5, 1));
    const std::vector<std::string> expected{
        "  A.TXT          " + UnknownColumns,
        "  B.TGA          Targa       3x1         16.8m  Can display Targa files!",
    };
    // Letter case, the kind of separator, a trailing separator, a leading ./ and a drive without a
    // root must all lead to the same folder.
    for (const char* word : {"pics", "PICS/", "pics\\", "./Pics", "C:PICS"}) {
        SCOPED_TRACE(word);
        pc::Machine machine(config());
        EXPECT_EQ(runQuarvix(machine, {"/INFO", word, "/PAUSE:-"}), 0);
        EXPECT_EQ(rowsBelowHeader(machine), expected);
    }

    // A folder with no files in it matches nothing; a wildcard never names
    // a folder.
    directory_.write("Empty/Inner/e.tga", targa(1, 1));
    for (const char* word : {"empty", "Pic?"}) {
        SCOPED_TRACE(word);
        pc::Machine machine(config());
        EXPECT_EQ(runQuarvix(machine, {"/INFO", word, "/PAUSE:-"}), 1);
        EXPECT_TRUE(testing_support::screenShows(machine, "Could not locate any files matching"));
    }
}

TEST_F(ListJobTest, FilesOfSeveralFoldersAreListedUnderTheirFolders)
{
    directory_.write("a/x.tga", targa(2, 1));
    directory_.write("b/x.tga", targa(3, 1));
    directory_.write("a/y.tga", "");
    directory_.write("top.tga", "");
    const std::string x2 =
        "  X.TGA          Targa       2x1         16.8m  Can display Targa files!";
    const std::string x3 =
        "  X.TGA          Targa       3x1         16.8m  Can display Targa files!";
    const std::string y = "  Y.TGA          " + UnknownColumns;
    const std::string top = "  TOP.TGA        " + UnknownColumns;

    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"a/x.tga", "b/x.tga"}, {"  A/:", x2, "", "  B/:", x3}},
        {{"a", "b\\"}, {"  A/:", x2, y, "", "  B\\:", x3}},
        {{"*.tga", "A/*.TGA"}, {"  .:", top, "", "  A/:", x2, y}},
        // A folder again after another gets its line again.
        {{"a/x.tga", "b/x.tga", "a/y.tga"}, {"  A/:", x2, "", "  B/:", x3, "", "  A/:", y}},
        // One folder however spelled lists as before, with no folder line.
        {{"a/x.tga", "A\\Y.TGA", "./a/x.tga"}, {x2, y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.words[1]);
        std::vector<std::string> arguments{"/INFO", "/PAUSE:-"};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        pc::Machine machine(config());
        EXPECT_EQ(runQuarvix(machine, arguments), 0);
        EXPECT_EQ(rowsBelowHeader(machine), c.rows);
    }

    // The folder line in its own colour, beginning where the names do.
    pc::Machine machine(config());
    ASSERT_EQ(runQuarvix(machine, {"/INFO", "a/x.tga", "b/x.tga", "/PAUSE:-"}), 0);
    // The row text starts with two blanks: column 0 is empty, and the folder line's own leading
    // space stands in column 1, where the colour check begins.
    for (uint8_t row = 0; row < machine.rows(); ++row)
        if (testing_support::trimmed(machine.rowText(row)) == "  A/:")
            testing_support::expectRow(machine, row, 1, {{0x0E, " A/:"}});
}

TEST_F(ListJobTest, PagingCountsTheFolderLines)
{
    std::vector<std::string> words{"/INFO"};
    std::vector<std::string> rows;
    for (const char* folder : {"a", "b"}) {
        words.push_back(folder);
        rows.push_back("  " + std::string(1, char(folder[0] - 32)) + "/:");
        // Twelve files in each folder, numbered 10 to 21 so that the names are equally long and
        // sort in number order.
        for (int file = 10; file < 22; ++file) {
            const std::string name = std::string(1, folder[0]) + std::to_string(file) + ".tga";
            directory_.write(std::string(folder) + "/" + name, "");
            rows.push_back("  " + std::string(1, char(folder[0] - 32)) + std::to_string(file) +
                           ".TGA        " + UnknownColumns);
        }
    }
    pc::Machine machine(config());
    PromptReader reader;
    machine.setHost(&reader);
    ASSERT_EQ(runQuarvix(machine, words), 0);
    EXPECT_GE(reader.prompts, 1u);
    // The last page ends without a prompt, so its rows are added from the final screen.
    for (uint8_t row = 0; row < machine.rows(); ++row)
        reader.seen.insert(testing_support::trimmed(machine.rowText(row)));
    // If the pager left the folder lines and the blank row out of its count, rows would scroll off
    // before a prompt and be missing here.
    for (const std::string& row : rows)
        EXPECT_TRUE(reader.seen.count(row)) << row << " was never on the screen at a prompt";
}

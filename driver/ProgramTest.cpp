// driver/ProgramTest.cpp
// The entry's screens and exit statuses, and the table of matched files.
#include "driver/Program.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using testing_support::expectRow;
using testing_support::inDirectory;
using testing_support::runQuarvix;
using testing_support::Segment;
using testing_support::TempDir;

namespace {

using testing_support::trimmed;

/// The banner ends on row 5 when the cursor starts at the top left; the
/// entry's own messages start on row 7 at the 56-column margin.
constexpr uint8_t MessageRow = 7;

} // namespace

// No words at all reach the check for missing specifications, which comes after the banner and
// after help and ends the run with status 1.
TEST(Program, WithoutASpecificationTheBannerIsFollowedByTheMissingSpecMessage)
{
    pc::Machine machine;
    EXPECT_EQ(runQuarvix(machine, {}), 1);
    EXPECT_NE(machine.rowText(2).find("Quarvix v4.00"), std::string::npos);
    expectRow(machine, MessageRow, 11,
              {{0x8C, "Fatal Error: "},
               {0x07, "You must specify a filename or "},
               {0x04, "/H "},
               {0x07, "for "},
               {0x04, "HELP"}});
    EXPECT_EQ(machine.cursorRow(), MessageRow);
    // The text begins at column 11 and its pieces are 13, 31, 3, 4 and 4 characters long: 11 + 55
    // = 66.
    EXPECT_EQ(machine.cursorColumn(), 66) << "no line end follows";
}

// The folder holds entries that a plain name match would find, yet the search must count none of
// them: a hidden file and a folder for "*.pcx", and DESCRIPT.ION even when it is asked for by
// name.
TEST(Program, AnUnmatchedSpecificationIsNamedUpperCased)
{
    TempDir dir;
    dir.write("sky.tga", "x");
    dir.write(".hidden.pcx", "x");
    dir.write("DESCRIPT.ION", "x");
    std::filesystem::create_directory(dir.path() + "/only.pcx");

    // The message text before the name ends at column 11 + 13 + 36 = 60, so these 124 characters
    // cannot fit on the same row.
    const std::string longSpec = std::string(120, 'q') + ".tga";
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;
    };
    const Case cases[] = {
        {{"*.pcx"}, "*.PCX"},
        {{"descript.ion"}, "DESCRIPT.ION"},
        {{"nowhere\\*.tga", "/INFO"}, "NOWHERE\\*.TGA"},
        {{longSpec}, std::string(120, 'Q') + ".TGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        pc::Machine machine(inDirectory(dir));
        EXPECT_EQ(runQuarvix(machine, c.arguments), 1);
        if (c.shown.size() < 30) {
            expectRow(machine, MessageRow, 11,
                      {{0x8C, "Fatal Error: "},
                       {0x07, "Could not locate any files matching "},
                       {0x02, c.shown},
                       {0x07, "!"}});
            // This message ends with a line feed, unlike the one for a missing specification, so
            // the cursor stands at the margin of the next row.
            EXPECT_EQ(machine.cursorRow(), MessageRow + 1);
            EXPECT_EQ(machine.cursorColumn(), 11);
        } else {
            // A long specification wraps at the right edge and is shown whole.
            std::string shown;
            // Only the first row has the margin cut off. The wrapped text goes on at column 0, so
            // joining the rows without a separator gives the name back in one piece.
            for (uint8_t row = MessageRow; row < machine.rows(); ++row)
                shown += machine.rowText(row).substr(row == MessageRow ? 11 : 0);
            EXPECT_NE(shown.find("matching " + c.shown + "!"), std::string::npos);
        }
    }
}

// The entry opens the palette file after the file table is filled and before any job starts, and
// skips this check for a listing. That is why "/INFO" with a missing palette still ends with
// status 0.
TEST(Program, APaletteFileThatCannotBeOpenedEndsTheRunBeforeAnyPicture)
{
    TempDir dir;
    dir.write("sky.tga", testing_support::targaHeader(1, 1, 24, 0x20) + "\x10\x20\x30");
    // Three bytes are too few for a full palette, but the check asks only whether the file opens,
    // so this run goes on and ends with status 0.
    dir.write("SHORT.PAL", "\x01\x02\x03");
    // A folder has a name that can be found but cannot be opened as a file, so it has to give the
    // same message as a missing one.
    std::filesystem::create_directory(dir.path() + "/dir.pal");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string named; ///< the file the message names; empty: no message
    };
    const Case cases[] = {
        {{"SKY.TGA", "/MODE:5", "/PALF:none.pal"}, 1, "NONE.PAL"},
        {{"SKY.TGA", "/CONV", "/COLORS:256", "/PALF:nowhere\\x.pal"}, 1, "NOWHERE\\X.PAL"},
        {{"SKY.TGA", "/PALF:dir.pal"}, 1, "DIR.PAL"},
        {{"SKY.TGA", "/MODE:5", "/PALF:short.pal", "/PAUSE:-"}, 0, ""},
        {{"SKY.TGA", "/INFO", "/PALF:none.pal"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        pc::Machine machine(inDirectory(dir));
        // Has to be on before the run, or the empty log checked below would prove nothing.
        machine.enableLog(true);
        EXPECT_EQ(runQuarvix(machine, c.arguments), c.status);
        if (c.named.empty())
            continue;
        expectRow(machine, MessageRow, 11,
                  {{0x8C, "Fatal Error: "},
                   {0x07, "Could not open palette file "},
                   {0x02, c.named},
                   {0x07, "!"}});
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(machine.log().empty()) << "no mode was set: " << machine.log().front();
        // The conversion of sky.tga would write this file; its absence shows that the run ended
        // before the job.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SKY.ORX"));
    }
}

// Help is handled before the specifications are looked at, so the unmatched "nothing.tga" neither
// changes the status nor brings up a message.
TEST(Program, HelpShowsTheUsageTextWhateverElseIsGiven)
{
    TempDir dir;
    pc::Machine machine(inDirectory(dir));
    machine.typeKeys("k");
    EXPECT_EQ(runQuarvix(machine, {"/PAUSE:-", "/?", "nothing.tga"}), 0);
    // The key typed beforehand is still waiting, so nothing read it.
    EXPECT_TRUE(machine.keysQueued()) << "no page prompt with /PAUSE:-";
    EXPECT_EQ(trimmed(machine.rowText(23)), "    "
                                            "\xFE"
                                            " /SOUND:[ + | - ] Turns sound off (-) or on (+)");
    // Column 6 holds the "/" of the option, after four blanks, the bullet and one more blank.
    EXPECT_EQ(machine.attrAt(6, 23), 0x0E);

    // With pausing on the usage text stops once for a key.
    pc::Machine paged(inDirectory(dir));
    paged.typeKeys("k");
    EXPECT_EQ(runQuarvix(paged, {"/H"}), 0);
    // The same key is gone now: the page prompt took it.
    EXPECT_FALSE(paged.keysQueued());
}

TEST(Program, AnAbsolutePathIsAFileSpecificationNotAnOption)
{
    TempDir dir;
    dir.write("h.tga", "x");
    const std::string absolute = std::filesystem::absolute(dir.path()).string();
    // The runs below test a leading "/", so without one they would prove nothing.
    ASSERT_EQ(absolute[0], '/');
    const std::vector<std::vector<std::string>> runs = {
        {"/INFO", absolute + "/h.tga"},
        {"/INFO", absolute + "/*.TGA", "/PAUSE:-"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1]);
        pc::Machine machine;
        EXPECT_EQ(runQuarvix(machine, arguments), 0);
        // The blanks around the name keep it from matching as the tail of a longer one.
        EXPECT_NE(testing_support::screenText(machine).find(" H.TGA "), std::string::npos)
            << testing_support::screenText(machine);
    }

    // The root folder, a path with one "/" only, is named too: whatever it
    // holds, it is a file specification and no missing one.
    pc::Machine root;
    runQuarvix(root, {"/INFO", "/", "/PAUSE:-"});
    EXPECT_EQ(testing_support::screenText(root).find("You must specify"), std::string::npos);
}

// Runs each pair through the whole program and compares status, screen and converted file, where
// the parser's own test compares only settings.
TEST(Program, LongSpellingsRunTheJobsOfTheirSlashOptions)
{
    struct Pair {
        std::vector<std::string> longWords;
        std::vector<std::string> slashWords;
    };
    const Pair pairs[] = {
        {{"--info", "*.tga"}, {"/INFO", "*.tga"}},
        {{"--4dos", "sky.tga"}, {"/4DOS", "sky.tga"}},
        {{"sky.tga", "--conv", "--colors=256", "--comp=none", "--paln=1"},
         {"sky.tga", "/CONV", "/COLORS:256", "/COMP:NONE", "/PALN:1"}},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.longWords.front());
        std::string screens[2];
        std::string written[2];
        int statuses[2];
        for (int i = 0; i < 2; ++i) {
            // A new folder for each run, so the SKY.ORX of the first cannot be taken for the
            // output of the second.
            TempDir dir;
            // Two pixels of 24 bits each, hence the six bytes after the header.
            dir.write("sky.tga",
                      testing_support::targaHeader(2, 1, 24, 0x20) + "\x11\x22\x33\x44\x55\x66");
            pc::Machine machine(inDirectory(dir));
            statuses[i] = runQuarvix(machine, i == 0 ? pair.longWords : pair.slashWords);
            screens[i] = testing_support::screenText(machine);
            written[i] = dir.read("SKY.ORX");
        }
        EXPECT_EQ(statuses[0], statuses[1]);
        EXPECT_EQ(screens[0], screens[1]);
        EXPECT_EQ(written[0], written[1]);
        // Two blank screens would be equal as well; this makes sure that the job showed something.
        EXPECT_NE(screens[0].find("SKY"), std::string::npos) << screens[0];
    }
}

// The error is handled before the console is set up, so neither the matching file nor the valid
// "--conv" after the unknown word has any effect. Status 2 keeps this case apart from the fatal
// messages, which end with 1.
TEST(Program, AnUnknownLongOptionIsSaidOnStandardErrorAndRunsNoJob)
{
    TempDir dir;
    dir.write("sky.tga", testing_support::targaHeader(1, 1, 24, 0x20) + "\x10\x20\x30");
    pc::Machine machine(inDirectory(dir));
    // The message goes to the host's standard error and not to the machine's screen, so capturing
    // has to begin before the run.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQuarvix(machine, {"sky.tga", "--conv-all", "--conv"}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quarvix: unknown option '--conv-all'\n"
              "Try 'quarvix --help' for the options and their long spellings.\n");
    EXPECT_EQ(testing_support::screenText(machine).find_first_not_of(" \n"), std::string::npos)
        << "no banner, no screen";
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SKY.ORX"));
}

TEST(Program, LongHelpFollowsTheUsageTextWithTheLongSpellings)
{
    pc::Machine machine;
    EXPECT_EQ(runQuarvix(machine, {"--help", "--no-pause"}), 0);
    std::vector<std::string> rows;
    for (uint8_t row = 0; row < machine.rows(); ++row)
        rows.push_back(trimmed(machine.rowText(row)));
    const auto sound = std::find(rows.begin(), rows.end(),
                                 "    \xFE /SOUND:[ + | - ] Turns sound off (-) or on (+)");
    // Stops the test when the row is missing, as the comparison of positions below needs both rows
    // to be found.
    ASSERT_NE(sound, rows.end()) << testing_support::screenText(machine);
    const auto first =
        std::find(rows.begin(), rows.end(), "    \xFE --4dos, --no-4dos         /4DOS, /4DOS:-");
    ASSERT_NE(first, rows.end()) << testing_support::screenText(machine);
    EXPECT_LT(sound, first);
    // The last entry ends with a line feed, which leaves the bottom row blank and puts the entry
    // on the row above it.
    EXPECT_EQ(rows[rows.size() - 2],
              "    \xFE --                        every later word is a file specification");
    const auto mode =
        std::find(rows.begin(), rows.end(), "    \xFE --mode=<x>                /MODE:<X>");
    ASSERT_NE(mode, rows.end());
    const uint8_t modeRow = uint8_t(mode - rows.begin());
    EXPECT_EQ(machine.attrAt(4, modeRow), 0x04);
    EXPECT_EQ(machine.attrAt(6, modeRow), 0x0E);
    // The spelling begins at column 6 and is padded to 26 characters, so the meaning begins at 6 +
    // 26 = 32.
    EXPECT_EQ(machine.attrAt(32, modeRow), 0x07);

    // /H keeps the usage text alone.
    pc::Machine shortHelp;
    EXPECT_EQ(runQuarvix(shortHelp, {"/H", "/PAUSE:-"}), 0);
    EXPECT_EQ(testing_support::screenText(shortHelp).find("--"), std::string::npos);
}

// The file holds a single byte and is no picture, yet the run ends with status 0: the entry takes
// no result from the viewing job.
TEST(Program, AMatchingFileIsViewedAndTheSavedScreenComesBack)
{
    TempDir dir;
    dir.write("sky.tga", "x");
    pc::Machine machine(inDirectory(dir));
    EXPECT_EQ(runQuarvix(machine, {"SKY.TGA"}), 0);
    // The row where the banner leaves the cursor. The entry's messages begin with a line feed from
    // there, which is why they land on row 7.
    EXPECT_EQ(machine.cursorRow(), 6);
    EXPECT_EQ(machine.cursorColumn(), 11);
}

// The folder is "Pics" on the disk but stays "PICS\" in the table, because drive and directory are
// copied from the specification as typed while names keep the case of the disk. The matches come
// in an order that ignores case: "A.Tga", "archive.old.tga", "b.tga".
TEST(Program, FileTableJoinsTheSpecsDirectoryWithEachMatch)
{
    TempDir dir;
    const std::string longBase(150, 'n');
    for (const std::string& name : {std::string("b.tga"), std::string("A.Tga"),
                                    std::string("archive.old.tga"), longBase + ".tga"})
        dir.write("Pics/" + name, "x");
    dir.write("Pics/NOEXT", "x");
    dir.write("Pics/.dot.tga", "x");
    pc::Machine machine(inDirectory(dir));
    pc::Pc& pc = machine.pc();
    ErrorReporter reporter(pc.process);

    ASSERT_EQ(countMatches(pc, reporter, "PICS\\*.TGA"), 4u);
    const FileTable table = fillFileTable(pc, reporter, "PICS\\*.TGA", 4);
    ASSERT_EQ(table.size(), 4u);
    // The fourth path is built from the long name and checked separately below, so the loop stops
    // at three and does not reach the null entry.
    const char* expectedPaths[] = {"PICS\\A.Tga", "PICS\\archive.old.tga", "PICS\\b.tga", nullptr};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].drive, "");
        EXPECT_EQ(table[i].dir, "PICS\\");
        EXPECT_EQ(table[i].path, expectedPaths[i]);
    }
    // The name is cut at its last dot, so an earlier dot stays in the base name.
    EXPECT_EQ(table[1].name, "archive.old");
    EXPECT_EQ(table[1].ext, ".tga");
    EXPECT_EQ(table[3].path, "PICS\\" + longBase + ".tga");

    // A match without an extension; a drive; a table filled only as far as counted.
    const FileTable plain = fillFileTable(pc, reporter, "C:PICS/NOEXT", 1);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].drive, "C:");
    EXPECT_EQ(plain[0].dir, "PICS/");
    EXPECT_EQ(plain[0].name, "NOEXT");
    EXPECT_EQ(plain[0].ext, "");
    EXPECT_EQ(plain[0].path, "C:PICS/NOEXT");
    // The count limits the table: filling stops at two entries even if the search could go on.
    EXPECT_EQ(fillFileTable(pc, reporter, "PICS\\*", 2).size(), 2u);
}

TEST(Program, SeveralSpecificationsListTheirMatchesInTheOrderGiven)
{
    TempDir dir;
    for (const char* name : {"a.tga", "b.tga", "c.pcx", "d.pcx"})
        dir.write(name, "x");
    const auto screenOf = [](pc::Machine& machine) {
        std::string text;
        for (uint8_t row = 0; row < machine.rows(); ++row)
            text += machine.rowText(row) + "\n";
        return text;
    };

    // The shell's expansion of "*.pcx *.tga b.tga": each specification's
    // matches in turn, b.tga once, at its first place; one that matches
    // nothing is passed over.
    pc::Machine machine(inDirectory(dir));
    // The counting pass adds 2 + 0 + 2 + 1 + 1 = 6 matches, but the table ends with four entries,
    // since "B.TGA" and "c.pcx" name files that earlier specifications have listed. The count is
    // therefore only an upper limit here.
    EXPECT_EQ(runQuarvix(machine, {"/INFO", "*.pcx", "none.gif", "*.tga", "B.TGA", "c.pcx"}), 0);
    const std::string list = screenOf(machine);
    std::vector<size_t> places;
    for (const char* name : {" C.PCX ", " D.PCX ", " A.TGA ", " B.TGA "}) {
        places.push_back(list.find(name));
        EXPECT_NE(places.back(), std::string::npos) << name << " in\n" << list;
    }
    // Rising positions on the screen stand for the order of the table.
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << list;
    for (const char* name : {" B.TGA ", " C.PCX "})
        EXPECT_EQ(list.find(name, list.find(name) + 1), std::string::npos) << name << " twice";

    // Nothing matches any of them: the message names the first.
    pc::Machine unmatched(inDirectory(dir));
    // The run fails only when the matches of all specifications add up to zero; the single
    // "none.gif" among matching ones above did no harm.
    EXPECT_EQ(runQuarvix(unmatched, {"none.gif", "/INFO", "*.bmp"}), 1);
    expectRow(unmatched, MessageRow, 11,
              {{0x8C, "Fatal Error: "},
               {0x07, "Could not locate any files matching "},
               {0x02, "NONE.GIF"},
               {0x07, "!"}});
}

// pc/DescriptionsTest.cpp
// DESCRIPT.ION files: line ends, Ctrl-Z, quoted names, the exact name first;
// what is read of one; and a batch of descriptions recorded as one at a time.
#include "pc/Descriptions.h"

#include "pc/DosNames.h"
#include "pc/MemoryFileSystem.h"
#include "tests/support/CountingDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Each case is a small file content and the text it must give for SKY.TGA. The rows fix the order
// of choice: an exact spelling wins even when it stands below one that differs in case, and among
// equal matches the first line wins.
TEST(Descriptions, TheDescriptionOfANameWhateverTheLineEnds)
{
    struct Case {
        const char* what;
        std::string content;
        const char* description;
    };
    const Case cases[] = {
        {"CR LF", "A.TGA one\r\nSKY.TGA blue\r\n", "blue"},
        {"CR alone", "A.TGA one\rSKY.TGA blue\rB.TGA two", "blue"},
        {"LF alone, any case", "A.TGA one\nsky.tga blue\n", "blue"},
        {"last line without an end", "A.TGA one\r\nSKY.TGA blue", "blue"},
        {"quoted, blanks, Ctrl-D data", "\"SKY.TGA\" \t blue sky\x04kept data\r\n", "blue sky"},
        {"after a Ctrl-Z", "A.TGA one\x1ASKY.TGA hidden\r\n", ""},
        {"the exact name first", "sky.tga lower\r\nSKY.TGA exact\r\n", "exact"},
        {"else the first of any case", "Sky.tga first\r\nsky.TGA second\r\n", "first"},
        {"the first exact line", "SKY.TGA one\r\nsky.tga x\r\nSKY.TGA two\r\n", "one"},
        {"a name alone", "SKY.TGA\r\n", ""},
        {"a longer name", "SKY.TGAX other\r\n\"SKY.TGA more\" other\r\n", ""},
        {"an unclosed quote", "\"SKY.TGA blue", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked for as a file of the directory, and as a name it does not hold.
        pc::MemoryFileSystem memory;
        ASSERT_TRUE(memory.addFile("PICS/DESCRIPT.ION", c.content));
        ASSERT_TRUE(memory.addFile("PICS/SKY.TGA", "x"));
        ASSERT_TRUE(memory.addFile("DESCRIPT.ION", c.content));
        // The cache keeps what it has read by directory, so one cache shared by all the cases
        // would answer the second case from the first one's content.
        pc::DescriptionCache cache;
        EXPECT_EQ(cache.descriptionOf(memory, "PICS\\", "SKY.TGA"), c.description);
        EXPECT_EQ(cache.descriptionOf(memory, "", "SKY.TGA"), c.description);
        EXPECT_EQ(cache.descriptionOf(memory, "", ""), "") << "a line of no name describes nothing";
    }
}

// The same bytes are split twice, through the block reader and by parseDescriptions in one piece,
// and the two lists of name and description must agree in order and content.
TEST(Descriptions, LinesReadBlockByBlockAreTheLinesOfTheWhole)
{
    // Lines of every ending, around the 64 KiB blocks: a CR LF parted by a
    // block's end, lines longer than one and two blocks, a last line without
    // an end, and a Ctrl-Z in a later block.
    std::mt19937 random(64);
    const std::vector<std::string> ends = {"\r\n", "\r", "\n"};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string content;
        while (content.size() < 200000) {
            // About one line in fifty gets 70000, 140000 or 210000 characters, more than one, two
            // or three blocks of 65536; the others get 0 to 39.
            const size_t length = random() % 50 == 0 ? 70000 * (1 + random() % 3) : random() % 40;
            // The offset at which a line starts is part of its name, so no two names are alike and
            // a line lost, doubled or moved shows in the comparison.
            content += "N" + std::to_string(content.size()) + " " + std::string(length, 't');
            content += ends[random() % ends.size()];
        }
        // Dropping 0 to 2 bytes varies the end: a final CR LF stays whole, shrinks to a CR, or
        // goes altogether. At least 199998 bytes remain, so the offsets used below lie inside the
        // content.
        content.resize(content.size() - random() % 3);
        // Odd rounds put the Ctrl-Z at offset 150000, in the third block (131072 to 196607), so
        // the reader must stop there after two blocks of lines.
        if (round % 2)
            content.insert(150000, 1, '\x1A');
        // Offset 65535 is the last byte of the first block and 65536 the first of the second. Two
        // bytes replace two, so nothing behind them shifts.
        if (round == 0) // a CR at the end of the first block, its LF in the next
            content.replace(65535, 2, "\r\n");
        pc::MemoryFileSystem memory;
        ASSERT_TRUE(memory.addFile("DESCRIPT.ION", content));
        std::vector<std::pair<std::string, std::string>> blockwise;
        EXPECT_EQ(pc::forEachDescriptionLine(memory, "DESCRIPT.ION",
                                             [&](const pc::DescriptionLine& line) {
                                                 // Nameless lines are left out on both sides, because
                                                 // a CR LF parted by a block's end gives an extra
                                                 // empty line that the whole parse does not have. The
                                                 // name and text are copied into strings, since the
                                                 // views end with the call.
                                                 if (!line.name.empty())
                                                     blockwise.emplace_back(
                                                         line.name, pc::descriptionText(line));
                                             }),
                  pc::DescriptionFileRead::Whole);
        std::vector<std::pair<std::string, std::string>> whole;
        for (const pc::DescriptionLine& line : pc::parseDescriptions(content))
            if (!line.name.empty())
                whole.emplace_back(line.name, pc::descriptionText(line));
        // Comparing inside EXPECT_TRUE makes a failure print the two counts instead of some 200 KB
        // of lines.
        EXPECT_TRUE(blockwise == whole) << blockwise.size() << " lines against " << whole.size();
    }
}

TEST(Descriptions, ADirectorysFileIsReadOnceForEveryNameItHolds)
{
    pc::MemoryFileSystem memory;
    // The file describes C.TGA, which the directory does not hold, and spells b.tga in lower case
    // only, so B.TGA has to find its text without regard to case.
    ASSERT_TRUE(memory.addFile("DESCRIPT.ION", "A.TGA one\r\nb.tga two\r\nC.TGA three\r\n"));
    for (const char* name : {"A.TGA", "B.TGA", "b.tga"})
        ASSERT_TRUE(memory.addFile(name, "x"));
    ASSERT_TRUE(memory.addDirectory("EMPTY"));
    testing_support::CountingDrive drive(memory);
    pc::DescriptionCache cache;
    EXPECT_EQ(cache.descriptionOf(drive, "", "A.TGA"), "one");
    EXPECT_EQ(cache.descriptionOf(drive, "", "B.TGA"), "two");
    EXPECT_EQ(cache.descriptionOf(drive, "", "b.tga"), "two");
    // The first call recorded answers for all three names the directory holds, so the two calls
    // after it opened nothing.
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 1u);
    EXPECT_EQ(cache.descriptionOf(drive, "", "C.TGA"), "three") << "a name the folder did not hold";
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 2u);
    EXPECT_EQ(cache.descriptionOf(drive, "EMPTY\\", "A.TGA"), "");
    EXPECT_EQ(cache.descriptionOf(drive, "EMPTY\\", "B.TGA"), "");
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 2u) << "a folder without one is not looked at again";
}

TEST(Descriptions, LinesKeepTheirOwnBytesAndWhereTheTextLies)
{
    // A hex escape takes in all hex digits that follow it; the z after \x1A is none, so the escape
    // ends there. A letter from a to f in its place would become part of the character.
    const auto lines = pc::parseDescriptions("a x\r\"b c\" y\r\nd\n\x1Az w\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].bytes, "a x\r");
    EXPECT_EQ(lines[0].name, "a");
    EXPECT_EQ(lines[1].bytes, "\"b c\" y\r\n");
    EXPECT_EQ(lines[1].name, "b c");
    // In this line the closing quote is at offset 4, so textStart is 5 and textEnd, at the CR, is
    // 7. The range still holds the leading blank, which descriptionText skips.
    EXPECT_EQ(lines[1].bytes.substr(lines[1].textStart, lines[1].textEnd - lines[1].textStart),
              " y");
    EXPECT_EQ(lines[2].bytes, "d\n");
    // With a name alone, textStart falls on the line end, which leaves an empty text.
    EXPECT_EQ(lines[2].textStart, 1u);
}

TEST(Descriptions, OnlyARegularFileIsReadAndNoFurtherThanTheBound)
{
    pc::MemoryFileSystem memory;
    const std::string lines = "A.TGA one\r\nB.TGA two\r\n";
    // A file past the bound whose line at the bound runs across it.
    std::string large(pc::LargestDescriptionFile - 4, 'n');
    // The first line with its CR LF takes 16777212 + 2 bytes, two short of the bound. The bound
    // then falls after "C.", so that line is dropped whole and LargestDescriptionFile - 2 bytes
    // are left.
    large += "\r\nC.TGA three\r\n";
    ASSERT_TRUE(memory.addFile("plain/DESCRIPT.ION", lines));
    ASSERT_TRUE(memory.addFile("large/DESCRIPT.ION", large));
    ASSERT_TRUE(memory.addDevice("fifo/DESCRIPT.ION"));
    ASSERT_TRUE(memory.addDirectory("folder/DESCRIPT.ION"));
    ASSERT_TRUE(memory.addDirectory("none"));
    testing_support::CountingDrive drive(memory);
    drive.device = "ENDLESS.ION";

    struct Case {
        const char* path;
        pc::DescriptionFileRead read;
        size_t bytes;
    };
    const Case cases[] = {
        {"PLAIN\\DESCRIPT.ION", pc::DescriptionFileRead::Whole, lines.size()},
        {"LARGE\\DESCRIPT.ION", pc::DescriptionFileRead::Cut, pc::LargestDescriptionFile - 2},
        {"FIFO\\DESCRIPT.ION", pc::DescriptionFileRead::NotRegular, 0},
        {"FOLDER\\DESCRIPT.ION", pc::DescriptionFileRead::NotRegular, 0},
        {"NONE\\DESCRIPT.ION", pc::DescriptionFileRead::Missing, 0},
        {"ENDLESS.ION", pc::DescriptionFileRead::NotRegular, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The string starts out filled, so the rows expecting 0 bytes also show that the content
        // is emptied when nothing is read.
        std::string content = "left over";
        EXPECT_EQ(pc::readDescriptionFile(drive, c.path, content), c.read);
        EXPECT_EQ(content.size(), c.bytes);
    }
    // Line by line too, and a line of no end past the bound is not seen.
    std::vector<std::string> names;
    EXPECT_EQ(pc::forEachDescriptionLine(
                  drive, "LARGE\\DESCRIPT.ION",
                  [&](const pc::DescriptionLine& line) { names.emplace_back(line.name); }),
              pc::DescriptionFileRead::Cut);
    EXPECT_EQ(names.size(), 1u);
    // The second line starts at offset 11 and has no end before the bound, so only A.TGA is
    // delivered, and the unfinished line is not passed on as if it were complete.
    ASSERT_TRUE(memory.addFile("huge/DESCRIPT.ION",
                               "A.TGA one\r\n" + std::string(pc::LargestDescriptionFile, 'n')));
    names.clear();
    EXPECT_EQ(pc::forEachDescriptionLine(
                  drive, "HUGE\\DESCRIPT.ION",
                  [&](const pc::DescriptionLine& line) { names.emplace_back(line.name); }),
              pc::DescriptionFileRead::Cut);
    EXPECT_EQ(names, std::vector<std::string>{"A.TGA"});
    EXPECT_EQ(drive.opens("ENDLESS.ION"), 0u) << "a device is never opened";
    EXPECT_EQ(drive.deviceBytesRead, 0u);
}

// --- a batch of descriptions recorded at once, against one at a time -------

/// The rule for one description, as each DESCRIBE once rewrote the file.
std::string recordedOneAtATime(const std::string& content, const pc::DescriptionChange& change,
                               const std::set<std::string>& held)
{
    const std::vector<pc::DescriptionLine> lines = pc::parseDescriptions(content);
    // This is settled over the whole file before a line is judged, because an exact line further
    // down must keep an earlier one of other case from being taken.
    const bool exactLine = std::any_of(lines.begin(), lines.end(),
                                       [&](const auto& line) { return line.name == change.name; });
    std::string kept;
    std::string carried;
    for (const pc::DescriptionLine& line : lines) {
        // Without an exact line, every line of another case goes, except those whose own spelling
        // is a held file. With A.TGA and a.tga held, a change to A.TGA takes an A.tga line but
        // leaves the a.tga line alone.
        const bool own =
            line.name == change.name || (!exactLine && pc::sameDosName(line.name, change.name) &&
                                         held.count(std::string(line.name)) == 0);
        if (own) {
            // Cutting at textEnd keeps the old line end out of the carried data, and searching
            // from textStart passes over the name. If several lines go, the last one with a Ctrl-D
            // supplies the data.
            const std::string_view body = line.bytes.substr(0, line.textEnd);
            if (const size_t mark = body.find('\x04', line.textStart); mark != body.npos)
                carried = body.substr(mark);
            continue;
        }
        kept += line.bytes;
        // A textEnd equal to the line's size means there is no line end. One is added even if no
        // new line follows; otherwise an appended description would run on from this one.
        if (line.textEnd == line.bytes.size())
            kept += "\r\n";
    }
    // An empty text writes nothing, so the data carried from the removed line goes with it.
    if (!change.text.empty()) {
        // Twelve characters are 8 + 1 + 3. This short form of the 8.3 test is enough for the names
        // used here, where only the one with a blank needs quotes.
        const bool plain = change.name.size() <= 12 && change.name.find(' ') == std::string::npos;
        kept += plain ? change.name : "\"" + change.name + "\"";
        kept += " " + change.text + carried + "\r\n";
    }
    return kept;
}

TEST(Descriptions, ABatchRecordsWhatItsDescriptionsOneAtATimeWould)
{
    // Names that differ only in case, of which the directory holds some;
    // lines of every ending, quoted, with Ctrl-D data, and a last line
    // without an end.
    const std::vector<std::string> names = {"A.TGA", "a.tga", "A.tga", "B.TGA", "long name.tga"};
    // A.tga is the one listed name not held, so a line spelled that way may be taken over by a
    // change to A.TGA or a.tga.
    const std::set<std::string> held = {"A.TGA", "a.tga", "B.TGA", "long name.tga"};
    const std::vector<std::string> ends = {"\r\n", "\r", "\n"};
    // The fixed seed repeats the same 300 rounds on each run, so a round number in a failure can
    // be reproduced.
    std::mt19937 random(16);
    const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string content;
        for (int line = int(random() % 6); line > 0; --line) {
            const std::string name = pick(names);
            content += name.find(' ') != std::string::npos ? "\"" + name + "\"" : name;
            content += " old " + std::to_string(line);
            if (random() % 3 == 0)
                content += "\x04tail " + std::to_string(line);
            content += line > 1 || random() % 2 ? pick(ends) : "";
        }
        std::vector<pc::DescriptionChange> changes;
        // One to eight changes are drawn from five names, so names often repeat within a batch and
        // later changes must act on lines that earlier ones wrote. About a quarter have an empty
        // text and remove.
        for (int change = 1 + int(random() % 8); change > 0; --change)
            changes.push_back({pick(names), random() % 4 ? "new " + std::to_string(change) : ""});

        std::string expected = content;
        // Each result is the next change's input. From "A.TGA old 1" with a Ctrl-D tail, "new 2"
        // and then "new 1" leave one line, "A.TGA new 1", with the tail; an empty text between
        // them would lose the tail.
        for (const pc::DescriptionChange& change : changes)
            expected = recordedOneAtATime(expected, change, held);
        EXPECT_EQ(pc::recordDescriptions(
                      content, changes,
                      [&](std::string_view name) { return held.count(std::string(name)) != 0; }),
                  expected)
            << "from " << content;
    }
}

} // namespace

// tests/NamesOnScreenTest.cpp
// Names as Linux allows them on the program's screens, end to end: control
// bytes show as glyphs in the list, the conversion box and the fatal lines;
// long names are cut to their cells in the box; and paging shows every row
// of a list whose lines are wider than the screen.
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::runQuarvix;
using testing_support::screenText;
using testing_support::TempDir;
using testing_support::trimmed;

namespace {

const fs::path Samples = fs::path(QUARVIX_SOURCE_DIR) / "samples";

/// A host that keeps the whole colour screen at every wait for a key, then
/// answers with one key.
struct ScreenKeeper : pc::MachineHost {
    void keyboardWait(pc::Machine& machine) override
    {
        screens.push_back(rowsOf(machine));
        machine.typeKey('x');
    }
    static std::vector<std::string> rowsOf(const pc::Machine& machine)
    {
        std::vector<std::string> rows;
        for (uint8_t row = 0; row < machine.rows(); ++row)
            rows.push_back(machine.rowText(row));
        return rows;
    }
    std::vector<std::vector<std::string>> screens;
};

/// The rows of the screen that hold `needle`.
std::vector<uint8_t> rowsWith(const pc::Machine& machine, const std::string& needle)
{
    std::vector<uint8_t> rows;
    for (uint8_t row = 0; row < machine.rows(); ++row)
        if (machine.rowText(row).find(needle) != std::string::npos)
            rows.push_back(row);
    return rows;
}

void copySample(const TempDir& dir, const std::string& name)
{
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / name);
}

} // namespace

TEST(NamesOnScreen, ControlBytesInListedNamesShowAsGlyphs)
{
    TempDir dir;
    const std::vector<std::string> names = {"i\bj.tga", "a\nb.tga", "t\tab.tga",
                                            "e\x1b"
                                            "c.tga"};
    for (const std::string& name : names)
        copySample(dir, name);
    pc::Machine machine(testing_support::inDirectory(dir));
    ScreenKeeper keeper;
    machine.setHost(&keeper);
    ASSERT_EQ(runQuarvix(machine, {"/INFO", "*.TGA"}), 0);
    EXPECT_TRUE(keeper.screens.empty()) << "four lines raise no prompt";

    const std::vector<uint8_t> lines = rowsWith(machine, "Can display Targa files!");
    ASSERT_EQ(lines.size(), names.size()) << screenText(machine);
    for (size_t i = 0; i < names.size(); ++i) {
        std::string shown = names[i];
        for (char& c : shown)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(shown);
        const std::vector<uint8_t> rows = rowsWith(machine, shown);
        ASSERT_EQ(rows.size(), 1u) << screenText(machine);
        const uint8_t row = rows[0];
        EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << "one row";
        // The columns stand where they do for any short name.
        const std::string text = machine.rowText(row);
        EXPECT_EQ(text.substr(1, 15), " " + shown + std::string(13 - shown.size(), ' ') + " ");
        EXPECT_EQ(text.substr(17, 5), "Targa");
        EXPECT_EQ(text.substr(48, 24), "Can display Targa files!");
    }
}

TEST(NamesOnScreen, ANameWithLineFeedsStaysInItsCellOfTheBox)
{
    TempDir dir;
    copySample(dir, "x\ny\nz\n.tga");
    pc::Machine machine(testing_support::inDirectory(dir));
    ScreenKeeper keeper;
    machine.setHost(&keeper);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    EXPECT_TRUE(fs::exists(dir.path() + "/X\nY\nZ\n.ORX"));
    // The page fills only with the summary below the box.
    for (const std::vector<std::string>& screen : keeper.screens)
        EXPECT_NE(std::find_if(
                      screen.begin(), screen.end(),
                      [](const std::string& row) { return row.starts_with("Number of Files: 1"); }),
                  screen.end())
            << "a prompt within the box";

    const std::vector<uint8_t> nameRows = rowsWith(machine, "Name");
    ASSERT_EQ(nameRows.size(), 1u) << screenText(machine);
    const std::string row = machine.rowText(nameRows[0]);
    EXPECT_EQ(row.substr(32, 30), "X\nY\nZ\n.TGA     X\nY\nZ\n.ORX     ");
    EXPECT_EQ(uint8_t(row[62]), 0xB3) << "the right border stands";
    EXPECT_EQ(trimmed(machine.rowText(uint8_t(nameRows[0] + 1))).substr(16),
              std::string(" \xB3 Type         Targa          Ormund         \xB3"));
}

TEST(NamesOnScreen, AFatalLineShowsTheNameItWasGiven)
{
    TempDir dir;
    pc::Machine machine(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(machine, {"no\nsuch\b.tga"}), 1);
    const std::vector<uint8_t> rows = rowsWith(machine, "Could not locate any files matching");
    ASSERT_EQ(rows.size(), 1u) << screenText(machine);
    EXPECT_NE(machine.rowText(rows[0]).find("NO\nSUCH\b.TGA!"), std::string::npos)
        << machine.rowText(rows[0]);
}

TEST(NamesOnScreen, ALongNameIsCutToItsCellAndLeavesNothingBehind)
{
    TempDir dir;
    const std::string longName = "aaaaaverylongpicturenameforthebox1.tga"; // 38 letters
    copySample(dir, longName);
    copySample(dir, "b.tga");
    copySample(dir, "abcdefghij.tga"); // 14 letters: fits exactly
    const auto nameRow = [](const pc::Machine& machine) {
        const std::vector<uint8_t> rows = rowsWith(machine, "Name");
        return rows.size() == 1 ? machine.rowText(rows[0]) : screenText(machine);
    };

    // A value in its column of 15, the last of which stays blank.
    const auto cell = [](const std::string& value) {
        return value + std::string(15 - value.size(), ' ');
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string source;      ///< the Name row's Source cell at the end
        std::string destination; ///< and its Destination cell
    };
    const Case cases[] = {
        {{"/CONV", longName}, "AAAAAVERYLONG\xAF", "AAAAAVERYLONG\xAF"},
        {{"/CONV", longName, "b.tga"}, "B.TGA", "B.ORX"},
        {{"/CONV", "abcdefghij.tga"}, "ABCDEFGHIJ.TGA", "ABCDEFGHIJ.ORX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        pc::Machine machine(testing_support::inDirectory(dir));
        ASSERT_EQ(runQuarvix(machine, c.arguments), 0);
        const std::string row = nameRow(machine);
        ASSERT_EQ(row.size(), 80u) << row;
        EXPECT_EQ(row.substr(32, 32), cell(c.source) + cell(c.destination) + "\xB3 ");
        EXPECT_EQ(trimmed(row.substr(64)), "");
    }
}

TEST(NamesOnScreen, EveryRowOfAListOfLongNamesIsOnScreenAtAPrompt)
{
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        // 75 letters each, told apart by their last two.
        std::string name = std::string(69, 'P') + char('A' + i / 10) + char('A' + i % 10) + ".TGA";
        dir.write(name, "");
        names.push_back(name);
    }
    pc::Machine machine(testing_support::inDirectory(dir));
    ScreenKeeper keeper;
    machine.setHost(&keeper);
    ASSERT_EQ(runQuarvix(machine, {"/INFO", "*.TGA"}), 0);
    keeper.screens.push_back(ScreenKeeper::rowsOf(machine));

    // Each line takes two rows: the name, then the rest of the line. A prompt
    // may come between them; the rest is then the first row of the next page.
    const auto restOn = [](const std::vector<std::string>& screen, size_t row) {
        return screen[row].find("Cannot display Unkwn files!") != std::string::npos;
    };
    const std::vector<std::vector<std::string>>& screens = keeper.screens;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        bool seen = false;
        for (size_t page = 0; page < screens.size(); ++page) {
            const std::vector<std::string>& screen = screens[page];
            for (size_t row = 0; row + 1 < screen.size(); ++row) {
                if (screen[row].find(name) == std::string::npos)
                    continue;
                const bool promptNext = screen[row + 1].find("Press [anykey]") != std::string::npos;
                seen = seen || restOn(screen, row + 1) ||
                       (promptNext && page + 1 < screens.size() && restOn(screens[page + 1], 0));
            }
        }
        EXPECT_TRUE(seen);
    }
}

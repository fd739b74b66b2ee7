// host/PictureTest.cpp
// Terminal pictures: the choice of output, fitting, half blocks, and the
// alternate screen around a run in a graphics mode.
#include "host/Picture.h"
#include "host/PictureHost.h"
#include "tests/support/HostFakes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/PictureHostRun.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace host {
namespace {

using testing_support::TempDir;

using testing_support::fakeEnvironment;

TEST(Picture, OutputChosenFromTheEnvironmentOrTheSetting)
{
    const auto xterm256 = fakeEnvironment({{"TERM", "screen-256color"}});
    EXPECT_EQ(choosePictureOutput(PixelKind::Auto, fakeEnvironment({{"TERM", "linux"}})).colours,
              TextColours::Ansi16);
    EXPECT_EQ(choosePictureOutput(PixelKind::HalfBlocks, xterm256).pixels, PixelKind::HalfBlocks);
    EXPECT_EQ(choosePictureOutput(PixelKind::Auto, xterm256).colours, TextColours::Fixed256);
    EXPECT_EQ(choosePictureOutput(PixelKind::Auto,
                                  fakeEnvironment({{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}))
                  .colours,
              TextColours::TrueColour);
    if (!haveChafa()) {
        EXPECT_EQ(choosePictureOutput(PixelKind::Kitty, xterm256).pixels, PixelKind::HalfBlocks);
        return;
    }
    EXPECT_EQ(choosePictureOutput(PixelKind::Auto, xterm256).pixels, PixelKind::Symbols);
    EXPECT_EQ(
        choosePictureOutput(PixelKind::Auto, fakeEnvironment({{"TERM", "xterm-kitty"}})).pixels,
        PixelKind::Kitty);
    EXPECT_EQ(choosePictureOutput(PixelKind::Auto, fakeEnvironment({{"TERM", "mlterm"}})).pixels,
              PixelKind::Sixel);
    EXPECT_EQ(choosePictureOutput(PixelKind::Sixel, xterm256).pixels, PixelKind::Sixel);
}

TEST(Picture, PicturesTakeTheColoursOfTheText)
{
    struct Case {
        std::map<std::string, std::string> environment;
        TextColours colours;
    } cases[] = {
        // libchafa's terminal database would give this one 24-bit colour.
        {{{"TERM", "xterm-256color"}}, TextColours::Fixed256},
        {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, TextColours::TrueColour},
        {{{"TERM", "xterm"}}, TextColours::Ansi16},
        {{{"TERM", "xterm-kitty"}}, TextColours::Ansi16},
        // The picture keeps its colours where the text has none.
        {{{"TERM", "screen-256color"}, {"NO_COLOR", "1"}}, TextColours::Fixed256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.at("TERM"));
        for (const PixelKind pixels : {PixelKind::Auto, PixelKind::Symbols, PixelKind::HalfBlocks})
            EXPECT_EQ(choosePictureOutput(pixels, fakeEnvironment(c.environment)).colours,
                      c.colours);
    }
}

/// The highest colour tier among the SGR codes of `out`: 0 none, 1 the
/// sixteen colours in front and eight behind, 2 the bright backgrounds too,
/// 3 the 256-colour palette, 4 24-bit colour.
int highestColourTier(std::string_view out)
{
    int highest = 0;
    for (size_t at = out.find("\x1b["); at != std::string_view::npos;
         at = out.find("\x1b[", at + 1)) {
        const size_t end = out.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        if (end == std::string_view::npos || out[end] != 'm')
            continue;
        std::vector<int> codes;
        std::string_view rest = out.substr(at + 2, end - at - 2);
        while (true) {
            const size_t cut = rest.find_first_of(";:");
            codes.push_back(std::atoi(std::string(rest.substr(0, cut)).c_str()));
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
        for (size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            if ((code == 38 || code == 48) && i + 1 < codes.size()) {
                highest = std::max(highest, codes[i + 1] == 2 ? 4 : 3);
                i += codes[i + 1] == 2 ? 4 : 2;
            } else if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47) ||
                       (code >= 90 && code <= 97)) {
                highest = std::max(highest, 1);
            } else if (code >= 100 && code <= 107) {
                highest = std::max(highest, 2);
            }
        }
    }
    return highest;
}

TEST(Picture, SymbolsAndHalfBlocksStayInTheColoursOfTheText)
{
    std::vector<uint8_t> rgb(64 * 48 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + i / 192 * 13);
    const CellArea area{40, 12, 10, 20};
    const PicturePlace place = fitPicture(64, 48, area);
    const struct {
        TextColours colours;
        int tier;
    } tiers[] = {
        {TextColours::TrueColour, 4}, {TextColours::Fixed256, 3}, {TextColours::Ansi16, 1}};
    for (const auto& t : tiers) {
        SCOPED_TRACE(int(t.colours));
        EXPECT_EQ(highestColourTier(renderHalfBlocks(rgb, 64, 48, place, t.colours)), t.tier);
        if (haveChafa()) {
            EXPECT_EQ(highestColourTier(renderWithChafa(rgb, 64, 48, place, area,
                                                        {PixelKind::Symbols, t.colours})),
                      t.tier);
        }
    }
    // White is bright white in front but light grey behind: the text has no
    // bright backgrounds either.
    const uint8_t white[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(renderHalfBlocks(white, 1, 2, {0, 0, 1, 1}, TextColours::Ansi16),
              "\x1b[1;1H\x1b[97m\x1b[47m\xE2\x96\x80\x1b[0m");
}

TEST(Picture, TheProgramSendsA256ColourTerminalNo24BitColour)
{
    // A picture of many colours, shown in the terminal: standard output is
    // a file here, which the terminal pictures go to all the same.
    for (const char* pixels : {"symbols", "halfblocks"}) {
        SCOPED_TRACE(pixels);
        int status = -1;
        const std::string out = testing_support::runCommand(
            "cd " QUARVIX_SOURCE_DIR "/samples && env -u COLORTERM -u NO_COLOR "
            "TERM=xterm-256color QUARVIX_DISPLAY=terminal QUARVIX_SOUND=off QUARVIX_PIXELS=" +
                std::string(pixels) + " " QUARVIX_BINARY " ROSE.TGA /PAUSE:- </dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0);
        ASSERT_NE(out.find("\x1b[?1049h"), std::string::npos) << "a picture was shown";
        EXPECT_EQ(highestColourTier(out), 3);
    }
}

TEST(Picture, FitKeepsTheAspectAndCentres)
{
    struct Case {
        const char* name;
        unsigned width, height;
        CellArea area;
        unsigned spare;
        PicturePlace expected;
    } cases[] = {
        // 800 x 600 into 80 x 24 cells of 10 x 20: limited by the height.
        {"by height", 800, 600, {80, 24, 10, 20}, 0, {8, 0, 64, 24}},
        // A wide picture is limited by the width and centred vertically.
        {"by width", 1000, 100, {80, 24, 10, 20}, 0, {0, 10, 80, 4}},
        {"spare row", 800, 600, {80, 25, 10, 20}, 1, {8, 0, 64, 24}},
        {"square cells", 320, 200, {100, 50, 8, 8}, 0, {10, 0, 80, 50}},
        {"tiny", 1, 1000, {80, 24, 10, 20}, 0, {39, 0, 1, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitPicture(c.width, c.height, c.area, c.spare), c.expected);
    }
}

TEST(Picture, SixelPicturesStayWithinTheTerminalsLimit)
{
    // 800 x 600 on 120 x 40 cells of 10 x 20 would take 1040 x 780 pixels.
    const CellArea area{120, 40, 10, 20};
    EXPECT_EQ(fitPicture(800, 600, area, 1), (PicturePlace{8, 0, 104, 39}));
    // The default limit of 1000 x 1000: 100 x 37 cells, still centred.
    EXPECT_EQ(fitPictureWithin(800, 600, area, 1, 1000, 1000), (PicturePlace{10, 1, 100, 37}));
    // A terminal that allows more changes nothing; a small limit, at least a cell.
    EXPECT_EQ(fitPictureWithin(800, 600, area, 1, 4096, 4096), (PicturePlace{8, 0, 104, 39}));
    EXPECT_EQ(fitPictureWithin(800, 600, area, 1, 5, 5), (PicturePlace{59, 19, 1, 1}));
}

TEST(Picture, HalfBlocksAverageTwoRowsPerCell)
{
    // 2 x 4 pixels into 1 x 2 cells: each half of a cell averages two pixels.
    const std::vector<uint8_t> rgb = {
        0x10, 0x20, 0x30, 0x30, 0x40, 0x50, // row 0
        0x10, 0x20, 0x30, 0x30, 0x40, 0x50, // row 1: top of cell 1 is (20,30,40)
        0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, // row 2
        0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, // row 3
    };
    const std::string out = renderHalfBlocks(rgb, 2, 4, {3, 1, 1, 2}, TextColours::TrueColour);
    EXPECT_EQ(out, "\x1b[2;4H\x1b[38;2;32;48;64m\x1b[48;2;32;48;64m\xE2\x96\x80\x1b[0m"
                   "\x1b[3;4H\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m\xE2\x96\x80\x1b[0m");
    EXPECT_EQ(renderHalfBlocks(rgb, 2, 4, {0, 0, 1, 1}, TextColours::Fixed256),
              "\x1b[1;1H\x1b[38;5;23m\x1b[48;5;90m\xE2\x96\x80\x1b[0m");
    EXPECT_EQ(renderHalfBlocks(rgb, 2, 5, {0, 0, 1, 1}, TextColours::TrueColour), "")
        << "too few pixels for the size";
}

TEST(Picture, ChafaOutputsItsPixelForms)
{
    if (!haveChafa())
        GTEST_SKIP() << "built without libchafa";
    std::vector<uint8_t> rgb(64 * 48 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    const CellArea area{80, 24, 10, 20};
    const PicturePlace place = fitPicture(64, 48, area, 1);
    struct Case {
        PixelKind pixels;
        const char* begins; ///< after the cursor move to the place
    } cases[] = {
        {PixelKind::Sixel, "\x1bP"},  // device control string
        {PixelKind::Kitty, "\x1b_G"}, // application program command
        {PixelKind::Symbols, "\x1b["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pixels));
        const std::string out =
            renderWithChafa(rgb, 64, 48, place, area, {c.pixels, TextColours::TrueColour});
        const std::string move =
            "\x1b[" + std::to_string(place.top + 1) + ";" + std::to_string(place.left + 1) + "H";
        ASSERT_TRUE(out.starts_with(move));
        EXPECT_EQ(out.compare(move.size(), std::strlen(c.begins), c.begins), 0);
    }
    EXPECT_EQ(renderWithChafa(rgb, 64, 48, place, area, {PixelKind::HalfBlocks}), "");
}

/// Runs the program with the picture host in the terminal, half blocks, and
/// returns what it wrote to the terminal.
std::string terminalOutput(const std::vector<std::string>& arguments,
                           const std::string& directory = ".")
{
    std::string written;
    PictureHost::Setup setup;
    setup.display = DisplayKind::Terminal;
    setup.pictures = {PixelKind::HalfBlocks, TextColours::TrueColour};
    setup.terminalWriter = [&](std::string_view text) { written += text; };
    setup.terminalFd = -1;
    pc::MachineConfig config;
    config.currentDirectory = directory;
    testing_support::runWithPictureHost(setup, config, arguments);
    return written;
}

TEST(Picture, GraphicsAreShownInTheAlternateScreenWithTheTitle)
{
    TempDir dir;
    const std::string targa = testing_support::readFile(QUARVIX_SOURCE_DIR "/samples/ROSE.TGA");
    ASSERT_FALSE(targa.empty());
    dir.write("ONE.TGA", targa);
    dir.write("TWO.TGA", targa);
    dir.write("DESCRIPT.ION", "one.tga The first one\r\n\"two.tga\" Second\x04more\r\n");

    const std::string out = terminalOutput({"*.TGA", "/PAUSE:-", "/SOUND:-"}, dir.path());
    const size_t enter = out.find("\x1b[?1049h");
    const size_t leave = out.find("\x1b[?1049l");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, leave);
    EXPECT_EQ(out.find("\x1b[?1049h", enter + 1), std::string::npos) << "entered once per run";
    EXPECT_EQ(out.find("\x1b[?25l\x1b[0m\x1b[48;2;0;0;0m\x1b[H\x1b[2J"), enter + 8)
        << "the screen around the picture is cleared to true black";
    EXPECT_EQ(out.rfind("\x1b[23;2t"), out.size() - 7) << "the title comes back last";
    const size_t first = out.find("\x1b]2;ONE.TGA - 1 of 2 - The first one\x07");
    const size_t second = out.find("\x1b]2;TWO.TGA - 2 of 2 - Second\x07");
    EXPECT_LT(enter, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, leave);
    // With /PAUSE:- there is no wait: each picture is presented whole when
    // it has been drawn, before the next title.
    const size_t picture = out.find("\xE2\x96\x80", first);
    EXPECT_LT(picture, second);
    EXPECT_NE(out.find("\xE2\x96\x80", second), std::string::npos);
}

TEST(Picture, AnimationFramesArePacedByDeadline)
{
    // Presenting a frame costs time of its own (here 10 ms, once 150 ms): the
    // frames still come every 40 ms, and after the slow one the pace goes on
    // from there rather than rushing to catch up.
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    TempDir dir;
    std::string stream;
    for (int frame = 0; frame < 6; ++frame)
        stream += '\0' + testing_support::le16(0x7FFF) + '\2';
    dir.write("BALL.ORX",
              testing_support::orxHeader(100, 0, 4, 4, -1) + testing_support::le16(6) + stream);

    const std::vector<milliseconds> costs = {milliseconds(10), milliseconds(10), milliseconds(150),
                                             milliseconds(10), milliseconds(10), milliseconds(10)};
    Clock::time_point now{};
    std::vector<milliseconds> shown; // when each frame was presented
    PictureHost::Setup setup;
    setup.display = DisplayKind::Terminal;
    setup.pictures = {PixelKind::HalfBlocks, TextColours::TrueColour};
    setup.terminalFd = -1;
    setup.enterAlternate = setup.leaveAlternate = [] {};
    setup.clock = [&] { return now; };
    setup.sleepUntil = [&](Clock::time_point until) { now = std::max(now, until); };
    setup.terminalWriter = [&](std::string_view text) {
        if (text.find("\xE2\x96\x80") == std::string_view::npos || shown.size() >= costs.size())
            return;
        shown.push_back(std::chrono::duration_cast<milliseconds>(now.time_since_epoch()));
        now += costs[shown.size() - 1];
    };
    pc::MachineConfig config;
    config.currentDirectory = dir.path();
    ASSERT_EQ(
        testing_support::runWithPictureHost(setup, config, {"BALL.ORX", "/PAUSE:-", "/SOUND:-"}),
        0);
    ASSERT_EQ(shown.size(), costs.size());
    const std::vector<milliseconds> expected = {milliseconds(0),   milliseconds(40),
                                                milliseconds(80),  milliseconds(230),
                                                milliseconds(270), milliseconds(310)};
    for (size_t frame = 0; frame < expected.size(); ++frame)
        EXPECT_EQ((shown[frame] - shown[0]).count(), expected[frame].count()) << "frame " << frame;
}

TEST(Picture, NoTerminalOutputWithoutGraphics)
{
    EXPECT_EQ(terminalOutput({"/?"}), "");
}

} // namespace
} // namespace host

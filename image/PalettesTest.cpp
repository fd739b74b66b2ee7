// image/PalettesTest.cpp
// Internal palettes, palette files, the DAC, and the progress messages.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"
#include "text/ErrorReporter.h"
#include "text/TextConsole.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Colour = std::array<uint8_t, 3>; ///< red, green, blue

// These tests drive an Image through palette creation, file reading, mapping and writing, then
// check the results in its palette bytes, its matcher, the simulated DAC and the text screens. The
// fixture supplies the machine, the image context and a directory for palette files. Expected
// colours are written as red, green, blue, while the palette block holds green first, so
// comparisons against the image go through entry().
class PalettesTest : public testing_support::ImageFixture {
protected:
    // The mono adapter is switched on for every test here because the progress messages are looked
    // for on the mono screen.
    PalettesTest() : ImageFixture([](pc::MachineConfig& config) { config.monoAdapter = true; }) {}

    /// Entry n of the image's palette as red, green, blue.
    static Colour entry(const Image& image, int n)
    {
        const uint8_t* bytes = image.palette() + 3 * n;
        // Bytes 1, 2, 3 in the block come back as 2, 1, 3.
        return {bytes[1], bytes[0], bytes[2]};
    }
};

TEST_F(PalettesTest, InternalPalettes)
{
    struct Case {
        uint8_t number;
        uint32_t count;
        std::vector<std::pair<int, Colour>> entries;
    };
    // The entries of palette 0 fit a cube indexed 36 * red + 6 * green + blue in steps of 10, so
    // 215 = 5 * 36 + 5 * 6 + 5 is (50, 50, 50), with greys from 216 on (255 - 216 = 39). Those of
    // palette 1 fit ramps of 64: entry 100 is red 36, 150 green 22, 200 blue 8. Palette 2 is also
    // read at entry 64, one past its count, which must be black.
    const std::vector<Case> cases = {
        {0,
         256,
         {{0, {0, 0, 0}},
          {1, {0, 0, 10}},
          {6, {0, 10, 0}},
          {36, {10, 0, 0}},
          {215, {50, 50, 50}},
          {216, {0, 0, 0}},
          {255, {39, 39, 39}}}},
        {1,
         256,
         {{0, {0, 0, 0}},
          {63, {63, 63, 63}},
          {100, {36, 0, 0}},
          {150, {0, 22, 0}},
          {200, {0, 0, 8}}}},
        {2, 64, {{0, {0, 0, 0}}, {63, {63, 63, 63}}, {64, {0, 0, 0}}}},
        // Numbers without a palette of their own get palette 0.
        {7, 256, {{1, {0, 0, 10}}, {255, {39, 39, 39}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.number));
        Image image(context);
        image.createPalette(c.number);
        EXPECT_EQ(image.paletteCount(), c.count);
        EXPECT_EQ(image.matcher().colorCount(), c.count);
        for (const auto& [n, colour] : c.entries)
            EXPECT_EQ(entry(image, n), colour) << "entry " << n;
    }
}

TEST_F(PalettesTest, PaletteTwoMapsAndMatchesOnlyItsSixtyFourGreys)
{
    // A recognisable colour in every register shows which ones mapPalette leaves alone.
    for (int i = 0; i < 256; ++i)
        machine.pc().bios.setDacRegister(uint8_t(i), 1, 2, 3);
    Image image(context);
    image.createPalette(2);
    image.mapPalette();
    EXPECT_EQ(machine.board().dac(63), (Colour{63, 63, 63}));
    EXPECT_EQ(machine.board().dac(64), (Colour{1, 2, 3}));
    // Pure green has no close grey, yet the answer must still come from the 64 counted entries.
    EXPECT_LT(image.matcher().nearest24(0, 255, 0), 64);
}

TEST_F(PalettesTest, PaletteFileIsGreenRedBlue)
{
    std::string bytes(768, '\0');
    bytes[0] = 1, bytes[1] = 2, bytes[2] = 3;
    // The file is written in upper case and read in lower case, so the lookup must ignore case.
    dir.write("GREYS.PAL", bytes + "trailing bytes are ignored");
    Image image(context);
    EXPECT_TRUE(image.readPalette("greys.pal"));
    image.mapPalette();
    EXPECT_EQ(machine.board().dac(0), (Colour{2, 1, 3}));
}

TEST_F(PalettesTest, MissingOrShortPaletteFileLeavesBlackEntries)
{
    dir.write("SHORT.PAL", "\x11\x22\x33");
    Image image(context);
    // Palette 0 has blue 10 in entry 1, so black there afterwards proves that the short read
    // cleared the old entries.
    image.createPalette(0);
    EXPECT_TRUE(image.readPalette("SHORT.PAL"));
    EXPECT_EQ(entry(image, 0), (Colour{0x22, 0x11, 0x33}));
    EXPECT_EQ(entry(image, 1), (Colour{0, 0, 0}));

    // Refilling the palette makes entry 215 (50, 50, 50) again, so the failed read has something
    // to blacken.
    image.createPalette(0);
    EXPECT_FALSE(image.readPalette("NONE.PAL"));
    EXPECT_EQ(image.paletteCount(), 256u);
    EXPECT_EQ(entry(image, 215), (Colour{0, 0, 0}));
    // The matcher holds the black palette, not the one before.
    EXPECT_EQ(image.matcher().colorCount(), 256);
    // With every entry black all distances tie and entry 0 wins; palette 0 would have given a
    // bright grey.
    EXPECT_EQ(image.matcher().nearest24(200, 200, 200), 0);
}

TEST_F(PalettesTest, WritePaletteWritesTheBlockAtThePosition)
{
    Image image(context);
    (void)image.setFileName("OUT.PAL");
    ASSERT_TRUE(image.open(OpenMode::Writing));
    // Two bytes ahead of the palette tell a write at the current position from one at the start of
    // the file.
    ASSERT_TRUE(image.file()->write("ab", 2));
    image.createPalette(1);
    image.writePalette();
    EXPECT_EQ(image.file()->tell(), 2 + 768);
}

TEST_F(PalettesTest, ProgressMessagesOnlyOnTheMonoScreen)
{
    TextConsole console(machine.pc(), reporter);
    console.init(pc::TextScreen::Colour);
    Image image(context);
    image.createPalette(0); // no console yet: no message
    image.setNotices(&console);
    image.createPalette(0);
    (void)image.readPalette("NONE.PAL");
    image.mapPalette();
    // Rows 0 to 2 follow the call order, and the first createPalette left no row. The reading
    // message appears even though NONE.PAL does not exist.
    EXPECT_EQ(machine.rowText(0, pc::TextScreen::Mono).substr(0, 19), "Creating palette...");
    EXPECT_EQ(machine.rowText(1, pc::TextScreen::Mono).substr(0, 18), "Reading palette...");
    EXPECT_EQ(machine.rowText(2, pc::TextScreen::Mono).substr(0, 18), "Mapping palette...");
    // Output must still be directed at the colour screen after the messages went to the other one.
    EXPECT_EQ(console.target(), pc::TextScreen::Colour);
    EXPECT_EQ(machine.rowText(0).find("palette"), std::string::npos);

    // This second machine keeps the default configuration, without the fixture's mono adapter;
    // only the colour caches are shared with the first.
    pc::Machine plain;
    ErrorReporter plainReporter(plain.pc().process);
    ImageContext plainContext{plain.pc(), plainReporter, caches};
    TextConsole colourOnly(plain.pc(), plainReporter);
    colourOnly.init(pc::TextScreen::Colour);
    Image other(plainContext);
    other.setNotices(&colourOnly);
    other.createPalette(0);
    other.mapPalette();
    // Both screens are searched, so a message diverted to the colour screen would be caught too.
    for (uint8_t row = 0; row < 25; ++row) {
        EXPECT_EQ(plain.rowText(row).find("palette"), std::string::npos);
        EXPECT_EQ(plain.rowText(row, pc::TextScreen::Mono).find("palette"), std::string::npos);
    }
}

} // namespace

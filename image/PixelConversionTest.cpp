// image/PixelConversionTest.cpp
// Changes of pixel form and the two program-wide one-entry colour caches.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PixelConversion : public testing_support::ImageFixture {
protected:
    /// A palette file whose entries are all black but the given ones.
    void paletteFile(const std::string& name,
                     std::initializer_list<std::pair<int, std::array<uint8_t, 3>>> entries)
    {
        std::string bytes(768, '\0');
        for (const auto& [index, entry] : entries) {
            for (int i = 0; i < 3; ++i)
                bytes[3 * index + i] = char(entry[i]);
        }
        dir.write(name, bytes);
    }

    Image image{context};
};

TEST_F(PixelConversion, TrueColourLinesBecomeFifteenBitPixels)
{
    const struct {
        uint8_t green, red, blue;
        uint16_t expected;
    } cases[] = {
        {0xFF, 0x80, 0x07, 0x43E0}, // red 16, green 31, blue 0
        {0xFF, 0x08, 0x00, 0x07E0}, // red 1, green 31, blue 0
        {0x11, 0x22, 0x33, 0x1046}, // red 4, green 2, blue 6: the order shows
        {0x07, 0x07, 0x07, 0x0000}, // remainders dropped
        {0xFF, 0xFF, 0xFF, 0x7FFF}, // bit 15 stays clear
    };
    image.prepareForWriting(1, std::size(cases), Depth15, 0, NativeType);
    LineBuffer line;
    line.count = std::size(cases);
    line.pixels = std::make_unique<uint8_t[]>(3 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        line.pixels[3 * i] = cases[i].green;
        line.pixels[3 * i + 1] = cases[i].red;
        line.pixels[3 * i + 2] = cases[i].blue;
    }
    EXPECT_TRUE(image.convertLine24(line));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint8_t* out = image.line15().pixels.get() + 2 * i;
        EXPECT_EQ(uint16_t(out[0] | out[1] << 8), cases[i].expected) << "pixel " << i;
    }
}

TEST_F(PixelConversion, PaletteEntriesBecomeFifteenBitPixels)
{
    paletteFile("P.PAL", {{1, {63, 63, 1}}, {2, {0x11, 0x22, 0x33}}});
    ASSERT_TRUE(image.readPalette("P.PAL"));
    EXPECT_EQ(image.indexTo15(1), 0x7FE0);                            // red 31, green 31, blue 0
    EXPECT_EQ(image.indexTo15(2), (0x11 << 10) | (0x08 << 5) | 0x19); // halved, remainders dropped
}

TEST_F(PixelConversion, FirstLookupAsksTheMatcher)
{
    image.createPalette(0);
    const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(image.nearestIndex24(white), 215); // the brightest grey of the cube (50, 50, 50)
    EXPECT_EQ(image.nearestIndex15(0x7FFF), 215);
}

TEST_F(PixelConversion, CachesAnswerAgainUntilAnotherColourIsLookedUp)
{
    // The caches are not tied to a palette: after the matcher is reloaded
    // with a palette where the colour sits elsewhere, the cached index still
    // answers for it, and for a 15-bit pixel that differs only in bit 15.
    paletteFile("A.PAL", {{5, {40, 40, 40}}});
    paletteFile("B.PAL", {{9, {40, 40, 40}}});
    const uint8_t grey[3] = {160, 160, 160};
    const uint8_t black[3] = {0, 0, 0};
    const uint16_t grey15 = (20 << 10) | (20 << 5) | 20;

    ASSERT_TRUE(image.readPalette("A.PAL"));
    EXPECT_EQ(image.nearestIndex24(grey), 5);
    EXPECT_EQ(image.nearestIndex15(grey15), 5);
    ASSERT_TRUE(image.readPalette("B.PAL"));
    EXPECT_EQ(image.nearestIndex24(grey), 5);
    EXPECT_EQ(image.nearestIndex15(grey15 | 0x8000), 5);

    (void)image.nearestIndex24(black);
    (void)image.nearestIndex15(0);
    EXPECT_EQ(image.nearestIndex24(grey), 9);
    EXPECT_EQ(image.nearestIndex15(grey15), 9);

    // One cache for the program: another image meets the same entry.
    Image other(context);
    other.createPalette(0);
    EXPECT_EQ(other.nearestIndex24(grey), 9);
}

TEST_F(PixelConversion, WholeLinesGoThroughTheCacheAsSinglePixelsDo)
{
    // A line that begins with the colour cached by another image's matcher
    // takes the cached index for as long as the colour lasts; only then is
    // its own matcher asked.
    paletteFile("A.PAL", {{5, {40, 40, 40}}});
    paletteFile("B.PAL", {{9, {40, 40, 40}}});
    ASSERT_TRUE(image.readPalette("A.PAL"));
    const uint8_t grey[3] = {160, 160, 160};
    EXPECT_EQ(image.nearestIndex24(grey), 5);

    Image other(context);
    other.prepareForWriting(1, 6, Depth8, 0, NativeType);
    ASSERT_TRUE(other.readPalette("B.PAL"));
    LineBuffer line;
    line.count = 6;
    line.pixels = std::make_unique<uint8_t[]>(18);
    const uint8_t pixels[18] = {160, 160, 160, 160, 160, 160, 0,   0,   0,
                                0,   0,   0,   160, 160, 160, 160, 160, 160};
    std::copy(pixels, pixels + 18, line.pixels.get());
    EXPECT_TRUE(other.convertLine24(line));
    const uint8_t* out = other.line8().pixels.get();
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{5, 5, 0, 0, 9, 9}));
    // Exact answers only: the list keeps palette order, the last answer current.
    const BlockList& list = other.matcher().list();
    EXPECT_EQ(list.head()->data[3], 0);
    EXPECT_EQ(list.currentNode()->data[3], 9);
    // The next line carries on from the cache: grey, now 9.
    EXPECT_EQ(image.nearestIndex24(grey), 9);
}

TEST_F(PixelConversion, TrueColourLinesBecomePaletteIndices)
{
    image.prepareForWriting(1, 3, Depth8, 0, NativeType);
    image.createPalette(0);
    LineBuffer line;
    line.count = 3;
    line.pixels = std::make_unique<uint8_t[]>(9);
    const uint8_t pixels[9] = {0, 0, 40, 40, 0, 0, 0, 40, 0}; // blue 10, green 10, red 10
    std::copy(pixels, pixels + 9, line.pixels.get());
    EXPECT_TRUE(image.convertLine24(line));
    const uint8_t* out = image.line8().pixels.get();
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(out[2], 36);
}

} // namespace

// pc/SvgaBoardTest.cpp
// The emulated board: how it shows pixels, its banks, and what a mode set
// does to its memory.
#include "pc/SvgaBoard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the board through its public calls and compares what comes back. The picture tests set a
// mode, write pixel bytes through window() and read colours with screenRgb() or screenLine(); the
// others check banks, memory contents, mode numbers and board names. The mode has to be set before
// the pixels are written, because a graphics mode set normally zeroes memory and puts the banks
// back to 0.
TEST(SvgaBoard, HiColorChannelsWidenByRepeatingTheirTopBits)
{
    pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
    ASSERT_TRUE(board.setHiColorMode(0x13));
    struct Case {
        uint16_t pixel;
        uint8_t red, green, blue;
    } cases[] = {
        {0x0000, 0x00, 0x00, 0x00}, {0x7FFF, 0xFF, 0xFF, 0xFF},
        {0xFFFF, 0xFF, 0xFF, 0xFF}, // bit 15 carries no colour
        {0x0886, 0x10, 0x21, 0x31}, // red 2, green 4, blue 6
        {0x4210, 0x84, 0x84, 0x84}, // 16 on each channel
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        board.window()[2 * i] = uint8_t(cases[i].pixel);
        board.window()[2 * i + 1] = uint8_t(cases[i].pixel >> 8);
    }
    const std::vector<uint8_t> rgb = board.screenRgb();
    // Stops here on a wrong size, since the checks below index into the vector.
    ASSERT_EQ(rgb.size(), 320u * 200 * 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << cases[i].pixel);
        EXPECT_EQ(rgb[3 * i], cases[i].red);
        EXPECT_EQ(rgb[3 * i + 1], cases[i].green);
        EXPECT_EQ(rgb[3 * i + 2], cases[i].blue);
    }
}

// Six bits widen to eight by repeating the top two at the bottom: 1 gives 04h, 11h gives 44h + 1 =
// 45h, and 33h gives CCh + 3 = CFh. The extremes 0 and 63 must reach 00h and FFh.
TEST(SvgaBoard, DacPixelsWidenTheirSixBitRegisters)
{
    pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
    ASSERT_TRUE(board.setStandardMode(0x13));
    board.setDac(5, 63, 0, 1);
    board.setDac(6, 0x11, 0x22, 0x33);
    board.window()[0] = 5;
    board.window()[1] = 6;
    const std::vector<uint8_t> rgb = board.screenRgb();
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 6),
              (std::vector<uint8_t>{0xFF, 0x00, 0x04, 0x45, 0x8A, 0xCF}));
}

TEST(SvgaBoard, ScreenLinesAreTheScreensColoursAsWords)
{
    pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
    for (const bool hiColor : {true, false}) {
        SCOPED_TRACE(hiColor ? "15-bit" : "DAC");
        ASSERT_TRUE(hiColor ? board.setHiColorMode(0x13) : board.setStandardMode(0x13));
        // The different factors set the channels apart, so a swapped pair would show: entry 1
        // holds 1, 7 and 13. setDac() keeps the low six bits of each.
        for (unsigned i = 0; i < 256; ++i)
            board.setDac(uint8_t(i), uint8_t(i), uint8_t(i * 7), uint8_t(i * 13));
        // Adding i / 320 keeps rows of 320 bytes from repeating: each starts 193 further on,
        // modulo 256, where the first term alone would repeat every four rows.
        for (size_t i = 0; i < board.WindowSize; ++i)
            board.window()[i] = uint8_t(i * 31 + i / 320);
        const std::vector<uint8_t> rgb = board.screenRgb();
        std::vector<uint32_t> line(320);
        for (const unsigned y : {0u, 1u, 99u, 199u}) {
            board.screenLine(y, line.data());
            for (unsigned x = 0; x < 320; ++x) {
                const uint8_t* expected = &rgb[(size_t(y) * 320 + x) * 3];
                ASSERT_EQ(line[x], uint32_t(expected[0]) << 16 | expected[1] << 8 | expected[2])
                    << x << ", " << y;
            }
        }
    }
}

TEST(SvgaBoard, SegmentSelectSplitsWriteAndReadBanks)
{
    pc::SvgaBoard board(pc::BoardKind::Et4000);
    ASSERT_TRUE(board.setHiColorMode(0x30));
    // The low digit 7 is the write bank and the high digit 3 the read bank; different values
    // reveal a swap.
    board.writeSegmentSelect(0x37);
    EXPECT_EQ(board.writeBank(), 7);
    EXPECT_EQ(board.readBank(), 3);
    board.window()[0] = 0xAB;
    EXPECT_EQ(board.memory()[7 * 65536], 0xAB) << "the window maps the write bank";
    // There are 16 banks, so position 17 comes round to 1.
    board.setWindowPosition(17);
    EXPECT_EQ(board.writeBank(), 1) << "positions are masked to the memory";
}

TEST(SvgaBoard, GraphicsModeSetsClearMemoryUnlessVesaBit15IsSet)
{
    pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
    // Fills the whole memory bank by bank. The window is fetched after each bank switch because it
    // shows the bank selected at the time of the call. Every check needs a new fill, as the mode
    // set before it may have left only zeroes.
    const auto fill = [&] {
        for (uint8_t bank = 0; bank < 16; ++bank) {
            board.writeSegmentSelect(bank);
            std::fill(board.window().begin(), board.window().end(), 0x5A);
        }
    };
    const auto cleared = [&] {
        return std::all_of(board.memory().begin(), board.memory().end(),
                           [](uint8_t b) { return b == 0; });
    };
    fill();
    ASSERT_TRUE(board.setStandardMode(0x2E));
    EXPECT_TRUE(cleared());
    fill();
    ASSERT_TRUE(board.setHiColorMode(0x2E));
    EXPECT_TRUE(cleared());
    fill();
    ASSERT_TRUE(board.setVesaMode(0x101));
    EXPECT_TRUE(cleared());
    fill();
    // The same mode as above with bit 15 added: the shape is still set to 640 x 480, but the fill
    // pattern must survive.
    ASSERT_TRUE(board.setVesaMode(0x8101));
    EXPECT_EQ(board.memory()[12345], 0x5A);
    EXPECT_EQ(board.mode().width, 640);
    EXPECT_EQ(board.mode().height, 480);
}

TEST(SvgaBoard, KnowsOnlyItsOwnModes)
{
    pc::SvgaBoard plain(pc::BoardKind::Et4000);
    EXPECT_FALSE(plain.setVesaMode(0x101)) << "no VESA BIOS";
    // The number is in the table shared with the 256-colour modes, so this checks the explicit
    // exclusion and not a failed lookup.
    EXPECT_FALSE(plain.setHiColorMode(0x38)) << "1024 x 768 has no HiColor variant";
    EXPECT_FALSE(plain.setStandardMode(0x55));
    // Mode 0 is accepted as a text mode, which is why the board then has no picture to return.
    EXPECT_TRUE(plain.setStandardMode(0x00));
    EXPECT_FALSE(plain.mode().graphics);
    EXPECT_TRUE(plain.screenRgb().empty());
}

TEST(SvgaBoard, SettingNamesTheBoard)
{
    EXPECT_EQ(pc::boardKindNamed("et4000"), pc::BoardKind::Et4000);
    EXPECT_EQ(pc::boardKindNamed("ET4000"), pc::BoardKind::Et4000);
    EXPECT_EQ(pc::boardKindNamed("vesa"), pc::BoardKind::Et4000WithVesa);
    EXPECT_EQ(pc::boardKindNamed("et4000-vesa"), pc::BoardKind::Et4000WithVesa);
    // An unlisted name gives no value instead of falling back to a default board.
    EXPECT_EQ(pc::boardKindNamed("s3"), std::nullopt);
}

} // namespace

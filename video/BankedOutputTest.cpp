// video/BankedOutputTest.cpp
// Centring, bank switching inside and between lines, clearing and clipping,
// checked in the emulated board's memory and its bank programming.
#include "driver/Options.h"
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "text/ErrorReporter.h"
#include "video/Video.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A machine, the program's video output and one identified picture of a
/// given size, with lines stored by hand.
class BankedOutput : public testing::Test {
protected:
    // Selects the mode, switches it on and only then prepares, because prepare centres on the
    // selected mode's width and height and allocates the line for its depth. Tests call this
    // repeatedly, so each call starts from a new machine with no bank programmed.
    void open(int16_t mode, uint16_t pictureWidth, uint16_t pictureHeight)
    {
        // Released from user to used: Video's destructor still restores the BIOS mode through the
        // machine, so the machine goes last.
        image.reset();
        context.reset();
        video.reset();
        reporter.reset();
        machine.reset();
        // Only a header is written; the pixels come from writeLine below.
        directory.write("PIC.TGA",
                        testing_support::targaHeader(pictureWidth, pictureHeight, 24, 0));
        pc::MachineConfig config = testing_support::inDirectory(directory);
        machine = std::make_unique<pc::Machine>(config);
        reporter = std::make_unique<ErrorReporter>(machine->pc().process);
        video = std::make_unique<Video>(machine->pc(), *reporter);
        context = std::make_unique<ImageContext>(ImageContext{machine->pc(), *reporter, caches});
        image = std::make_unique<Image>(*context);
        // A failed ASSERT here returns from open only, and the calling test carries on.
        ASSERT_EQ(image->setFileName("PIC.TGA"), 0);
        ASSERT_TRUE(image->open(OpenMode::Reading));
        ASSERT_EQ(image->identify(), TargaType);
        ASSERT_EQ(video->selectMode(mode), 1);
        video->setMode();
        video->prepare(*image, Options{});
    }

    /// Stores and writes one line whose pixels come from `pixel(column)`:
    /// 24-bit triples in a HiColor mode, indices in a 256-colour mode.
    template <typename Pixel> void writeLine(Pixel pixel)
    {
        const uint16_t width = image->width();
        if (video->colors == Depth8) {
            LineBuffer line{width, 0, 1, Bytes(new uint8_t[width])};
            for (uint16_t i = 0; i < width; ++i)
                line.pixels[i] = uint8_t(pixel(i));
            // Storing advances lineIndex from -1, so it has to come before Video::writeLine, which
            // places the line at originY + lineIndex.
            video->storeLine8(line);
        } else {
            LineBuffer line{width, 0, 1, Bytes(new uint8_t[size_t(width) * 3])};
            for (uint16_t i = 0; i < width; ++i) {
                const unsigned value = pixel(i);               // 0x0RGB, 8 bits a channel
                line.pixels[3 * i] = uint8_t(value >> 8);      // green
                line.pixels[3 * i + 1] = uint8_t(value >> 16); // red
                line.pixels[3 * i + 2] = uint8_t(value);       // blue
            }
            video->storeLine24(line);
        }
        video->writeLine();
    }

    // These lines count like any others: they move lineIndex on, and the first one after prepare
    // programs its bank.
    void writeBlankLines(int count)
    {
        for (int i = 0; i < count; ++i)
            writeLine([](uint16_t) { return 0u; });
    }

    // Tseng modes switch banks by port and VESA modes by a BIOS window call; the sum lets one
    // check serve both.
    unsigned bankCalls() const { return machine->portWrites() + machine->windowCalls(); }
    // Reads the board's memory directly, not through the window, so byte o of bank b is at b *
    // 65536 + o whatever bank is selected.
    uint8_t memory(size_t at) const { return machine->board().memory()[at]; }
    // Low byte first, the order in which Video stores a 15-bit pixel.
    uint16_t word(size_t at) const { return uint16_t(memory(at) | memory(at + 1) << 8); }

    // Members are destroyed in reverse order, so the video goes before the reporter and the
    // machine it refers to.
    testing_support::TempDir directory;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<ErrorReporter> reporter;
    std::unique_ptr<Video> video;
    ColourCaches caches;
    std::unique_ptr<ImageContext> context;
    std::unique_ptr<Image> image;
};

TEST_F(BankedOutput, Line102Of640x480x256CrossesIntoBank1AtPixel256)
{
    open(6, 640, 480);
    writeBlankLines(102);
    EXPECT_EQ(bankCalls(), 1u) << "lines 0 to 101 lie in bank 0";
    // Switched on only now, so the log leaves out the selection of bank 0 by the first blank line.
    machine->enableLog(true);
    // Values run from 1 to 251, so none looks like blank memory, and pixels 0 and 256 differ (1
    // and 6), which would expose a second run copied from the start of the line.
    writeLine([](uint16_t i) { return unsigned(i % 251 + 1); });
    EXPECT_EQ(machine->log(), std::vector<std::string>{"window 0 at 1 through 4F05h"});
    for (unsigned i : {0u, 255u, 256u, 639u}) {
        SCOPED_TRACE(i);
        const size_t at = i < 256 ? 65280 + i : 65536 + (i - 256);
        EXPECT_EQ(memory(at), i % 251 + 1);
    }
    EXPECT_EQ(memory(65279), 0);
    EXPECT_EQ(memory(65536 + 384), 0);
}

TEST_F(BankedOutput, Line40Of800x600HiColorCrossesAtPixel768)
{
    open(4, 800, 600);
    writeBlankLines(40);
    EXPECT_EQ(machine->portWrites(), 1u);
    machine->enableLog(true);
    // Green 255, red 8, blue 0 is the 15-bit pixel 07E0h; the last pixel
    // keeps distinct channels.
    writeLine([](uint16_t i) { return i == 799 ? 0x112233u : 0x08FF00u; });
    EXPECT_EQ(machine->log(), std::vector<std::string>{"port 3CDh = 11h"});
    EXPECT_EQ(word(65536 - 1536), 0x07E0) << "pixel 0 at bank 0, window offset 64000";
    EXPECT_EQ(word(65536 - 2), 0x07E0) << "pixel 767 at the last word of bank 0";
    EXPECT_EQ(word(65536), 0x07E0) << "pixel 768 at bank 1, window offset 0";
    // Pixel 799 is the 32nd in bank 1, at byte 31 * 2 = 62. Its channels 11h, 22h and 33h lose
    // their low three bits: 2 << 10 | 4 << 5 | 6 = 0886h.
    EXPECT_EQ(word(65536 + 62), 0x0886) << "pixel 799: red 2, green 4, blue 6";
    EXPECT_EQ(word(65536 + 64), 0);
}

TEST_F(BankedOutput, Lines63And64Of1024x768StayInOneBankEach)
{
    open(14, 1024, 768);
    writeBlankLines(63);
    writeLine([](uint16_t) { return 7u; });
    EXPECT_EQ(machine->portWrites(), 1u) << "line 63 ends on the last byte of bank 0";
    EXPECT_EQ(memory(65535), 7);
    EXPECT_EQ(memory(63 * 1024), 7);
    writeLine([](uint16_t) { return 9u; });
    EXPECT_EQ(machine->portWrites(), 2u) << "line 64 programs bank 1 once, at its start";
    EXPECT_EQ(memory(65536), 9);
    EXPECT_EQ(memory(65536 + 1023), 9);
    EXPECT_EQ(memory(65536 + 1024), 0);
}

TEST_F(BankedOutput, ConsecutiveLinesInOneBankProgramTheBoardOnce)
{
    open(4, 800, 600);
    writeBlankLines(40); // lines 0 to 39 lie in bank 0 (40 x 800 = 32000 pixels)
    EXPECT_EQ(machine->portWrites(), 1u);
    // prepare sets the selected bank back to 255, so bank 0 is programmed again although the board
    // already shows it.
    video->prepare(*image, Options{});
    writeBlankLines(1);
    EXPECT_EQ(machine->portWrites(), 2u) << "the first line after prepare programs the board";
}

// Both halves are rounded down before subtracting: for 639 in 800 that is 400 - 319 = 81, for 641
// it is 400 - 320 = 80. A picture larger than the screen gets a negative origin, 160 - 165 = -5.
TEST_F(BankedOutput, PicturesAreCentredDroppingHalves)
{
    struct Case {
        int16_t mode;
        uint16_t width, height;
        int16_t originX, originY;
    } cases[] = {
        {4, 640, 480, 80, 60}, {4, 641, 481, 80, 60}, {4, 639, 479, 81, 61},
        {9, 1, 1, 160, 100},   {0, 330, 210, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in mode " << c.mode);
        open(c.mode, c.width, c.height);
        EXPECT_EQ(video->originX(), c.originX);
        EXPECT_EQ(video->originY(), c.originY);
    }
}

// The last bank is that of the bottom right pixel: mode 4 has 480000 pixels, and 479999 / 32768 =
// 14.
TEST_F(BankedOutput, ClearAllBanksClearsTheBanksOfTheScreen)
{
    struct Case {
        int16_t mode;
        unsigned lastBank;
    } cases[] = {{6, 4}, {4, 14}, {8, 11}, {9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        open(c.mode, 1, 1);
        for (uint8_t bank = 0; bank < 16; ++bank) {
            // bank * 17 puts the bank into both halves of the select byte. Going straight to the
            // board leaves Video's selected bank at 255, so clearing has to program bank 0 as
            // well.
            machine->board().writeSegmentSelect(uint8_t(bank * 17));
            std::fill(machine->board().window().begin(), machine->board().window().end(), 0xAA);
        }
        const unsigned before = bankCalls();
        video->clearAllBanks();
        EXPECT_EQ(bankCalls() - before, c.lastBank + 1);
        for (size_t bank = 0; bank < 16; ++bank) {
            SCOPED_TRACE(testing::Message() << "bank " << bank);
            const uint8_t expected = bank <= c.lastBank ? 0 : 0xAA;
            EXPECT_EQ(memory(bank * 65536), expected);
            // Whole windows are cleared, so the last byte is zero even in mode 9, whose screen
            // ends at byte 64000.
            EXPECT_EQ(memory(bank * 65536 + 65535), expected);
        }
    }
}

TEST_F(BankedOutput, OversizedPicturesAreClippedToTheScreen)
{
    // 330 x 210 in 320 x 200: five columns and lines cut off on every side.
    open(0, 330, 210);
    for (unsigned row = 0; row < 210; ++row)
        writeLine(
            [row](uint16_t column) { return (row % 200) << 16 | (column % 250) << 8 | 0x40; });
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
            const unsigned row = y + 5, column = x + 5;
            const unsigned expected = ((row % 200) >> 3) << 10 | ((column % 250) >> 3) << 5 | 8;
            // Stops at the first wrong pixel instead of reporting thousands.
            if (word((y * 320 + x) * 2) != expected) {
                ADD_FAILURE() << "screen " << x << "," << y;
                return;
            }
        }
    }
    for (size_t at = 320 * 200 * 2; at < pc::SvgaBoard::MemorySize; ++at)
        ASSERT_EQ(memory(at), 0) << "nothing beyond the screen, at " << at;

    // The same in 320 x 200 x 256, palette indices copied as they come.
    open(9, 330, 210);
    // A step of one column changes the value by 1 and a step of one row by 7, so a shifted picture
    // shows up.
    for (unsigned row = 0; row < 210; ++row)
        writeLine([row](uint16_t column) { return (row * 7 + column) % 251; });
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
            if (memory(y * 320 + x) != ((y + 5) * 7 + x + 5) % 251) {
                ADD_FAILURE() << "screen " << x << "," << y << " in 256 colours";
                return;
            }
        }
    }
    for (size_t at = 320 * 200; at < pc::SvgaBoard::MemorySize; ++at)
        ASSERT_EQ(memory(at), 0) << "nothing beyond the screen, at " << at;
}

TEST_F(BankedOutput, PutPixelOutsideTheScreenDrawsNothing)
{
    open(0, 1, 1);
    video->putPixel(319, 199, 0x1234);
    video->putPixel(320, 0, 0x7FFF);
    video->putPixel(0, 200, 0x7FFF);
    video->putPixel(65535, 65535, 0x7FFF);
    EXPECT_EQ(word((199 * 320 + 319) * 2), 0x1234);
    for (size_t at = 0; at < pc::SvgaBoard::MemorySize; at += 2) {
        if (at != (199 * 320 + 319) * 2) {
            ASSERT_EQ(word(at), 0) << at;
        }
    }
}

} // namespace

// image/LineReadersTest.cpp
// The line readers of Targa, Vivid, ORX and PVRay pictures: pixel order,
// origins and depths, run placement, the end of the file and the key check.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::le16;
using testing_support::orxHeader;
using testing_support::runQuarvix;
using testing_support::targaHeader;
using testing_support::vividHeader;

/// A picture as rows of (green, red, blue) pixels, top row first.
using Pixels = std::vector<std::vector<std::array<uint8_t, 3>>>;

/// A Targa of `picture` as a writer with the given depth and origin lays it out.
std::string targaFile(const Pixels& picture, uint8_t bits, uint8_t descriptor)
{
    const size_t height = picture.size();
    const size_t width = picture[0].size();
    std::string bytes = targaHeader(uint16_t(width), uint16_t(height), bits, descriptor);
    for (size_t fileRow = 0; fileRow < height; ++fileRow) {
        const size_t row = (descriptor & 0x20) ? fileRow : height - 1 - fileRow;
        for (size_t fileColumn = 0; fileColumn < width; ++fileColumn) {
            const size_t column = (descriptor & 0x10) ? width - 1 - fileColumn : fileColumn;
            const auto [green, red, blue] = picture[row][column];
            if (bits == 16) {
                bytes += le16(uint16_t((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3));
            } else {
                bytes += {char(blue), char(green), char(red)};
                if (bits == 32)
                    bytes += char(0x80); // alpha, ignored
            }
        }
    }
    return bytes;
}

class LineReaders : public testing_support::ImageFixture {
protected:
    /// Writes `bytes` as NAME in the directory, opens and identifies it.
    Image& open(const std::string& name, const std::string& bytes)
    {
        dir.write(name, bytes);
        (void)image.setFileName(name);
        EXPECT_TRUE(image.open(OpenMode::Reading));
        image.identify();
        return image;
    }

    /// Every line the reader delivers, as bytes of the line buffer.
    std::vector<std::string> readAll(size_t bytesPerPixel)
    {
        std::vector<std::string> lines;
        while (image.readLine()) {
            const LineBuffer& line = testing_support::lineOf(image, bytesPerPixel);
            EXPECT_EQ(line.count, image.width());
            EXPECT_EQ(line.columnStep, 0);
            EXPECT_EQ(line.rowStep, 1);
            lines.push_back(testing_support::lineBytes(line, bytesPerPixel));
            if (lines.size() > 70000)
                break;
        }
        return lines;
    }

    Image image{context};
};

std::string rowBytes(const std::vector<std::array<uint8_t, 3>>& row)
{
    std::string bytes;
    for (const auto& pixel : row)
        bytes += {char(pixel[0]), char(pixel[1]), char(pixel[2])};
    return bytes;
}

TEST_F(LineReaders, TargaPixelIsBlueGreenRedInTheFile)
{
    open("ONE.TGA", targaHeader(1, 1, 24, 0x20) + "\x10\x20\x30");
    ASSERT_TRUE(image.readLine());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.line24().pixels.get()), 3),
              "\x20\x30\x10"); // green, red, blue
    EXPECT_EQ(image.lineIndex(), 0);
    EXPECT_FALSE(image.readLine());
}

TEST_F(LineReaders, TargaOfEveryDepthAndOriginDeliversTheTopLineFirst)
{
    // Channel values whose low three bits are clear survive 5-bit storage.
    const Pixels picture = {
        {{0x10, 0x20, 0x30}, {0x48, 0x50, 0x58}, {0xF8, 0x00, 0x08}},
        {{0x88, 0x90, 0x98}, {0xA0, 0xA8, 0xB0}, {0x00, 0xF8, 0xE0}},
    };
    for (const uint8_t bits : std::initializer_list<uint8_t>{16, 24, 32}) {
        for (const uint8_t descriptor :
             std::initializer_list<uint8_t>{0x00, 0x20, 0x10, 0x30, 0x08}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " descriptor " +
                         std::to_string(descriptor));
            open("PIC.TGA", targaFile(picture, bits, descriptor));
            const auto lines = readAll(3);
            ASSERT_EQ(lines.size(), 2u);
            for (size_t row = 0; row < 2; ++row) {
                std::string expected = rowBytes(picture[row]);
                if (bits == 16) {
                    // 5-bit channels come back as (v << 3) | (v >> 2).
                    for (char& c : expected) {
                        const unsigned v = uint8_t(c) >> 3;
                        c = char(v << 3 | v >> 2);
                    }
                }
                EXPECT_EQ(lines[row], expected) << "row " << row;
            }
            image.close();
        }
    }
}

TEST_F(LineReaders, TargaOfAnUnreadableDepthDeliversNoLine)
{
    open("EIGHT.TGA", targaHeader(2, 1, 8, 0x20) + "\x01\x02");
    EXPECT_EQ(image.type(), TargaType);
    EXPECT_FALSE(image.readLine());
}

TEST_F(LineReaders, TruncatedRawLineIsDeliveredOnceThenThePictureEnds)
{
    // Two lines of two pixels, the second cut after one pixel.
    open("CUT.TGA", targaHeader(2, 2, 24, 0x20) + "\x01\x02\x03\x04\x05\x06" + "\x07\x08\x09");
    const auto lines = readAll(3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 3), "\x08\x09\x07");
    EXPECT_EQ(image.lineIndex(), 1);
}

TEST_F(LineReaders, CutTargaDeliversTheLinesItHoldsOrKeepsItsShapeFromTheBottom)
{
    // Three rows of two pixels, cut after the header and `kept` bytes of pixels.
    const Pixels picture = {
        {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}},
        {{0x77, 0x88, 0x99}, {0xAA, 0xBB, 0xCC}},
        {{0x12, 0x34, 0x56}, {0x78, 0x9A, 0xBC}},
    };
    const std::string black(3, '\0');
    struct Case {
        const char* name;
        uint8_t descriptor;
        size_t kept;
        std::vector<std::string> lines; ///< top first
    };
    const std::vector<Case> cases = {
        {"top first, a line and a half",
         0x20,
         9,
         {rowBytes(picture[0]), rowBytes({picture[1][0]}) + black}},
        {"top first, one whole line", 0x20, 6, {rowBytes(picture[0])}},
        {"top first, half a line", 0x20, 3, {rowBytes({picture[0][0]}) + black}},
        {"top first, no pixel", 0x20, 0, {}},
        {"top right, a line and a half",
         0x30,
         9,
         {rowBytes(picture[0]), black + rowBytes({picture[1][1]})}},
        {"bottom first, a line and a half",
         0x00,
         9,
         {black + black, rowBytes({picture[1][0]}) + black, rowBytes(picture[2])}},
        {"bottom first, one whole line",
         0x00,
         6,
         {black + black, black + black, rowBytes(picture[2])}},
        {"bottom first, half a line", 0x00, 3, {rowBytes({picture[2][0]}) + black}},
        {"bottom right, half a line", 0x10, 3, {black + rowBytes({picture[2][1]})}},
        {"bottom first, no pixel", 0x00, 0, {}},
        {"top first, whole with more bytes after it",
         0x20,
         19,
         {rowBytes(picture[0]), rowBytes(picture[1]), rowBytes(picture[2])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("CUT.TGA", (targaFile(picture, 24, c.descriptor) + "more").substr(0, 18 + c.kept));
        EXPECT_EQ(readAll(3), c.lines);
        EXPECT_EQ(image.lineIndex(), int16_t(c.lines.size()) - 1);
        // The end of what the file holds is met before a waiting key, which
        // stays for whoever waits next.
        machine.typeKey('k');
        EXPECT_FALSE(image.readLine());
        EXPECT_FALSE(image.endedByKey());
        ASSERT_TRUE(machine.keysQueued());
        EXPECT_EQ(machine.pc().keyboard.readCharNoEcho(), 'k');
        image.close();
    }
}

TEST_F(LineReaders, CutTargaOnAHiColorScreenDeliversTheLinesItHolds)
{
    // The packing reader, which reads only the columns asked for (none here
    // of the first line), ends where the line reader does.
    const Pixels picture = {
        {{0x10, 0x20, 0x30}, {0x48, 0x50, 0x58}},
        {{0x88, 0x90, 0x98}, {0xA0, 0xA8, 0xB0}},
        {{0x08, 0x10, 0x18}, {0x28, 0x30, 0x38}},
    };
    struct Case {
        const char* name;
        uint8_t descriptor;
        size_t kept;
        size_t lines;
    };
    for (const Case& c : std::initializer_list<Case>{{"top first", 0x20, 9, 2},
                                                     {"bottom first", 0x00, 9, 3},
                                                     {"bottom first, half a line", 0x00, 3, 1},
                                                     {"top first, no pixel", 0x20, 0, 0}}) {
        SCOPED_TRACE(c.name);
        open("CUT.TGA", targaFile(picture, 24, c.descriptor).substr(0, 18 + c.kept));
        std::vector<uint8_t> packed(4, 0xEE);
        size_t lines = 0;
        while (image.readLine15(packed, 0, lines == 0 ? 0 : 2) && lines < 10)
            ++lines;
        EXPECT_EQ(lines, c.lines);
        machine.typeKey('k');
        EXPECT_FALSE(image.readLine15(packed, 0, 2));
        EXPECT_FALSE(image.endedByKey());
        (void)machine.pc().keyboard.readCharNoEcho();
        image.close();
    }
}

TEST_F(LineReaders, CutTargaClaimingTheLargestSizeIsConvertedAsFarAsItGoes)
{
    // The ORX keeps the size the header claims but holds only the lines the
    // file holds: its size follows the bytes present, not the claim.
    constexpr uint16_t Side = 65535;
    const std::string wholeLine(3 * size_t(Side), '\x40');
    struct Case {
        const char* name;
        std::string bytes;
        size_t lines;
    };
    const std::vector<Case> cases = {
        {"top first, header alone", targaHeader(Side, Side, 24, 0x20), 0},
        {"bottom first, header alone", targaHeader(Side, Side, 24, 0x00), 0},
        {"bottom first, three pixels", targaHeader(Side, Side, 24, 0x00) + std::string(9, '\0'), 1},
        {"top first, a line and a pixel",
         targaHeader(Side, Side, 24, 0x20) + wholeLine + "\x01\x02\x03", 2},
    };
    // Records of 255 pixels of black, and a few more for the colours kept.
    constexpr size_t MostRunRecords = (Side + 254) / 255 + 4;
    for (const Case& c : cases) {
        for (const bool compressed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? ", /COMP:RLE" : ", /COMP:NONE"));
            dir.write("CUT.TGA", c.bytes);
            ASSERT_EQ(
                runQuarvix(machine, {"/CONV", "CUT.TGA", compressed ? "/COMP:RLE" : "/COMP:NONE"}),
                0);
            const std::string orx = dir.read("CUT.ORX");
            ASSERT_GE(orx.size(), 13u);
            EXPECT_EQ(orx.substr(0, 13), orxHeader(2, compressed ? 1 : 0, Side, Side, -1));
            const size_t pixels = orx.size() - 13;
            if (compressed) {
                EXPECT_GE(pixels, c.lines * 3 * ((Side + 254) / 255));
                EXPECT_LE(pixels, c.lines * 3 * MostRunRecords);
            } else {
                EXPECT_EQ(pixels, c.lines * 2 * size_t(Side));
            }
        }
    }
}

TEST_F(LineReaders, HeightZeroDeliversNothingAndHeightOneExactlyOneLine)
{
    open("ZERO.TGA", targaHeader(1, 0, 24, 0x20) + "\x01\x02\x03");
    EXPECT_FALSE(image.readLine());
    image.close();
    open("ONE.TGA", targaHeader(1, 1, 24, 0x20) + "\x01\x02\x03\x04\x05\x06");
    EXPECT_EQ(readAll(3).size(), 1u);
}

std::string vividRun(uint8_t count, uint8_t blue, uint8_t green, uint8_t red)
{
    return {char(count), char(blue), char(green), char(red)};
}

TEST_F(LineReaders, VividRunsFillLinesExactly)
{
    // 320 wide: 200 + 0 + 120 complete line 0; a record of 255 cut at 320
    // completes line 1 (the rest of that record is dropped); line 2 is cut
    // short by the end of the file and is not delivered.
    const std::string bytes = vividHeader(320, 3) + vividRun(200, 1, 2, 3) + vividRun(0, 9, 9, 9) +
                              vividRun(120, 4, 5, 6) + vividRun(255, 7, 8, 9) +
                              vividRun(255, 10, 11, 12) + vividRun(10, 13, 14, 15) + "\x05\x01";
    open("RUNS.VIV", bytes);
    const auto lines = readAll(3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 3), "\x02\x03\x01");
    EXPECT_EQ(lines[0].substr(199 * 3, 6), std::string("\x02\x03\x01\x05\x06\x04"));
    EXPECT_EQ(lines[0].substr(319 * 3), "\x05\x06\x04");
    EXPECT_EQ(lines[1].substr(254 * 3, 6), std::string("\x08\x09\x07\x0B\x0C\x0A"));
    EXPECT_EQ(lines[1].substr(319 * 3), "\x0B\x0C\x0A");
}

TEST_F(LineReaders, NativeRunLengthLinesOfLongRunsAndARest)
{
    // 8-bit, 600 wide: 255 + 255 + 90 make one line.
    std::string bytes = orxHeader(2, 1, 600, 2, 256) + std::string(768, '\0');
    bytes += "\xFF\x07\xFF\x08\x5A\x09";
    // A record of count 0, then three of 255 of which the last is cut at the width.
    bytes += std::string("\x00\x05\xFF\x01\xFF\x01\xFF\x01\x10\x02", 10);
    open("RUNS.ORX", bytes);
    const auto lines = readAll(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 7) + std::string(255, 8) + std::string(90, 9));
    EXPECT_EQ(lines[1], std::string(600, 1));
}

TEST_F(LineReaders, NativeFifteenBitLinesRawAndRunLength)
{
    // RLE: the value's colour fields only; bit 15 carries no colour.
    open("RLE15.ORX", orxHeader(2, 1, 3, 1, -1) + std::string("\x02\xFF\xFF\x01\x1F\x00", 6));
    auto lines = readAll(2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("\xFF\x7F\xFF\x7F\x1F\x00", 6));
    image.close();

    open("RAW15.ORX",
         orxHeader(2, 0, 2, 2, -1) + le16(0x7C00) + le16(0x03E0) + le16(0x001F) + le16(0x1234));
    lines = readAll(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], le16(0x7C00) + le16(0x03E0));
    EXPECT_EQ(lines[1], le16(0x001F) + le16(0x1234));
}

TEST_F(LineReaders, NativeWithoutAReaderDeliversNoLine)
{
    for (const std::string& bytes : {orxHeader(2, 2, 2, 1, -1) + le16(0) + le16(0),
                                     orxHeader(2, 0, 2, 1, -2) + std::string(6, '\1')}) {
        open("ODD.ORX", bytes);
        EXPECT_EQ(image.type(), NativeType);
        EXPECT_FALSE(image.readLine());
        image.close();
    }
}

TEST_F(LineReaders, PVRayLinesAreTakenInFileOrder)
{
    // Two lines of two pixels; the line numbers are 0, 1 for identification,
    // and a third record numbered 0 is still read as the third line.
    std::string bytes = le16(2) + le16(3);
    bytes += le16(0) + "\x01\x02" + "\x03\x04" + "\x05\x06"; // red, green, blue planes
    bytes += le16(1) + "\x11\x12" + "\x13\x14" + "\x15\x16";
    bytes += le16(0) + "\x21\x22" + "\x23\x24" + "\x25\x26";
    open("DUMP.PVR", bytes);
    ASSERT_EQ(image.type(), PVRayType);
    const auto lines = readAll(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\x03\x01\x05\x04\x02\x06");
    EXPECT_EQ(lines[2], "\x23\x21\x25\x24\x22\x26");
}

TEST_F(LineReaders, AKeyEndsThePictureAndTheWholeKeyIsTaken)
{
    open("FOUR.TGA", targaHeader(1, 4, 24, 0x20) + std::string(12, '\x40'));
    ASSERT_TRUE(image.readLine());
    machine.typeExtendedKey(0x48); // cursor up: 0, then 48h
    machine.typeKey('x');
    EXPECT_FALSE(image.readLine());
    EXPECT_EQ(image.lineIndex(), 0);
    ASSERT_TRUE(machine.keysQueued());
    EXPECT_EQ(machine.pc().keyboard.readCharNoEcho(), 'x') << "the scan code went with the key";
}

TEST_F(LineReaders, AnImageOpenedForWritingDeliversNoLine)
{
    open("ONE.TGA", targaHeader(1, 1, 24, 0x20) + "\x01\x02\x03");
    ASSERT_EQ(image.type(), TargaType);
    ASSERT_TRUE(image.open(OpenMode::Writing));
    EXPECT_FALSE(image.readLine());
}

// The corpus Targas, every origin and depth, against ImageMagick's decoding
// reduced to 15 bits (the precision at which 5-bit widening rules agree).
TEST_F(LineReaders, CorpusTargasMatchAnIndependentDecoder)
{
    const std::filesystem::path corpus =
        std::filesystem::path(QUARVIX_SOURCE_DIR) / ".." / "shared" / "corpus" / "tga";
    if (!std::filesystem::exists(corpus))
        GTEST_SKIP() << "no corpus";
    if (!testing_support::haveImageMagick())
        GTEST_SKIP() << "no ImageMagick";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string host = entry.path().string();
        const std::string rgb = testing_support::imageMagickRgb(host);
        open("CORPUS.TGA", testing_support::readFile(host));
        if (image.type() != TargaType) {
            image.close();
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const auto lines = readAll(3);
        ASSERT_EQ(rgb.size(), size_t(image.width()) * image.height() * 3);
        ASSERT_EQ(lines.size(), image.height());
        for (size_t row = 0; row < lines.size(); ++row) {
            for (size_t i = 0; i < image.width(); ++i) {
                const uint8_t* ours = reinterpret_cast<const uint8_t*>(lines[row].data()) + 3 * i;
                const uint8_t* theirs =
                    reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * (row * image.width() + i);
                // ours: green, red, blue; theirs: red, green, blue
                ASSERT_EQ(ours[1] >> 3, theirs[0] >> 3) << "row " << row << " pixel " << i;
                ASSERT_EQ(ours[0] >> 3, theirs[1] >> 3) << "row " << row << " pixel " << i;
                ASSERT_EQ(ours[2] >> 3, theirs[2] >> 3) << "row " << row << " pixel " << i;
            }
        }
        ++compared;
        image.close();
    }
    EXPECT_GE(compared, 5);
}

} // namespace

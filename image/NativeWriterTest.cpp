// image/NativeWriterTest.cpp
// The ORX writer: header, palette block, raw and run-length lines, and files
// read back through the program's own reader.
#include "driver/Options.h"
#include "image/Image.h"
#include "image/NativeFormat.h"
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::le16;

/// The encoder's record layouts, each chosen in turn by `LayoutChoice`.
constexpr native::RecordLayout Layouts[] = {native::RecordLayout::Fastest,
                                            native::RecordLayout::Plain};

/// Chooses a record layout for its lifetime, then the fastest again.
struct LayoutChoice {
    // The choice outlives this statement and governs lines encoded later, so the object has to
    // stay in scope around the writing it is meant for.
    explicit LayoutChoice(native::RecordLayout layout) { native::chooseRecordLayout(layout); }
    // Goes back to the fastest layout, not to the one in force before, so two choices must not be
    // nested.
    ~LayoutChoice() { native::chooseRecordLayout(native::RecordLayout::Fastest); }
    LayoutChoice(const LayoutChoice&) = delete;
    LayoutChoice& operator=(const LayoutChoice&) = delete;
};

// Labels failures for `SCOPED_TRACE`. Whatever is not `Plain` is called fastest, so a further
// layout in `Layouts` needs a name of its own here.
std::string layoutName(native::RecordLayout layout)
{
    return layout == native::RecordLayout::Plain ? "plain layout" : "fastest layout";
}

// `write` and `readBack` meet only through OUT.ORX in the fixture's directory: each `write`
// replaces the file, so a test reads back one picture before writing the next.
class NativeWriter : public testing_support::ImageFixture {
protected:
    /// Writes OUT.ORX from `lines` (each the raw bytes of one line in the
    /// depth's own form) and returns the file's bytes.
    std::string write(uint16_t width, ColorDepth depth, uint8_t compression,
                      const std::vector<std::string>& lines, const Options& options = {})
    {
        Image out(context);
        // Height comes before width here, the reverse of the order in the file header. The height
        // is the number of lines given.
        out.prepareForWriting(uint16_t(lines.size()), width, depth, compression, NativeType);
        (void)out.setFileName("OUT.ORX");
        // EXPECT instead of ASSERT, since a failed ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(out.open(OpenMode::Writing));
        out.writeHeader(options);
        LineBuffer& line = depth == Depth8 ? out.line8() : out.line15();
        for (const std::string& bytes : lines) {
            // The copy length comes from the string, not from the buffer, so each string must hold
            // exactly `width` pixels: `width` bytes at 8 bits, twice that at 15.
            std::memcpy(line.pixels.get(), bytes.data(), bytes.size());
            EXPECT_TRUE(out.writeNativeLine());
        }
        // Closed before the bytes are fetched, so that the comparison sees the finished file.
        out.close();
        return dir.read("OUT.ORX");
    }

    /// Reads OUT.ORX back with the program's reader, one string per line.
    std::vector<std::string> readBack(size_t pixelBytes)
    {
        Image in(context);
        (void)in.setFileName("OUT.ORX");
        EXPECT_TRUE(in.open(OpenMode::Reading));
        EXPECT_EQ(in.identify(), NativeType);
        std::vector<std::string> lines;
        // Stops at the first line not delivered. A missing or surplus line therefore shows as a
        // vector of another length when the caller compares.
        while (in.readLine())
            lines.push_back(
                testing_support::lineBytes(testing_support::lineOf(in, pixelBytes), pixelBytes));
        return lines;
    }
};

TEST_F(NativeWriter, PrepareSetsTheFactsAndNames)
{
    Image out(context);
    out.prepareForWriting(200, 320, Depth15, 1, NativeType);
    EXPECT_EQ(out.height(), 200);
    EXPECT_EQ(out.width(), 320);
    EXPECT_EQ(out.depth(), Depth15);
    EXPECT_EQ(out.compression(), 1);
    EXPECT_EQ(out.shortName(), "Ormund");
    EXPECT_EQ(out.description(), "Ormund Image Format v2.0");
    // Counted in pixels, not bytes: 320, although a 15-bit line takes 640 bytes.
    EXPECT_EQ(out.line15().count, 320);
}

TEST_F(NativeWriter, RunLengthLinesByTheFormatsRule)
{
    // A record is a count byte and one pixel, low byte first. Counts stop at 255, so 300 pixels
    // split into 255 + 45 (0x2D) and 320 into 255 + 65 (0x41). Expected strings with a zero byte
    // need an explicit length, or they would end there.
    const struct {
        const char* name;
        uint16_t width;
        ColorDepth depth;
        std::string line;
        std::string records;
    } cases[] = {
        {"300 equal bytes", 300, Depth8, std::string(300, 7), "\xFF\x07\x2D\x07"},
        {"four words", 4, Depth15, le16(0x7FFF) + le16(0x7FFF) + le16(0x001F) + le16(0x7FFF),
         std::string("\x02\xFF\x7F\x01\x1F\x00\x01\xFF\x7F", 9)},
        {"320 equal words", 320, Depth15,
         [] {
             // The fill constructor of `std::string` repeats a single byte, so a two-byte pixel
             // has to be appended in a loop.
             std::string s;
             for (int i = 0; i < 320; ++i)
                 s += le16(0x1234);
             return s;
         }(),
         "\xFF\x34\x12\x41\x34\x12"},
        {"255 then one more", 256, Depth8, std::string(256, 3), "\xFF\x03\x01\x03"},
        {"all different", 3, Depth8, "\x01\x02\x03", "\x01\x01\x01\x02\x01\x03"},
        {"words equal in colour, not in bit 15", 2, Depth15, le16(0x8001) + le16(0x0001),
         std::string("\x01\x01\x80\x01\x01\x00", 6)},
    };
    // The expected bytes are the same for both layouts: the layout may change how records are
    // produced, never what the file holds.
    for (const native::RecordLayout layout : Layouts) {
        const LayoutChoice choice(layout);
        for (const auto& c : cases) {
            SCOPED_TRACE(layoutName(layout) + ": " + c.name);
            const std::string file = write(c.width, c.depth, 1, {c.line});
            // The header takes 13 bytes; 8-bit files add 256 entries of 3 bytes, so their lines
            // begin at 781.
            const size_t start = 13 + (c.depth == Depth8 ? 768 : 0);
            // Stops the test here on a short file, because `substr` throws when its start lies
            // past the end.
            ASSERT_GE(file.size(), start);
            EXPECT_EQ(file.substr(0, 13), std::string("ORMIX\x02\x01", 7) + le16(c.width) +
                                              le16(1) + le16(uint16_t(c.depth)));
            EXPECT_EQ(file.substr(start), c.records);
        }
    }
}

TEST_F(NativeWriter, RawFilesHaveTheFormatsLengths)
{
    std::vector<std::string> lines8(200, std::string(320, 9));
    EXPECT_EQ(write(320, Depth8, 0, lines8).size(), 13u + 768 + 320 * 200);
    std::vector<std::string> lines15(200, std::string(640, 1));
    // Two bytes a pixel and no palette block: 13 + 128000 bytes.
    EXPECT_EQ(write(320, Depth15, 0, lines15).size(), 13u + 2 * 320 * 200);
}

TEST_F(NativeWriter, EightBitOutputCarriesTheChosenPalette)
{
    Options options;
    options.paletteNumber = 1;
    std::string file = write(2, Depth8, 0, {"\x01\x02"}, options);
    ASSERT_EQ(file.size(), 13u + 768 + 2);
    // Internal palette 1: entry 100 is red 36; entry 200 is blue 8.
    EXPECT_EQ(file.substr(13 + 3 * 100, 3), std::string("\x00\x24\x00", 3));
    // Entries are stored green, red, blue, so blue is the last byte of three. Entry 200 is 3 * 64
    // + 8, level 8 of the fourth ramp, at file offset 613.
    EXPECT_EQ(file.substr(13 + 3 * 200, 3), std::string("\x00\x00\x08", 3));

    std::string palette(768, '\0');
    palette[0] = 1, palette[1] = 2, palette[2] = 3;
    dir.write("MY.PAL", palette);
    // `paletteNumber` is still 1, so this also shows that a palette file takes precedence over the
    // internal number.
    options.paletteFile = "MY.PAL";
    file = write(2, Depth8, 0, {"\x01\x02"}, options);
    EXPECT_EQ(file.substr(13, 768), palette);
}

TEST_F(NativeWriter, EveryEncodingReadsBackAsWritten)
{
    std::vector<std::string> lines8;
    std::vector<std::string> lines15;
    for (int row = 0; row < 5; ++row) {
        std::string line8;
        std::string line15;
        for (int i = 0; i < 700; ++i) {
            const int value = i < 300 ? row : (i * 7 + row) % 11; // long runs, then short ones
            line8 += char(value);
            // Multiplying by 0x0421 puts the value into each five-bit field. The largest, 10,
            // gives 0x294A, leaving bit 15 clear; the run reader masks that bit, so a line with it
            // set would not come back equal.
            line15 += le16(uint16_t(value * 0x0421));
        }
        lines8.push_back(line8);
        lines15.push_back(line15);
    }
    for (const uint8_t compression : std::initializer_list<uint8_t>{0, 1}) {
        SCOPED_TRACE("compression " + std::to_string(compression));
        write(700, Depth8, compression, lines8);
        EXPECT_EQ(readBack(1), lines8);
        write(700, Depth15, compression, lines15);
        EXPECT_EQ(readBack(2), lines15);
    }
}

/// The run-length rule pixel by pixel, as the format states it.
std::string referenceRecords(const std::string& line, size_t pixelBytes)
{
    std::string records;
    std::string value;
    unsigned count = 0;
    for (size_t at = 0; at < line.size(); at += pixelBytes) {
        const std::string pixel = line.substr(at, pixelBytes);
        // A count of zero means no run is open, at the start of the line and just after a full
        // record.
        if (count == 0) {
            value = pixel;
            count = 1;
        } else if (pixel == value) {
            // The record is closed as soon as it reaches 255, so the next pixel opens a new one
            // even when it is equal: 256 equal pixels give 255 and 1.
            if (++count == 255) {
                records += char(count) + value;
                count = 0;
            }
        } else {
            records += char(count) + value;
            value = pixel;
            count = 1;
        }
    }
    // Nothing is left over when the line ended exactly on a full record, so no record with a count
    // of zero is added.
    if (count > 0)
        records += char(count) + value;
    return records;
}

TEST_F(NativeWriter, RunLengthRecordsMatchTheRuleOnRandomLines)
{
    // Runs of every length around the longest record, at random places, also
    // across the encoder's blocks of 2048 pixels and at the ends of lines,
    // in each record layout.
    for (const native::RecordLayout layout : Layouts) {
        SCOPED_TRACE(layoutName(layout));
        const LayoutChoice choice(layout);
        // Seeded afresh for each layout, so both encode the same lines and a failure can be
        // repeated.
        std::mt19937 random(4321);
        // Half the lines are photo-like: mostly runs of one pixel, in long
        // stretches.
        const uint16_t widths[] = {1, 2, 3, 8, 9, 16, 17, 255, 256, 2047, 2048, 2049, 4097, 65535};
        // Each depth comes twice because `photo` is drawn once per turn and then holds for all its
        // widths.
        for (const ColorDepth depth : {Depth8, Depth15, Depth8, Depth15}) {
            const bool photo = random() % 2 == 0;
            const size_t pixelBytes = depth == Depth8 ? 1 : 2;
            for (const uint16_t width : widths) {
                SCOPED_TRACE(std::to_string(width) + " pixels of " + std::to_string(pixelBytes));
                std::string line;
                while (line.size() < width * pixelBytes) {
                    // Lengths on both sides of one and two full records: 511 needs three, 255 +
                    // 255 + 1.
                    const unsigned lengths[] = {1, 1, 1, 2, 3, 254, 255, 256, 510, 511};
                    const unsigned length =
                        photo && random() % 16 != 0 ? 1 : lengths[random() % 10];
                    // A third of the draws use only the values 0 to 3, so neighbouring runs are
                    // sometimes equal and must merge into one.
                    const auto word = uint16_t(random() % 3 == 0 ? random() % 4 : random());
                    const std::string pixel =
                        depth == Depth8 ? std::string(1, char(word)) : le16(word);
                    // The last run is cut at the line's end, so the line holds exactly `width`
                    // pixels, as `write` requires.
                    for (unsigned i = 0; i < length && line.size() < width * pixelBytes; ++i)
                        line += pixel;
                }
                const std::string file = write(width, depth, 1, {line});
                const size_t start = 13 + (depth == Depth8 ? 768 : 0);
                ASSERT_GE(file.size(), start);
                // Compares the records themselves, since reading back would clear bit 15 and would
                // also accept runs split in other places.
                EXPECT_EQ(file.substr(start), referenceRecords(line, pixelBytes));
            }
        }
    }
}

} // namespace

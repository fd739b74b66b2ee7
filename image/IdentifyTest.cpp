// image/IdentifyTest.cpp
// Format identification over small hand-made headers of every format.
#include "image/Format.h"
#include "image/Image.h"
#include "image/NativeFormat.h"
#include "pc/Machine.h"
#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace {

using testing_support::Header;

// Builds headers in memory and checks what identification makes of them: type, size, depth, names,
// file position and line buffers. Small builders give a valid header, which a case then edits,
// lengthens or cuts. The table of cases serves two tests, one that writes each row to a file and
// runs an Image over it, and one that calls sniffAll directly on the bytes. The remaining tests
// follow the side effects of identify: buffers, frame count, palette and the case of no open file.
Header targa(uint16_t width, uint16_t height)
{
    return Header().text(0, testing_support::targaHeader(width, height, 24, 0));
}

// The window's corners are inclusive, so the expected size is 69 + 1 by 62 + 1, or 70 x 63. The
// expected depth follows from bits and planes together: 1 bit in 4 planes is 16 colours, 8 bits in
// 3 planes is 24-bit, and 4 bits with a plane count of 0 still gives 16.
Header pcx(uint8_t bits, uint8_t planes)
{
    // Manufacturer 10, version 5, window (0, 0) to (69, 62).
    return Header()
        .byte(0, 10)
        .byte(1, 5)
        .byte(3, bits)
        .le(8, 69)
        .le(10, 62)
        .byte(65, planes)
        .size(128);
}

// With an info header of 40 bytes the sizes are 32-bit and the bit count sits at 28, so a cut to
// 29 bytes splits it. Only the low 16 bits of a size are expected back: 0x12345 becomes 0x2345. A
// height of -64 is expected as 64.
Header bitmap(uint32_t width, uint32_t height, uint16_t bits)
{
    return Header()
        .text(0, "BM")
        .le32(14, 40)
        .le32(18, width)
        .le32(22, height)
        .le(26, 1)
        .le(28, bits)
        .size(54);
}

// The length 12 at offset 14 marks the older layout, whose sizes are 16-bit words; the bit count
// therefore sits at 24 instead of 28, and the whole header is 14 + 12 = 26 bytes.
Header os2Bitmap(uint16_t width, uint16_t height, uint16_t bits)
{
    return Header()
        .text(0, "BM")
        .le32(14, 12)
        .le(18, width)
        .le(20, height)
        .le(22, 1)
        .le(24, bits)
        .size(26);
}

// Thirteen bytes are the signature's six and the screen descriptor's seven. Cut to 10, the header
// loses the packed field and is refused.
Header gif(std::string_view signature, uint8_t packed)
{
    return Header().text(0, signature).le(6, 807).le(8, 606).byte(10, packed).size(13);
}

// The frame count at 13 belongs to animations only, whose data starts at 15. Still pictures start
// at 13, so their cases cut the header there; otherwise the two count bytes would be taken for
// palette or pixels.
Header native(uint8_t version, int16_t depth, uint16_t frames = 0)
{
    return Header()
        .text(0, "ORMIX")
        .byte(5, version)
        .byte(6, 1)
        .le(7, 320)
        .le(9, 200)
        .le(11, uint16_t(depth))
        .le(13, frames);
}

// The name's length stands at 1 and its letters from 2, so a name may have up to 63 letters before
// it runs into the type at 65. A cut to 68 bytes leaves three letters of "PNTG".
Header macPaint(std::string_view name)
{
    return Header().byte(1, uint8_t(name.size())).text(2, name).text(65, "PNTGMPNT").size(128);
}

// After the 4-byte size, each line is a 2-byte number and 3 bytes per pixel. At width 2000 a line
// takes 6002 bytes, so the second number lies at 6006, past the 4096 bytes that identify reads
// first.
Header pvray(uint16_t width, uint16_t height, int lines)
{
    Header header;
    header.le(0, width).le(2, height);
    // Each pass extends the header to the end of its line, so the last line is complete too.
    // Numbers count up from 0.
    for (int line = 0; line < lines; ++line)
        header.le(4 + size_t(line) * (2 + 3 * width), uint16_t(line))
            .size(4 + size_t(line + 1) * (2 + 3 * width));
    return header;
}

// Only the header length varies: 8 words are accepted and 17 refused. The height is the last word,
// so a cut to 15 bytes leaves half of it.
Header gem(uint16_t headerWords)
{
    return Header()
        .be(0, 1)
        .be(2, headerWords)
        .be(4, 1)
        .be(6, 2)
        .be(8, 0x55)
        .be(10, 0x55)
        .be(12, 399)
        .be(14, 204);
}

// One row: the bytes of a file and what a newly constructed Image must report after identifying
// it.
struct Case {
    const char* name;
    // A string with its own length, since headers contain zero bytes that would end a C string.
    std::string bytes;
    ImageType type;
    uint16_t width;
    uint16_t height;
    // Either a number of colours, such as 2, 16 or 256, or one of the Depth constants.
    ColorDepth depth;
    const char* shortName;
    std::string description;
    long position; ///< where the file is left; -1 when it does not matter
};

// Must stay above the table, which uses it while being built: objects at this level are
// initialised in the order they are defined. The prefix `MacPaint "` takes 10 of the 39 characters
// kept, so 29 letters remain and the closing quote is lost.
const std::string longName(40, 'n');

// Rows of unknown type expect a size and depth of 0 because identify leaves those fields as they
// were, and a new Image starts with zeros.
const std::vector<Case> cases = {
    {"empty file", "", UnknownType, 0, 0, 0, "Unkwn", "Unknown Image Format", -1},
    {"text", "hello, world\n", UnknownType, 0, 0, 0, "Unkwn", "Unknown Image Format", -1},

    // A Targa begins with 0 and passes through the MacPaint test first.
    {"targa", targa(640, 480).size(100).bytes(), TargaType, 640, 480, Depth24, "Targa",
     "Targa 24-bit Image", 18},
    {"targa header only", targa(2, 1).bytes(), TargaType, 2, 1, Depth24, "Targa",
     "Targa 24-bit Image", 18},
    {"targa cut in its header", targa(640, 480).cut(17).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
    {"targa with identification field", targa(640, 480).byte(0, 6).size(100).bytes(), UnknownType,
     0, 0, 0, "Unkwn", "Unknown Image Format", -1},
    {"targa run-length", targa(640, 480).byte(2, 10).size(100).bytes(), UnknownType, 0, 0, 0,
     "Unkwn", "Unknown Image Format", -1},

    {"macpaint", macPaint("Hello").bytes(), MacPaintType, 576, 720, 2, "MAC", "MacPaint \"Hello\"",
     -1},
    {"macpaint long name is cut", macPaint(longName).bytes(), MacPaintType, 576, 720, 2, "MAC",
     ("MacPaint \"" + longName).substr(0, 39), -1},
    {"macpaint type cut short", macPaint("Hello").cut(68).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
    {"bare macpaint", Header().byte(3, 2).size(600).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},

    {"pcx 8 bits", pcx(8, 1).bytes(), PcxType, 70, 63, 256, "PCX", "PC Paintbrush v5", -1},
    {"pcx 1 bit", pcx(1, 1).bytes(), PcxType, 70, 63, 2, "PCX", "PC Paintbrush v5", -1},
    {"pcx 1 bit 4 planes", pcx(1, 4).bytes(), PcxType, 70, 63, 16, "PCX", "PC Paintbrush v5", -1},
    {"pcx 8 bits 3 planes", pcx(8, 3).bytes(), PcxType, 70, 63, Depth24, "PCX", "PC Paintbrush v5",
     -1},
    {"pcx 8 bits 4 planes", pcx(8, 4).bytes(), PcxType, 70, 63, Depth24, "PCX", "PC Paintbrush v5",
     -1},
    {"pcx 24 bits", pcx(24, 1).bytes(), PcxType, 70, 63, Depth24, "PCX", "PC Paintbrush v5", -1},
    {"pcx 16 bits", pcx(16, 1).bytes(), PcxType, 70, 63, Depth15, "PCX", "PC Paintbrush v5", -1},
    {"pcx without plane count", pcx(4, 0).bytes(), PcxType, 70, 63, 16, "PCX", "PC Paintbrush v5",
     -1},
    // A file shorter than the 128-byte header is known by its first 12 bytes.
    {"pcx shorter than its header", pcx(8, 1).cut(12).bytes(), PcxType, 70, 63, 256, "PCX",
     "PC Paintbrush v5", -1},
    {"pcx cut in its window", pcx(8, 1).cut(11).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},

    {"bitmap", bitmap(127, 64, 8).bytes(), BitmapType, 127, 64, 256, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap top-down", bitmap(127, uint32_t(-64), 8).bytes(), BitmapType, 127, 64, 256, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap 24 bits", bitmap(127, 64, 24).bytes(), BitmapType, 127, 64, Depth24, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap 32 bits", bitmap(127, 64, 32).bytes(), BitmapType, 127, 64, Depth24, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap 16 bits", bitmap(127, 64, 16).bytes(), BitmapType, 127, 64, Depth15, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap low words", bitmap(0x12345, 0x10040, 1).bytes(), BitmapType, 0x2345, 0x40, 2, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"os/2 version 1 bitmap", os2Bitmap(435, 353, 4).bytes(), BitmapType, 435, 353, 16, "Bitmap",
     "MS Windows, O2/2 Bitmap", -1},
    {"bitmap cut in its header", bitmap(127, 64, 8).cut(29).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},

    {"gif87a", gif("GIF87a", 0x83).bytes(), GifType, 807, 606, 16, "GIF87a",
     "Graphic Interchange Format - GIF87a", -1},
    {"gif89a", gif("GIF89a", 0xF7).bytes(), GifType, 807, 606, 256, "GIF89a",
     "Graphic Interchange Format - GIF89a", -1},
    {"gif cut short", gif("GIF89a", 0xF7).cut(10).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},

    {"native 8-bit", native(2, Depth8).size(native::HeaderSize + native::PaletteSize + 10).bytes(),
     NativeType, 320, 200, Depth8, "Ormund", "Ormund Image Format v2.0", 781},
    {"native 15-bit", native(2, Depth15).cut(13).bytes(), NativeType, 320, 200, Depth15, "Ormund",
     "Ormund Image Format v2.0", 13},
    {"native version 99", native(99, Depth15).cut(13).bytes(), NativeType, 320, 200, Depth15,
     "Ormund", "Ormund Image Format v99.0", 13},
    {"native odd depth", native(2, 16).cut(13).bytes(), NativeType, 320, 200, 16, "Ormund",
     "Ormund Image Format v2.0", 13},
    {"animation version 100", native(100, Depth15, 12).size(20).bytes(), NativeAnimationType, 320,
     200, Depth15, "ORMAV", "Ormund Animation Format v1.0", 15},
    {"animation version 101", native(101, Depth15, 12).bytes(), NativeAnimationType, 320, 200,
     Depth15, "ORMAV", "Ormund Animation Format v2.0", 15},
    {"native cut in its header", native(2, Depth15).cut(12).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},

    {"vivid", Header().text(0, testing_support::vividHeader(320, 200)).size(30).bytes(), VividType,
     320, 200, Depth24, "Vivid", "Vivid Ray Tracer (Alias)", 10},
    {"pvray", pvray(2, 3, 2).bytes(), PVRayType, 2, 3, Depth24, "PVRay", "PVRay Ray Tracer", 4},
    {"pvray one line", pvray(2, 1, 1).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
    // The rule looks at the second line number, beyond the first few
    // kilobytes of a wide picture, up to the widest.
    {"wide pvray", pvray(2000, 3, 2).bytes(), PVRayType, 2000, 3, Depth24, "PVRay",
     "PVRay Ray Tracer", 4},
    {"wide pvray of one line", pvray(2000, 3, 1).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
    {"widest pvray", pvray(65535, 2, 2).bytes(), PVRayType, 65535, 2, Depth24, "PVRay",
     "PVRay Ray Tracer", 4},

    {"jpeg",
     Header()
         .byte(0, 0xFF)
         .byte(1, 0xD8)
         .byte(2, 0xFF)
         .byte(3, 0xE0)
         .be(4, 16)
         .text(6, "JFIF")
         .size(40)
         .bytes(),
     JpegType, 0, 0, Depth24, "JPEG+", "Joint Photographic Experts Group (JPEG)", -1},
    {"jpeg without jfif",
     Header()
         .byte(0, 0xFF)
         .byte(1, 0xD8)
         .byte(2, 0xFF)
         .byte(3, 0xE1)
         .be(4, 16)
         .text(6, "Exif")
         .size(40)
         .bytes(),
     UnknownType, 0, 0, 0, "Unkwn", "Unknown Image Format", -1},

    {"gem img", gem(8).size(40).bytes(), GemImgType, 399, 204, 2, "IMG", "Digital Research GEM/IMG",
     -1},
    {"gem extended header", gem(17).size(40).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
    {"gem cut before its height", gem(8).cut(15).bytes(), UnknownType, 0, 0, 0, "Unkwn",
     "Unknown Image Format", -1},
};

// Supplies the suite name; the directory and the context that the tests use come from the fixture.
class IdentifyTest : public testing_support::ImageFixture {};

TEST_F(IdentifyTest, HandMadeHeaders)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, whose extension names no format, so the bytes alone
        // must decide.
        dir.write("PICTURE.DAT", c.bytes);
        // A new Image for each case keeps the size and depth of one row from showing through in a
        // later row of unknown type.
        Image image(context);
        // The file was written under an upper-case name, so the open that follows succeeds only if
        // the lookup ignores case.
        ASSERT_EQ(image.setFileName("picture.dat"), 0);
        ASSERT_TRUE(image.open(OpenMode::Reading));
        EXPECT_EQ(image.identify(), c.type);
        EXPECT_EQ(image.type(), c.type);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.depth(), c.depth);
        EXPECT_EQ(image.shortName(), c.shortName);
        EXPECT_EQ(image.description(), c.description);
        // Identification may have read beyond this point, so the position shows that identify
        // moved the file to where the reader starts. For the 8-bit native row that is behind the
        // palette: 13 + 768 = 781.
        if (c.position >= 0) {
            EXPECT_EQ(image.file()->tell(), c.position);
        }
    }
}

// This guards the shortcut in identify, which sniffs a first part of the file and reads more only
// when a rule looked past its end.
TEST(Identify, BytesBeyondWhatTheRulesLookedAtChangeNoAnswer)
{
    // Every hand-made header followed by more bytes of either kind: where
    // the rules looked no further than a first part, the part alone gets
    // the answer that all of the bytes get.
    for (const Case& c : cases) {
        for (const char fill : {'\0', '\xFF'}) {
            SCOPED_TRACE(std::string(c.name) + (fill ? ", ones" : ", zeros"));
            std::string bytes = c.bytes;
            // The result has at least 5100 bytes, so every part taken below is shorter than the
            // whole, as `first` requires, and the longest headers still gain 100 bytes.
            bytes.resize(std::max<size_t>(bytes.size(), 5000) + 100, fill);
            const std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               bytes.size());
            // The reference is this result and not the row's type, because the added bytes can
            // complete a header that the row had cut short.
            const Sniffed whole = sniffAll(all);
            // 4096 is the amount identify looks at first; the last part lacks just one byte of the
            // whole.
            for (const size_t part : {size_t(16), size_t(200), size_t(4096), bytes.size() - 1}) {
                size_t reach = 0;
                const Sniffed first = sniffAll(all.first(part), nullptr, &reach);
                // A rule wanted bytes that this part lacks, so its answer may differ; identify
                // would look again with more. With the 2000-pixel wide picture this skips the part
                // of 4096 bytes, as the second line number is at 6006.
                if (reach > part)
                    continue;
                EXPECT_EQ(first.type, whole.type) << part;
                EXPECT_EQ(first.width, whole.width) << part;
                EXPECT_EQ(first.height, whole.height) << part;
                // Made into strings so that the texts are compared and not their addresses.
                EXPECT_EQ(std::string(first.description), std::string(whole.description)) << part;
            }
        }
    }
}

TEST_F(IdentifyTest, BuffersForTheLineReaders)
{
    struct Expect {
        const char* name;
        std::string bytes;
        // The line fields count pixels, not bytes; 0 means that the buffer must not exist at all.
        uint16_t line8, line15, line24, planes;
    };
    // At most one buffer is expected per picture, the one its line reader fills. The GIF has no
    // reader and the animation is not read by lines, so both expect none.
    const std::vector<Expect> expects = {
        {"targa", targa(640, 480).bytes(), 0, 0, 640, 0},
        {"native 8-bit", native(2, Depth8).size(800).bytes(), 320, 0, 0, 0},
        {"native 15-bit", native(2, Depth15).cut(13).bytes(), 0, 320, 0, 0},
        {"native 24-bit", native(2, Depth24).cut(13).bytes(), 0, 0, 320, 0},
        {"animation", native(100, Depth15).bytes(), 0, 0, 0, 0},
        {"pvray", pvray(2, 3, 2).bytes(), 0, 0, 2, 2},
        {"gif", gif("GIF89a", 0).bytes(), 0, 0, 0, 0},
        // Widths whose byte counts pass 16 bits get their whole buffers.
        {"wide targa", targa(65535, 1).bytes(), 0, 0, 65535, 0},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        dir.write("PICTURE.DAT", e.bytes);
        // identify allocates the buffer it needs and leaves the other two alone, so a reused Image
        // could still hold one from the row before.
        Image image(context);
        (void)image.setFileName("PICTURE.DAT");
        ASSERT_TRUE(image.open(OpenMode::Reading));
        (void)image.identify();
        EXPECT_EQ(image.line8().count, e.line8);
        EXPECT_EQ(image.line15().count, e.line15);
        EXPECT_EQ(image.line24().count, e.line24);
        // The count and the pointer must agree: pixels exist exactly where a width is expected.
        EXPECT_EQ(image.line8().pixels != nullptr, e.line8 != 0);
        EXPECT_EQ(image.line15().pixels != nullptr, e.line15 != 0);
        EXPECT_EQ(image.line24().pixels != nullptr, e.line24 != 0);
        // The last byte of 65535 pixels is at 196604. A byte count kept in 16 bits would have
        // wrapped from 196605 to 65533, far short of it.
        if (e.line24) {
            // The whole line can be written.
            image.line24().pixels[size_t(e.line24) * 3 - 1] = 0x33;
        }
    }
}

// The count is read from the word at 13, and 0x1234 has two different bytes, so a swapped order
// would show.
TEST_F(IdentifyTest, NativeAnimationFrameCount)
{
    dir.write("ANIM.ORX", native(100, Depth15, 0x1234).bytes());
    Image image(context);
    (void)image.setFileName("ANIM.ORX");
    ASSERT_TRUE(image.open(OpenMode::Reading));
    ASSERT_EQ(image.identify(), NativeAnimationType);
    EXPECT_EQ(image.frameCount(), 0x1234);
    // The builder puts this 1 in the byte at 6.
    EXPECT_EQ(image.compression(), 1);
}

// An 8-bit native file has its palette right behind the 13-byte header, and identify must load it
// even when the file ends inside it.
TEST_F(IdentifyTest, EightBitNativePaletteLoadsTheMatcher)
{
    std::string bytes = native(2, Depth8).cut(13).bytes();
    bytes += std::string("\x11\x22\x33", 3);
    // The palette ends after one entry; the others stay black.
    dir.write("SHORT.ORX", bytes);
    Image image(context);
    (void)image.setFileName("SHORT.ORX");
    ASSERT_TRUE(image.open(OpenMode::Reading));
    ASSERT_EQ(image.identify(), NativeType);
    // Stops the test here if no palette was loaded, since the next lines read through the pointer.
    ASSERT_NE(image.palette(), nullptr);
    EXPECT_EQ(image.palette()[0], 0x11);
    // Byte 5 is the blue of entry 1, which the file does not reach.
    EXPECT_EQ(image.palette()[5], 0);
    // The matcher takes all 256 entries, not just the one found in the file.
    EXPECT_EQ(image.matcher().colorCount(), 256);
    // Entry 0 differs from this colour by 51, 102 and 153, a black entry by 68, 136 and 204, so
    // entry 0 is nearer in each component.
    EXPECT_EQ(image.matcher().nearest24(0x44, 0x88, 0xCC), 0);
}

// setFileName accepts a missing file, open then fails, and identify must still answer, from an
// empty set of bytes, with the names of the unknown type.
TEST_F(IdentifyTest, WithoutAnOpenFileNothingIsRead)
{
    Image image(context);
    (void)image.setFileName("MISSING.TGA");
    EXPECT_FALSE(image.open(OpenMode::Reading));
    EXPECT_EQ(image.identify(), UnknownType);
    EXPECT_EQ(image.shortName(), "Unkwn");
}

} // namespace

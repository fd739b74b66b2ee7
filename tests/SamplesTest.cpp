// tests/SamplesTest.cpp
// The bundled sample pictures are present, hold the facts EXPECTED.tsv lists for
// them, and their pixel data is laid out the way the program's readers expect.
#include "image/NativeFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Row = std::map<std::string, std::string>;

const fs::path samplesDir = fs::path(QUARVIX_SOURCE_DIR) / "samples";

// A file that can't be opened gives an empty vector rather than an error here; the tests notice
// later, through a size check or an exception from `at()`.
Bytes readBytes(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), {});
}

/// The rows of EXPECTED.tsv, each keyed by the column names of its first line.
std::vector<Row> expectedRows()
{
    // If the table can't be read, the result is simply no rows. The loops over rows would then
    // pass with nothing checked, which is why the tests also demand minimum counts.
    std::ifstream stream(samplesDir / "EXPECTED.tsv");
    std::vector<std::vector<std::string>> table;
    for (std::string line; std::getline(stream, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        // An empty cell between two tabs is kept, but one after a final tab is not: `getline`
        // finds nothing left to extract and stops.
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        table.push_back(cells);
    }
    std::vector<Row> rows;
    // Row 0 holds the column names. With an empty table the loop body never runs, so `table[0]` is
    // not touched.
    for (size_t r = 1; r < table.size(); ++r) {
        Row row;
        // A row shorter than the heading lacks its last columns altogether, so `row.at()` on one
        // of them throws instead of returning an empty string.
        for (size_t c = 0; c < table[0].size() && c < table[r].size(); ++c)
            row[table[0][c]] = table[r][c];
        rows.push_back(row);
    }
    return rows;
}

// Little-endian 16-bit word: bytes 40 01 (hex) give 0x40 | 0x01 << 8 = 0x140, or 320. `at()`
// throws when the file is too short.
unsigned le(const Bytes& b, size_t at)
{
    return b.at(at) | b.at(at + 1) << 8;
}
// The big-endian counterpart of `le`: here 320 is stored as 01 40.
unsigned be(const Bytes& b, size_t at)
{
    return b.at(at) << 8 | b.at(at + 1);
}
int depthOfBits(unsigned bits)
{
    // Depth is a number of colours, 8 bits giving 256, except that 24 bits is written as -2, the
    // value the table uses for true colour.
    return bits == 24 ? -2 : 1 << bits;
}

struct Facts {
    unsigned width = 0;
    unsigned height = 0;
    int depth = 0;
};

// Width, height and colour depth as the listing reads them, by the row's type:
// bitmaps at the offsets of their header kind, PCX colours from bits times planes.
Facts headerFacts(int type, const Bytes& b)
{
    switch (type) {
    case 1:
        return {le(b, 12), le(b, 14), -2};
    case 2:
        // The low three bits of the GIF flag byte hold the bits per pixel less one: 7 means 8
        // bits, so 1 << 8 = 256 colours.
        return {le(b, 6), le(b, 8), 1 << ((b.at(10) & 7) + 1)};
    case 3:
        return {be(b, 0), be(b, 2), -2};
    case 4:
    case 11:
        // The stored depth is already in the table's form. The cast restores the sign, so 0xFFFE
        // reads as -2 and not 65534.
        return {le(b, 7), le(b, 9), int16_t(le(b, 11))};
    case 5:
        return {le(b, 0), le(b, 2), -2};
    case 6:
        // The word at 14 is the size of the info header. The 12-byte kind has 16-bit dimensions,
        // which puts the height at 20 and the bit count at 24; the longer kinds have 32-bit
        // dimensions, of which only the low words are read.
        if (le(b, 14) == 12)
            return {le(b, 18), le(b, 20), depthOfBits(le(b, 24))};
        return {le(b, 18), le(b, 22), depthOfBits(le(b, 28))};
    case 7:
        // No dimensions are taken from a JPEG header; its row must list 0 for both.
        return {0, 0, -2};
    case 8:
        // PCX stores the corners of an inclusive window, hence the + 1: 0 to 319 is 320 pixels
        // wide. Bits per plane times planes gives the depth, so 8 x 3 = 24 becomes -2 and 1 x 4
        // becomes 16 colours.
        return {le(b, 8) - le(b, 4) + 1, le(b, 10) - le(b, 6) + 1, depthOfBits(b.at(3) * b.at(65))};
    case 9:
        // MacPaint pictures have one fixed size and two colours, so nothing is read from the file.
        return {576, 720, 2};
    case 10:
        return {be(b, 12), be(b, 14), 2};
    }
    return {};
}

// The signature each type is recognised by, and where it sits.
bool hasSignature(int type, const Bytes& b)
{
    // The length is tested first, so a short file fails to match instead of being read past its
    // end.
    auto at = [&](size_t offset, const std::string& text) {
        return b.size() >= offset + text.size() &&
               std::equal(text.begin(), text.end(), b.begin() + long(offset));
    };
    switch (type) {
    case 1:
        // The explicit length is needed because the text starts with a zero byte: built without
        // it, the string would be empty and match every file.
        return at(0, std::string("\0\0\2\0\0", 5));
    case 2:
        return at(0, "GIF");
    case 3:
        return be(b, 8) == 24;
    case 4:
        // Pictures and animations share the same five letters; byte 5 tells them apart, with 100
        // and up meaning an animation.
        return at(0, "ORMIX") && b.at(5) < 100;
    case 11:
        return at(0, "ORMIX") && b.at(5) >= 100;
    case 5:
        // There is no magic text here, so the numbers of the first two lines are tested. A line
        // takes 2 + 3 * width bytes after a 4-byte header, which puts the second number at 6 + 3 *
        // width. The size test comes before that read.
        return le(b, 4) == 0 && b.size() >= 8 + 3 * size_t(le(b, 0)) &&
               le(b, 6 + 3 * le(b, 0)) == 1;
    case 6:
        return at(0, "BM");
    case 7:
        return at(6, "JFIF");
    case 8:
        return b.at(0) == 10;
    case 9:
        return b.at(0) == 0 && at(65, "PNTG");
    case 10:
        return be(b, 0) == 1 && be(b, 2) == 8 && be(b, 4) == 1;
    }
    return false;
}

// The description identification forms from the header, by the row's type.
std::string headerDescription(int type, const Bytes& b)
{
    switch (type) {
    case 2:
        return "Graphic Interchange Format - " + std::string(b.begin(), b.begin() + 6);
    case 4:
        return "Ormund Image Format v" + std::to_string(b.at(5)) + ".0";
    case 8:
        return "PC Paintbrush v" + std::to_string(b.at(1));
    case 9:
        // The name is a counted string: its length is in byte 1 and its characters start at byte
        // 2.
        return "MacPaint \"" + std::string(b.begin() + 2, b.begin() + 2 + b.at(1)) + "\"";
    case 11:
        // Animation versions count up from 100, so a byte of 100 is shown as v1.0.
        return "Ormund Animation Format v" + std::to_string(b.at(5) - 99) + ".0";
    }
    static const std::map<int, std::string> fixed = {{1, "Targa 24-bit Image"},
                                                     {3, "Vivid Ray Tracer (Alias)"},
                                                     {5, "PVRay Ray Tracer"},
                                                     {6, "MS Windows, O2/2 Bitmap"},
                                                     {7, "Joint Photographic Experts Group (JPEG)"},
                                                     {10, "Digital Research GEM/IMG"}};
    return fixed.count(type) ? fixed.at(type) : "";
}

// The type whose signature matches first, in the order identification tries them.
int firstMatchingType(const Bytes& b)
{
    // Order matters because some signatures are weak: type 8 accepts whatever starts with a byte
    // of 10. A type is reached only when those before it have failed.
    for (int type : {9, 8, 6, 2, 11, 4, 1, 3, 5, 7, 10}) {
        if (hasSignature(type, b))
            return type;
    }
    return 0;
}

/// A picture as rows of 24-bit pixels 0xRRGGBB, top line first, or an error.
struct Picture {
    unsigned width = 0;
    std::vector<std::vector<uint32_t>> rows;
    std::string error;
};

uint32_t rgb(unsigned red, unsigned green, unsigned blue)
{
    return red << 16 | green << 8 | blue;
}

uint32_t widen15(unsigned v)
{
    // Repeating the top bits at the bottom spreads 5 bits over the full 8-bit range: 31 becomes
    // 255 and 16 becomes 132, while 0 stays 0.
    auto w = [](unsigned c) { return c << 3 | c >> 2; };
    return rgb(w(v >> 10 & 31), w(v >> 5 & 31), w(v & 31));
}

Picture decodeTarga(const Bytes& b)
{
    Picture p{le(b, 12), {}, {}};
    const unsigned height = le(b, 14), bytesPerPixel = b.at(16) / 8u;
    const bool topFirst = b.at(17) & 0x20;
    // The length must match exactly, with no room for an ID field, palette or trailer: 70x46 at 24
    // bits needs 18 + 9660 = 9678 bytes. A mismatch also stops the loop below before its unchecked
    // reads.
    if (b.size() != 18 + size_t(p.width) * height * bytesPerPixel)
        p.error = "file length is not the header's picture";
    for (unsigned y = 0; y < height && p.error.empty(); ++y) {
        const size_t line = topFirst ? y : height - 1 - y;
        std::vector<uint32_t> row;
        for (unsigned x = 0; x < p.width; ++x) {
            const size_t at = 18 + (line * p.width + x) * bytesPerPixel;
            row.push_back(bytesPerPixel == 2 ? widen15(le(b, at))
                                             : rgb(b[at + 2], b[at + 1], b[at]));
        }
        p.rows.push_back(row);
    }
    return p;
}

// Vivid runs must fill each line exactly: the reader cuts a run that crosses one.
Picture decodeVivid(const Bytes& b)
{
    Picture p{be(b, 0), {}, {}};
    std::vector<uint32_t> row;
    for (size_t at = 10; at < b.size(); at += 4) {
        // Each record is a count followed by blue, green and red. The bounds test must come first,
        // since the others read the record.
        if (at + 4 > b.size() || b[at] == 0 || row.size() + b[at] > p.width)
            return {0, {}, "bad run record at " + std::to_string(at)};
        row.insert(row.end(), b[at], rgb(b[at + 3], b[at + 2], b[at + 1]));
        // The exchange hands over the finished line and leaves `row` empty for the next.
        if (row.size() == p.width)
            p.rows.push_back(std::exchange(row, {}));
    }
    if (!row.empty() || p.rows.size() != be(b, 2))
        p.error = "lines do not add up to the height";
    return p;
}

Picture decodePvray(const Bytes& b)
{
    Picture p{le(b, 0), {}, {}};
    const unsigned height = le(b, 2);
    // This exact size check is what makes the plain indexing below stay within the file.
    if (b.size() != 4 + size_t(height) * (2 + 3 * p.width))
        return {0, {}, "file length is not the header's picture"};
    for (unsigned y = 0; y < height; ++y) {
        const size_t at = 4 + y * (2 + 3 * size_t(p.width));
        if (le(b, at) != y)
            return {0, {}, "line number out of order"};
        // Within a line the colours lie in planes: all reds, then all greens, then all blues, each
        // `width` bytes long.
        std::vector<uint32_t> row;
        for (unsigned x = 0; x < p.width; ++x)
            row.push_back(rgb(b[at + 2 + x], b[at + 2 + p.width + x], b[at + 2 + 2 * p.width + x]));
        p.rows.push_back(row);
    }
    return p;
}

// ORX image lines, 8-bit through the palette block, 15-bit widened. RLE lines
// must follow the writer's rule, so that a conversion can be compared byte for byte.
Picture decodeNative(const Bytes& b)
{
    native::Header h;
    if (!native::decodeHeader(b, h))
        return {0, {}, "no header"};
    Picture p{h.width, {}, {}};
    const bool eight = h.depth == 256;
    size_t at = eight ? native::HeaderSize + native::PaletteSize : native::HeaderSize;
    const size_t valueSize = eight ? 1 : 2;
    auto colour = [&](size_t where) {
        if (!eight)
            return widen15(le(b, where));
        // A palette entry is stored green, red, blue, and its levels are scaled by four, so 63
        // becomes 252.
        const size_t entry = native::HeaderSize + 3 * size_t(b[where]);
        return rgb(b[entry + 1] * 4u, b[entry] * 4u, b[entry + 2] * 4u);
    };
    auto value = [&](size_t where) { return eight ? b[where] : le(b, where); };
    for (unsigned y = 0; y < h.height; ++y) {
        std::vector<uint32_t> row;
        // -1 equals no pixel value, so the first run of a line is free to repeat the colour that
        // ended the line above.
        long lastValue = -1, lastCount = 0;
        while (row.size() < h.width) {
            const size_t record = h.compression == native::RunLength ? 1 + valueSize : valueSize;
            if (at + record > b.size())
                return {0, {}, "file ends inside line " + std::to_string(y)};
            // In an RLE file this steps over the count, leaving `at` on the value for the checks
            // and the copy below.
            const unsigned count = h.compression == native::RunLength ? b[at++] : 1;
            if (!eight && (le(b, at) & 0x8000))
                return {0, {}, "bit 15 set in line " + std::to_string(y)};
            // Two neighbouring runs may share a value only if the first has the longest length;
            // otherwise the writer would have merged them. Uncompressed lines never set
            // `lastValue`, so that part doesn't apply to them.
            if (count == 0 || row.size() + count > h.width ||
                (lastValue == long(value(at)) && lastCount != native::LongestRun))
                return {0, {}, "run breaks the writer's rule in line " + std::to_string(y)};
            if (h.compression == native::RunLength)
                lastValue = value(at), lastCount = count;
            row.insert(row.end(), count, colour(at));
            at += valueSize;
        }
        p.rows.push_back(row);
    }
    if (at != b.size())
        p.error = "bytes after the last line";
    return p;
}

Picture decode(int type, const Bytes& b)
{
    switch (type) {
    case 1:
        return decodeTarga(b);
    case 3:
        return decodeVivid(b);
    case 4:
        return decodeNative(b);
    case 5:
        return decodePvray(b);
    }
    // A row marked displayable whose type has no reader here fails through this error text.
    return {0, {}, "no reader"};
}

} // namespace

TEST(Samples, EveryFileIsListedAndAllStaySmall)
{
    std::set<std::string> listed;
    for (const Row& row : expectedRows())
        listed.insert(row.at("file"));
    EXPECT_GE(listed.size(), 11u);

    uintmax_t total = 0;
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(samplesDir)) {
        const std::string name = entry.path().filename().string();
        total += entry.file_size();
        if (name != "EXPECTED.tsv" && name != "make-samples")
            present.insert(name);
    }
    // Comparing the sets works both ways: it catches a listed file that is absent and a present
    // file that is not listed. The table and the script are left out of the names but still count
    // towards the size.
    EXPECT_EQ(present, listed);
    EXPECT_LT(total, 2u * 1024 * 1024);
}

TEST(Samples, HeadersHoldTheListedFacts)
{
    std::set<int> types;
    for (const Row& row : expectedRows()) {
        SCOPED_TRACE(row.at("file"));
        const Bytes bytes = readBytes(samplesDir / row.at("file"));
        // This covers the fixed header offsets read below, the highest being in the signature at
        // 65 to 68.
        ASSERT_GE(bytes.size(), 128u);
        const int type = std::stoi(row.at("type"));
        types.insert(type);
        EXPECT_EQ(firstMatchingType(bytes), type);
        if (type == 2) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), row.at("short"));
        }
        EXPECT_EQ(headerDescription(type, bytes), row.at("description"));
        const Facts facts = headerFacts(type, bytes);
        // Numbers are compared as text, so the table must write them plainly, without padding or
        // leading zeros.
        EXPECT_EQ(std::to_string(facts.width), row.at("width"));
        EXPECT_EQ(std::to_string(facts.height), row.at("height"));
        EXPECT_EQ(std::to_string(facts.depth), row.at("depth"));
        if (type == 4 || type == 11) {
            EXPECT_EQ(std::to_string(bytes[6]), row.at("compression"));
        }
        if (type == 11) {
            EXPECT_EQ(std::to_string(le(bytes, 13)), row.at("frames"));
        }
    }
    EXPECT_EQ(types.size(), 11u) << "one sample of every listed format";
}

TEST(Samples, PixelDataFillsEveryLine)
{
    for (const Row& row : expectedRows()) {
        const int type = std::stoi(row.at("type"));
        // Animations hold frames rather than lines and have a test of their own below.
        if (row.at("displayable") != "yes" || type == 11)
            continue;
        SCOPED_TRACE(row.at("file"));
        const Picture picture = decode(type, readBytes(samplesDir / row.at("file")));
        EXPECT_EQ(picture.error, "");
        EXPECT_EQ(std::to_string(picture.rows.size()), row.at("height"));
    }
}

// Each ORX made from another sample holds that sample's pixels reduced to 15 bits.
TEST(Samples, ConvertedFilesHoldTheirSourcePixels)
{
    // Types are collected in a first pass because a converted file may be listed before its
    // source.
    std::map<std::string, int> typeOf;
    for (const Row& row : expectedRows())
        typeOf[row.at("file")] = std::stoi(row.at("type"));
    int compared = 0;
    for (const Row& row : expectedRows()) {
        if (row.at("conversion") == "-")
            continue;
        SCOPED_TRACE(row.at("file"));
        // The cell starts with the source's name, followed by the switches: "ROSE.TGA /COMP:RLE"
        // gives "ROSE.TGA". Without a space the whole cell is the name.
        const std::string source = row.at("conversion").substr(0, row.at("conversion").find(' '));
        Picture from = decode(typeOf.at(source), readBytes(samplesDir / source));
        const Picture to = decodeNative(readBytes(samplesDir / row.at("file")));
        ASSERT_EQ(to.error, "");
        // The source is cut to five bits a channel and widened again, just as `decodeNative`
        // widens its pixels, so that both sides compare exactly: a level of 200 becomes 25 and
        // then 206.
        for (auto& line : from.rows) {
            for (uint32_t& pixel : line)
                pixel =
                    widen15((pixel >> 19 & 31) << 10 | (pixel >> 11 & 31) << 5 | (pixel >> 3 & 31));
        }
        ASSERT_EQ(to.rows.size(), from.rows.size());
        for (size_t y = 0; y < to.rows.size(); ++y)
            ASSERT_TRUE(to.rows[y] == from.rows[y]) << "line " << y << " differs";
        EXPECT_EQ(row.at("conversion").find("/COMP:RLE") != std::string::npos,
                  readBytes(samplesDir / row.at("file")).at(6) == native::RunLength);
        ++compared;
    }
    // Guards against a table without conversions, where the loop would pass having compared
    // nothing.
    EXPECT_GE(compared, 3);
}

// The animation's first frame draws every pixel; later frames only skip and draw
// inside the picture area; every frame ends with its end code.
TEST(Samples, AnimationFramesStayInTheirArea)
{
    for (const Row& row : expectedRows()) {
        if (row.at("type") != "11")
            continue;
        SCOPED_TRACE(row.at("file"));
        const Bytes b = readBytes(samplesDir / row.at("file"));
        native::Header h;
        ASSERT_TRUE(native::decodeHeader(b, h));
        const size_t area = size_t(h.width) * h.height;
        // `pen` is a pixel index into the whole picture, running on from one line to the next.
        size_t pen = 0, drawnInFirst = 0;
        unsigned frames = 0;
        size_t at = native::AnimationHeaderSize;
        while (at < b.size()) {
            const uint8_t code = b[at++];
            ASSERT_LE(code, native::EndOfFrame) << "at " << at - 1;
            // The end code has no operand, so it must be handled before the two-byte check; the
            // next frame starts again at the first pixel.
            if (code == native::EndOfFrame) {
                ++frames;
                pen = 0;
                continue;
            }
            ASSERT_LE(at + 2, b.size());
            if (code == native::DrawPixel) {
                ASSERT_LT(pen, area);
                EXPECT_EQ(le(b, at) & 0x8000, 0u);
                // Adds one only while no frame has ended yet.
                drawnInFirst += frames == 0;
                ++pen;
            } else {
                // A skip moves the pen without a check of its own; the bound is tested when the
                // next pixel is drawn.
                pen += le(b, at);
            }
            at += 2;
        }
        EXPECT_EQ(b.back(), native::EndOfFrame);
        // The pen only moves forward within a frame and each draw lies below `area`, so this count
        // can be reached only if the first frame skips no pixel.
        EXPECT_EQ(drawnInFirst, area);
        EXPECT_EQ(frames, h.frameCount);
        EXPECT_GE(frames, 3u);
    }
}

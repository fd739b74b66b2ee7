// image/ByteReaderTest.cpp
// The checked reader: fields at offsets that fail at the end, overflow-checked
// sizes, and the file side reading in large blocks and moving the handle only
// when the next bytes are not where it stands.
#include "image/ByteReader.h"

#include "pc/Pc.h"
#include "tests/support/HeaderBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::asBytes;

TEST(ByteReader, FieldsInsideTheBytesOnly)
{
    const std::string bytes = "\x01\x02\x03\x04\x05";
    const ByteReader reader(asBytes(bytes));
    uint8_t byte = 0xEE;
    uint16_t word = 0xEEEE;
    uint32_t dword = 0xEEEEEEEE;
    EXPECT_TRUE(reader.byte(4, byte));
    EXPECT_EQ(byte, 5);
    EXPECT_TRUE(reader.le16(3, word));
    EXPECT_EQ(word, 0x0504);
    EXPECT_TRUE(reader.be16(3, word));
    EXPECT_EQ(word, 0x0405);
    EXPECT_TRUE(reader.le32(1, dword));
    EXPECT_EQ(dword, 0x05040302u);
    // A read that does not fit fails and leaves its output as it was.
    EXPECT_FALSE(reader.le16(4, word));
    EXPECT_FALSE(reader.le32(2, dword));
    EXPECT_FALSE(reader.byte(SIZE_MAX, byte));
    EXPECT_EQ(word, 0x0405);
    EXPECT_EQ(dword, 0x05040302u);
    EXPECT_FALSE(reader.has(SIZE_MAX, 2));
    EXPECT_TRUE(reader.span(6, 1).empty());
    EXPECT_TRUE(reader.matches(1, "\x02\x03"));
    EXPECT_FALSE(reader.matches(4, "\x05\x06"));
}

TEST(ByteReader, ReachIsTheFurthestByteAskedAbout)
{
    const std::string bytes(8, '\x01');
    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    const struct {
        const char* name;
        std::function<void(const ByteReader&)> ask;
        size_t reach;
    } cases[] = {
        {"nothing", [](const ByteReader&) {}, 0},
        {"a word", [&](const ByteReader& r) { (void)r.le16(2, word); }, 4},
        {"bytes in turn, the furthest first",
         [&](const ByteReader& r) { (void)r.byte(6, byte), (void)r.byte(1, byte); }, 7},
        {"past the end", [&](const ByteReader& r) { (void)r.le32(6, dword); }, 10},
        {"a text", [](const ByteReader& r) { (void)r.matches(3, "ab"); }, 5},
        {"the size", [](const ByteReader& r) { (void)r.size(); }, SIZE_MAX},
        {"beyond every offset", [](const ByteReader& r) { (void)r.has(SIZE_MAX, 2); }, SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteReader reader(asBytes(bytes));
        c.ask(reader);
        EXPECT_EQ(reader.reach(), c.reach);
    }
}

TEST(ByteReader, SizesThatDoNotFitAreRefused)
{
    size_t out = 7;
    EXPECT_TRUE(checkedProduct(65535, 4, out));
    EXPECT_EQ(out, 262140u);
    EXPECT_FALSE(checkedProduct(SIZE_MAX / 2 + 1, 2, out));
    EXPECT_TRUE(checkedSum(SIZE_MAX - 1, 1, out));
    EXPECT_FALSE(checkedSum(SIZE_MAX, 1, out));
    EXPECT_EQ(out, SIZE_MAX);
}

/// A file in memory that counts the reads and seeks it is asked for.
class CountingFile final : public pc::DosFile {
public:
    explicit CountingFile(std::string content) : bytes(std::move(content)) {}

    size_t read(void* into, size_t count) override
    {
        ++reads;
        const size_t take = std::min(count, bytes.size() - std::min(bytes.size(), position));
        std::memcpy(into, bytes.data() + position, take);
        position += take;
        atEnd_ = atEnd_ || take < count;
        return take;
    }
    bool write(const void*, size_t) override { return false; }
    bool seek(int64_t to) override
    {
        ++seeks;
        position = size_t(to);
        atEnd_ = false;
        return to >= 0;
    }
    int64_t tell() const override { return int64_t(position); }
    int64_t size() override { return int64_t(bytes.size()); }
    bool atEnd() const override { return atEnd_; }
    bool failed() const override { return false; }
    bool flush() override { return true; }
    bool close() override { return true; }

    std::string bytes;
    size_t position = 0;
    int reads = 0;
    int seeks = 0;

private:
    bool atEnd_ = false;
};

constexpr size_t Block = 64 << 10;

/// A block for a reader; it lives to the end of the test program.
std::span<uint8_t> block()
{
    static std::vector<std::vector<uint8_t>> blocks;
    return blocks.emplace_back(Block);
}

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST(FileReader, SequentialReadsInLargeStepsWithoutSeeking)
{
    CountingFile file(pattern(1 << 20));
    FileReader reader(&file, block());
    reader.startAt(0);
    std::string read;
    uint8_t record[100];
    while (size_t got = reader.read(record, sizeof record))
        read.append(reinterpret_cast<const char*>(record), got);
    EXPECT_EQ(read, file.bytes);
    EXPECT_TRUE(reader.ended());
    // One read per block (and one finding the end), no seek at all.
    EXPECT_EQ(file.seeks, 0);
    EXPECT_EQ(file.reads, (1 << 20) / int(Block) + 1);
}

TEST(FileReader, LinesReadBackwardsLoadABlockForManyLines)
{
    const size_t line = 3000;
    const size_t lines = 350;
    CountingFile file(pattern(18 + line * lines));
    FileReader reader(&file, block());
    std::vector<uint8_t> out(line);
    for (size_t i = lines; i-- > 0;) {
        ASSERT_EQ(reader.readAt(18 + i * line, out.data(), line), line);
        ASSERT_EQ(std::memcmp(out.data(), file.bytes.data() + 18 + i * line, line), 0) << i;
    }
    // A block is loaded for many lines: about one read per block of the file.
    EXPECT_LE(file.reads, int(line * lines / Block) + 3);
    EXPECT_LE(file.seeks, file.reads);
    EXPECT_FALSE(reader.ended()); // reads at offsets leave the position alone
}

TEST(FileReader, ReadsAtTheEndGetWhatIsThere)
{
    CountingFile file(pattern(100));
    FileReader reader(&file, block());
    EXPECT_EQ(reader.head(1000).size(), 100u);
    uint8_t out[10] = {};
    EXPECT_EQ(reader.readAt(95, out, 10), 5u);
    EXPECT_EQ(out[4], uint8_t(file.bytes[99]));
    EXPECT_EQ(reader.readAt(100, out, 10), 0u);
    EXPECT_EQ(reader.readAt(UINT64_MAX - 3, out, 10), 0u);
    reader.startAt(96);
    EXPECT_EQ(reader.read(out, 4), 4u);
    EXPECT_FALSE(reader.ended()); // exactly to the end is not past it
    EXPECT_EQ(reader.read(out, 1), 0u);
    EXPECT_TRUE(reader.ended());

    FileReader none;
    EXPECT_TRUE(none.head(10).empty());
    EXPECT_EQ(none.readAt(0, out, 1), 0u);
}

TEST(FileReader, ViewsLieInTheBlockWholeOrNotAtAll)
{
    const size_t line = 3000;
    CountingFile file(pattern(18 + line * 100 + 50)); // ends in a cut line
    FileReader reader(&file, block());
    // Every whole line is there to view, in order and backwards, loading a
    // block only where a line crosses out of the one held.
    for (size_t i : {size_t(0), size_t(21), size_t(22), size_t(99), size_t(3), size_t(40)}) {
        const std::span<const uint8_t> view = reader.viewAt(18 + i * line, line);
        ASSERT_EQ(view.size(), line) << i;
        EXPECT_EQ(std::memcmp(view.data(), file.bytes.data() + 18 + i * line, line), 0) << i;
    }
    EXPECT_LE(file.reads, 5);
    // The cut line, a line past the end, more than a block and past the
    // largest offset: nothing to view.
    EXPECT_TRUE(reader.viewAt(18 + 100 * line, line).empty());
    EXPECT_TRUE(reader.viewAt(18 + 101 * line, line).empty());
    EXPECT_TRUE(reader.viewAt(0, Block + 1).empty());
    EXPECT_TRUE(reader.viewAt(UINT64_MAX - 3, 10).empty());
    EXPECT_TRUE(FileReader().viewAt(0, 1).empty());
    // The bytes that are there stay readable after the refused views.
    uint8_t out[60] = {};
    EXPECT_EQ(reader.readAt(18 + 100 * line, out, sizeof out), 50u);
    EXPECT_EQ(std::memcmp(out, file.bytes.data() + 18 + 100 * line, 50), 0);
}

} // namespace

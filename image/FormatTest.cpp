// image/FormatTest.cpp
// The identification table: where two rules would both match, the earlier
// decides; only the displayable formats come with a line reader.
#include "image/Format.h"

#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"

namespace {

using testing_support::Header;

// Most cases build bytes that satisfy two rules at once, so moving a table entry past its rival
// changes the type found.
TEST(Formats, TheEarlierRuleDecides)
{
    const std::string targa = testing_support::targaHeader(4, 3, 24, 0);
    struct Case {
        const char* name;
        std::string bytes;
        ImageType type;
        bool reader;
    };
    // In the jpeg and gem case, "JFIF" at offset 6 fills only words the GEM sniff does not read,
    // while version 1, length 8, one plane and a height at 14 meet its rule. Only the table order
    // makes it a JPEG.
    const std::vector<Case> cases = {
        {"macpaint before targa", Header().text(0, targa).text(65, "PNTG").bytes(), MacPaintType,
         false},
        {"targa before vivid", Header().text(0, targa).be(8, 24).bytes(), TargaType, true},
        {"orx before vivid",
         Header().text(0, testing_support::orxHeader(2, 0, 1, 1, Depth15)).be(8, 24).bytes(),
         NativeType, true},
        {"vivid before pvray", Header().le(0, 2).le(4, 0).be(8, 24).le(12, 1).bytes(), VividType,
         true},
        {"pvray before jpeg", Header().le(0, 2).le(2, 1).text(6, "JFIF").le(12, 1).bytes(),
         PVRayType, true},
        {"jpeg before gem", Header().be(0, 1).be(2, 8).be(4, 1).text(6, "JFIF").be(14, 1).bytes(),
         JpegType, false},
        {"animation", testing_support::orxHeader(100, 0, 1, 1, Depth15), NativeAnimationType,
         false},
        {"nothing", "hello, world\n", UnknownType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Format* format = nullptr;
        const Sniffed facts = sniffAll(testing_support::asBytes(c.bytes), &format);
        EXPECT_EQ(facts.type, c.type);
        // Unknown bytes leave the entry null, so it is tested before its reader is looked at.
        EXPECT_EQ(format && format->makeReader, c.reader);
    }
    // Adding or removing a table entry fails here until this count changes with it.
    EXPECT_EQ(formats().size(), 11u);
}

TEST(Formats, UnknownBytesAreNamedSo)
{
    // With no bytes every field read fails, so the search runs through the whole table to the
    // fallback names.
    const Sniffed facts = sniffAll({});
    EXPECT_EQ(facts.type, UnknownType);
    EXPECT_STREQ(facts.shortName, "Unkwn");
    EXPECT_STREQ(facts.description, "Unknown Image Format");
}

TEST(Formats, ColourCodesOfBitCounts)
{
    // The values sit on both sides of each limit: 14 bits is the last power of two (1 << 14 =
    // 16384), 15 and 16 share a code, and 17 is already true colour. The 2040 shows that large
    // counts are caught before the shift, which would be undefined for them.
    const std::vector<std::pair<unsigned, ColorDepth>> cases = {
        {0, 1},        {1, 2},        {4, 16},       {8, 256},      {14, 16384},     {15, Depth15},
        {16, Depth15}, {17, Depth24}, {24, Depth24}, {32, Depth24}, {2040, Depth24},
    };
    for (const auto& [bits, depth] : cases)
        EXPECT_EQ(colourCodeOfBits(bits), depth) << bits;
}

} // namespace

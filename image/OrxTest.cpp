// image/OrxTest.cpp
// The ORX picture sniff: the signature, a version below 100, and where the
// lines begin for each depth.
#include "image/Orx.h"

#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"

namespace {

using testing_support::orxHeader;

TEST(Orx, SniffPictures)
{
    // Versions 99 and 100 sit on either side of the border between pictures and animations. The
    // cut header has 12 bytes, one too few, and the last case changes only the five signature
    // bytes.
    testing_support::expectSniffs(
        orx::sniff, NativeType,
        {
            {"8-bit", orxHeader(2, 1, 320, 200, Depth8), true, 320, 200, Depth8, "Ormund",
             "Ormund Image Format v2.0"},
            {"version 0", orxHeader(0, 0, 1, 2, Depth15), true, 1, 2, Depth15, "Ormund",
             "Ormund Image Format v0.0"},
            {"version 99", orxHeader(99, 0, 1, 2, Depth15), true, 1, 2, Depth15, "Ormund",
             "Ormund Image Format v99.0"},
            {"version 100 is an animation", orxHeader(100, 0, 1, 2, Depth15), false},
            {"cut in its header", orxHeader(2, 0, 1, 2, Depth15).substr(0, 12), false},
            {"other signature", "ORMIY" + orxHeader(2, 0, 1, 2, Depth15).substr(5), false},
        });
}

TEST(Orx, SniffTellsWhereTheLinesStart)
{
    struct Case {
        ColorDepth depth;
        ColorDepth lineForm;
        uint64_t start;
        bool palette;
    };
    // With a palette the lines start at 13 + 768 = 781, otherwise right after the header. Depth 16
    // is still recognised, but its line form stays 0.
    for (const Case c : {Case{Depth8, Depth8, 781, true}, Case{Depth15, Depth15, 13, false},
                         Case{Depth24, Depth24, 13, false}, Case{16, 0, 13, false}}) {
        SCOPED_TRACE(c.depth);
        // Fresh for each case: `sniff` sets `lineForm` and `paletteFollows` only for the depths
        // that need them, so a shared object would carry over values from the case before.
        Sniffed facts;
        const std::string header = orxHeader(2, 1, 4, 4, c.depth);
        ASSERT_TRUE(orx::sniff(ByteReader(testing_support::asBytes(header)), facts));
        EXPECT_EQ(facts.lineForm, c.lineForm);
        EXPECT_EQ(facts.start, c.start);
        EXPECT_EQ(facts.paletteFollows, c.palette);
        EXPECT_TRUE(facts.hasCompression);
        EXPECT_EQ(facts.compression, 1);
    }
}

} // namespace

// image/OrxAnimationTest.cpp
// The ORX animation sniff: the signature, a version of 100 or more, and the
// frame count when the header holds it.
#include "image/OrxAnimation.h"

#include "tests/support/HeaderBytes.h"
#include "tests/support/ImageFiles.h"

namespace {

using testing_support::orxHeader;

TEST(OrxAnimation, Sniff)
{
    // The frame count follows the 13 header bytes, low byte first, so these two bytes read as
    // 0x1234.
    const std::string header = orxHeader(101, 1, 64, 48, Depth15) + std::string("\x34\x12", 2);
    // The described version is the header's less 99: 101 gives 2 and 255 gives 156. Version 99 is
    // the last that counts as a picture.
    testing_support::expectSniffs(
        orxAnimation::sniff, NativeAnimationType,
        {
            {"version 101", header, true, 64, 48, Depth15, "ORMAV", "Ormund Animation Format v2.0"},
            {"without frame count", header.substr(0, 13), true, 64, 48, Depth15, "ORMAV",
             "Ormund Animation Format v2.0"},
            {"version 255", orxHeader(255, 0, 1, 1, Depth15), true, 1, 1, Depth15, "ORMAV",
             "Ormund Animation Format v156.0"},
            {"a picture", orxHeader(99, 0, 1, 1, Depth15), false},
        });
    Sniffed facts;
    ASSERT_TRUE(orxAnimation::sniff(ByteReader(testing_support::asBytes(header)), facts));
    EXPECT_EQ(facts.frameCount, 0x1234);
    EXPECT_EQ(facts.start, 15u);
    // Fourteen bytes hold only half the count, so it becomes 0 while the file is still recognised.
    // Reusing `facts` shows that the earlier 0x1234 is overwritten.
    ASSERT_TRUE(
        orxAnimation::sniff(ByteReader(testing_support::asBytes(header.substr(0, 14))), facts));
    EXPECT_EQ(facts.frameCount, 0);
}

} // namespace

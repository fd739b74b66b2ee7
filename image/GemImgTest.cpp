// image/GemImgTest.cpp
// The GEM IMG sniff: version 1, an 8-word header and one plane.
#include "image/GemImg.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

// Builds a 16-byte big-endian header with width 399 at 12 and height 204 at 14, varying only the
// three words that decide acceptance, so each refused case differs from the accepted one in a
// single respect; the cut to 15 bytes halves the height.
Header gemHeader(uint16_t version, uint16_t words, uint16_t planes)
{
    return Header().be(0, version).be(2, words).be(4, planes).be(6, 2).be(12, 399).be(14, 204);
}

TEST(GemImg, Sniff)
{
    const char* name = "Digital Research GEM/IMG";
    testing_support::expectSniffs(
        gemImg::sniff, GemImgType,
        {
            {"header", gemHeader(1, 8, 1).bytes(), true, 399, 204, 2, "IMG", name},
            {"extended header", gemHeader(1, 17, 1).bytes(), false},
            {"version 2", gemHeader(2, 8, 1).bytes(), false},
            {"four planes", gemHeader(1, 8, 4).bytes(), false},
            {"cut in the height", gemHeader(1, 8, 1).cut(15).bytes(), false},
        });
}

} // namespace

// image/PvrayTest.cpp
// The PVRay sniff: the first two line records are lines 0 and 1.
#include "image/Pvray.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

/// Width and height, then line numbers 0 and `second` three planes apart.
std::string dump(uint16_t width, uint16_t height, uint16_t second)
{
    return Header().le(0, width).le(2, height).le(4, 0).le(6 + 3 * size_t(width), second).bytes();
}

TEST(Pvray, Sniff)
{
    testing_support::expectSniffs(
        pvray::sniff, PVRayType,
        {
            {"two records", dump(2, 3, 1), true, 2, 3, Depth24, "PVRay", "PVRay Ray Tracer"},
            {"width 0", dump(0, 5, 1), true, 0, 5, Depth24, "PVRay", "PVRay Ray Tracer"},
            // The second line number of the widest picture lies furthest in.
            {"widest", dump(65535, 1, 1), true, 65535, 1, Depth24, "PVRay", "PVRay Ray Tracer"},
            {"second record not line 1", dump(2, 3, 2), false},
            {"first record not line 0", Header().text(0, dump(2, 3, 1)).le(4, 1).bytes(), false},
            {"one record", dump(2, 3, 1).substr(0, 12), false},
            {"cut in the first record", dump(2, 3, 1).substr(0, 5), false},
        });
}

} // namespace

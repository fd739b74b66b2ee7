// image/JpegTest.cpp
// The JPEG sniff: a JFIF identifier at offset 6, nothing else.
#include "image/Jpeg.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

// Runs the sniffer over a table of byte strings, each with its expected verdict and, for a match,
// the expected facts. Width and height are 0 in the matches because the sniffer sets them without
// reading a size.
TEST(Jpeg, Sniff)
{
    const char* name = "Joint Photographic Experts Group (JPEG)";
    const Header jfif =
        Header().byte(0, 0xFF).byte(1, 0xD8).byte(2, 0xFF).byte(3, 0xE0).text(6, "JFIF");
    // The cut to 9 bytes keeps only "JFI" at offsets 6 to 8, so the identifier cannot match.
    testing_support::expectSniffs(jpeg::sniff, JpegType,
                                  {
                                      {"jfif", jfif.bytes(), true, 0, 0, Depth24, "JPEG+", name},
                                      {"any bytes before it", Header().text(6, "JFIF").bytes(),
                                       true, 0, 0, Depth24, "JPEG+", name},
                                      {"exif", Header().text(6, "Exif").bytes(), false},
                                      {"cut in the identifier", jfif.bytes().substr(0, 9), false},
                                  });
}

} // namespace

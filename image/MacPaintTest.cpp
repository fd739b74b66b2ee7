// image/MacPaintTest.cpp
// The MacPaint sniff: the MacBinary file type, and the name in the
// description, which ends at its length, a NUL, or the 640 bytes looked at.
#include "image/MacPaint.h"

#include "tests/support/HeaderBytes.h"

namespace {

using testing_support::Header;

Header macBinary(uint8_t length, std::string_view name)
{
    return Header().byte(1, length).text(2, name).text(65, "PNTGMPNT").size(128);
}

TEST(MacPaint, Sniff)
{
    const std::string longName(40, 'n');
    testing_support::expectSniffs(
        macPaint::sniff, MacPaintType,
        {
            {"name", macBinary(5, "Hello").bytes(), true, 576, 720, 2, "MAC", "MacPaint \"Hello\""},
            {"name ends at a NUL", macBinary(9, std::string("Hi\0there", 8)).bytes(), true, 576,
             720, 2, "MAC", "MacPaint \"Hi\""},
            {"name shorter than the field", macBinary(2, "Hello").bytes(), true, 576, 720, 2, "MAC",
             "MacPaint \"He\""},
            {"long name is cut", macBinary(40, longName).bytes(), true, 576, 720, 2, "MAC",
             ("MacPaint \"" + longName).substr(0, 39)},
            {"file type cut short", macBinary(5, "Hello").cut(68).bytes(), false},
            {"first byte not 0", macBinary(5, "Hello").byte(0, 1).bytes(), false},
            {"other file type", macBinary(5, "Hello").text(65, "PICT").bytes(), false},
        });
}

} // namespace

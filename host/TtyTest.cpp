// host/TtyTest.cpp
// The terminal's replies to queries.
#include "host/Tty.h"

#include <gtest/gtest.h>

namespace host::tty {
namespace {

// Runs reply strings through parseReply and hands each one that parses to sixelGeometryOf. A reply
// can be well formed and still carry no geometry, as with a cursor position, a refusal or another
// item, so the table states the two results separately.
TEST(Tty, RepliesAndTheSixelGeometryInThem)
{
    struct Case {
        const char* name;
        std::string reply;
        char final;
        bool parsed;
        ReplyValues values;
        bool geometry; ///< a sixel geometry of values[2] x values[3]
    } cases[] = {
        {"cursor", "\x1b[12;40R", 'R', true, {12, 40, 0, 0}, false},
        {"xterm's geometry", "\x1b[?2;0;1000;1000S", 'S', true, {2, 0, 1000, 1000}, true},
        {"a larger one", "\x1b[?2;0;3840;2160S", 'S', true, {2, 0, 3840, 2160}, true},
        {"refused", "\x1b[?2;3;0S", 'S', true, {2, 3, 0, 0}, false},
        {"colour registers", "\x1b[?1;0;256S", 'S', true, {1, 0, 256, 0}, false},
        {"another final", "\x1b[?2;0;1000;1000R", 'S', false, {}, false},
        {"five values", "\x1b[?2;0;1;2;3S", 'S', false, {}, false},
        {"not a digit", "\x1b[?2;0;1x00;1S", 'S', false, {}, false},
        {"no CSI", "[?2;0;10;10S", 'S', false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyValues values;
        // An assertion, since the checks below need the parse to have gone as expected.
        ASSERT_EQ(parseReply(c.reply, c.final, values), c.parsed);
        // The values of a refused reply are not compared: "five values" has already stored 2, 0, 1
        // and 2 when it fails.
        if (!c.parsed)
            continue;
        EXPECT_EQ(values, c.values);
        unsigned width = 0, height = 0;
        // "refused" fails on its status 3 and "colour registers" on its item 1.
        EXPECT_EQ(sixelGeometryOf(values, width, height), c.geometry);
        if (c.geometry) {
            EXPECT_EQ(width, c.values[2]);
            EXPECT_EQ(height, c.values[3]);
        }
    }
}

} // namespace
} // namespace host::tty

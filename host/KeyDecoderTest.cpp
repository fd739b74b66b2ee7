// host/KeyDecoderTest.cpp
// Terminal key sequences to DOS characters and scan codes.
#include "host/KeyDecoder.h"

#include <gtest/gtest.h>

namespace host {
namespace {

Key ch(uint8_t code)
{
    return {Key::Kind::Character, code};
}
// The counterpart of ch() for keys that reach the program as a 0 followed by this scan code.
Key ext(uint8_t code)
{
    return {Key::Kind::Extended, code};
}

// Uses a fresh decoder for each call, so no held bytes or owed replies carry over between cases.
// Taking with flush settles a trailing ESC at once instead of holding it.
std::vector<Key> decodeAll(std::string_view bytes)
{
    KeyDecoder decoder;
    decoder.feed(bytes);
    return decoder.take(true);
}

TEST(KeyDecoder, SequencesBecomeDosKeys)
{
    // Some byte strings are split into adjacent literals because a hex escape swallows every hex
    // digit after it: "\x1b" followed directly by "1" would be read as one longer escape. The
    // bytes are built from C strings, so a zero byte would cut a case short.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Key> keys;
    } cases[] = {
        {"letters", "aZ1", {ch('a'), ch('Z'), ch('1')}},
        {"Enter is CR", "\r", {ch(13)}},
        {"Backspace", "\x7f", {ch(8)}},
        {"lone Escape", "\x1b", {ch(27)}},
        {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {ext(0x48), ext(0x50), ext(0x4B), ext(0x4D)}},
        {"application arrows", "\x1bOA\x1bOD", {ext(0x48), ext(0x4B)}},
        {"Home End",
         "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH",
         {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F), ext(0x47)}},
        {"editing keys",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {ext(0x52), ext(0x53), ext(0x49), ext(0x51)}},
        {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
        {"F5-F12",
         "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {ext(0x3F), ext(0x40), ext(0x44), ext(0x85), ext(0x86)}},
        {"Linux console F1", "\x1b[[A\x1b[[E", {ext(0x3B), ext(0x3F)}},
        {"modified keys",
         "\x1b[1;5D\x1b[1;2P\x1b[15;3~\x1b[24;5~",
         {ext(0x73), ext(0x54), ext(0x6C), ext(0x8A)}},
        {"Shift-Tab", "\x1b[Z", {ext(0x0F)}},
        {"Alt with letter and digit",
         "\x1bx\x1bQ\x1b"
         "1\x1b"
         "0",
         {ext(0x2D), ext(0x10), ext(0x78), ext(0x81)}},
        {"Escape, Escape", "\x1b\x1b", {ch(27), ch(27)}},
        {"UTF-8 in code page 437", "\xc3\xa9\xe2\x94\x80", {ch(0x82), ch(0xC4)}},
        {"characters outside the code page",
         "\xe2\x82\xac\xff"
         "a",
         {ch('a')}},
        {"cursor report and unknown sequences dropped",
         "\x1b[12;40R\x1b[?1;2c\x1b[200~x",
         {ch('x')}},
        {"Ctrl-C", "a\x03", {ch('a'), {Key::Kind::Interrupt, 3}}},
        {"Ctrl-Z",
         "\x1a"
         "b",
         {{Key::Kind::Suspend, 0x1A}, ch('b')}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since one loop runs the whole table and goes on
        // after a mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, HoldsBackWhatMayBeginASequence)
{
    KeyDecoder decoder;
    decoder.feed("a\x1b");
    // The 'a' is complete and comes out at once, while the ESC stays because an arrow or function
    // key could still follow.
    EXPECT_EQ(decoder.take(false), std::vector<Key>{ch('a')});
    EXPECT_TRUE(decoder.holding());
    decoder.feed("[");
    EXPECT_TRUE(decoder.take(false).empty());
    decoder.feed("1;5");
    EXPECT_TRUE(decoder.take(false).empty());
    // The final byte completes ESC [ 1 ; 5 C out of four separate feeds. Modifier 5 means Ctrl,
    // hence 74h, the code for Ctrl with the right arrow.
    decoder.feed("C");
    EXPECT_EQ(decoder.take(false), std::vector<Key>{ext(0x74)});
    EXPECT_FALSE(decoder.holding());

    // Two of the three bytes of U+2502, the vertical line, which is B3h in code page 437. Without
    // a flush they must wait for the third.
    decoder.feed("\xe2\x94");
    EXPECT_TRUE(decoder.take(false).empty());
    decoder.feed("\x82");
    EXPECT_EQ(decoder.take(false), std::vector<Key>{ch(0xB3)});

    // The wait is over: an ESC and "[" typed by hand are what they are.
    decoder.feed("\x1b[");
    EXPECT_EQ(decoder.take(true), (std::vector<Key>{ch(27), ch('[')}));
    EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoder, DropsALateReplyThatSpellsAKey)
{
    // A cursor report from row 1 reads like a modified F3; once the terminal
    // owes a reply, the next such sequence is taken as that reply.
    KeyDecoder decoder;
    // One reply is owed, but two identical sequences follow. The first is dropped as the reply,
    // and the second must still arrive as Ctrl-F3, 60h.
    decoder.expectReply('R');
    decoder.feed("a\x1b[1;5R\x1b[1;5R");
    EXPECT_EQ(decoder.take(true), (std::vector<Key>{ch('a'), ext(0x60)}));
}

} // namespace
} // namespace host

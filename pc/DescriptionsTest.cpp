// pc/DescriptionsTest.cpp
// Reading DESCRIPT.ION lines: line ends, Ctrl-Z, quoted names, the exact
// name first.
#include "pc/Descriptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the lookup through a table of contents that are all asked for SKY.TGA, then checks the
// parser's lines and offsets directly. The table sees only the final text, so the second test pins
// what it cannot show: the kept line ends and where the text begins.
TEST(Descriptions, TheDescriptionOfANameWhateverTheLineEnds)
{
    struct Case {
        const char* what;
        std::string content;
        const char* description;
    };
    const Case cases[] = {
        {"CR LF", "A.TGA one\r\nSKY.TGA blue\r\n", "blue"},
        {"CR alone", "A.TGA one\rSKY.TGA blue\rB.TGA two", "blue"},
        {"LF alone, any case", "A.TGA one\nsky.tga blue\n", "blue"},
        {"last line without an end", "A.TGA one\r\nSKY.TGA blue", "blue"},
        {"quoted, blanks, Ctrl-D data", "\"SKY.TGA\" \t blue sky\x04kept data\r\n", "blue sky"},
        {"after a Ctrl-Z", "A.TGA one\x1ASKY.TGA hidden\r\n", ""},
        {"the exact name first", "sky.tga lower\r\nSKY.TGA exact\r\n", "exact"},
        {"a name alone", "SKY.TGA\r\n", ""},
        {"a longer name", "SKY.TGAX other\r\n\"SKY.TGA more\" other\r\n", ""},
        {"an unclosed quote", "\"SKY.TGA blue", ""},
        {"nothing", "", ""},
    };
    // The label tells which row failed, as EXPECT_EQ lets the loop go on.
    for (const Case& c : cases)
        EXPECT_EQ(pc::descriptionOf(c.content, "SKY.TGA"), c.description) << c.what;
}

TEST(Descriptions, LinesKeepTheirOwnBytesAndWhereTheTextLies)
{
    const auto lines = pc::parseDescriptions("a x\r\"b c\" y\r\nd\n\x1Az w\r\n");
    // Stops here on a wrong count, because the checks below index three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].bytes, "a x\r");
    EXPECT_EQ(lines[0].name, "a");
    EXPECT_EQ(lines[1].bytes, "\"b c\" y\r\n");
    EXPECT_EQ(lines[1].name, "b c");
    // The text runs from 5 to 7 and keeps its leading blank, which descriptionOf strips later.
    EXPECT_EQ(lines[1].bytes.substr(lines[1].textStart, lines[1].textEnd - lines[1].textStart),
              " y");
    EXPECT_EQ(lines[2].bytes, "d\n");
    EXPECT_EQ(lines[2].textStart, 1u);
}

} // namespace

// image/ImageTest.cpp
// Naming, opening and closing an Image.
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFixture.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Takes an Image through naming, opening, identifying and closing against real files in the
// fixture's directory. Each test writes its file first, then names it and only then opens it,
// since opening works on the name already set.
class ImageTest : public testing_support::ImageFixture {
protected:
    // With the drive root equal to the current directory, a name from the root such as
    // c:\pics\sun.tga finds what was written as pics/sun.tga.
    ImageTest()
        : ImageFixture(
              [](pc::MachineConfig& config) { config.driveRoot = config.currentDirectory; })
    {
    }
};

TEST_F(ImageTest, SetFileNameTakesTheDirectoryEntry)
{
    dir.write("pics/sun.tga", "12345");
    Image image(context);
    ASSERT_EQ(image.setFileName("c:\\pics\\sun.tga"), 0);
    EXPECT_EQ(image.path(), "C:\\PICS\\SUN.TGA");
    EXPECT_EQ(image.fileName(), "SUN.TGA");
    EXPECT_EQ(image.fileSize(), 5u);
    EXPECT_NE(image.fileDate(), 0);

    // A name without a directory entry keeps its name and has no facts.
    ASSERT_EQ(image.setFileName("pics/moon.tga"), 0);
    EXPECT_EQ(image.fileName(), "MOON.TGA");
    EXPECT_EQ(image.fileSize(), 0u);
    EXPECT_EQ(image.fileTime(), 0);
    EXPECT_EQ(image.fileDate(), 0);
    // A result of 0 from setFileName does not promise that the file exists; its absence shows only
    // when opening for reading fails.
    EXPECT_FALSE(image.open(OpenMode::Reading));
    EXPECT_EQ(image.file(), nullptr);

    // No name at all changes nothing.
    EXPECT_EQ(image.setFileName(""), FatalFileNotFound);
    EXPECT_EQ(image.fileName(), "MOON.TGA");
}

TEST_F(ImageTest, OpeningForWritingEmptiesTheFile)
{
    const std::string host = dir.write("OUT.ORX", "old contents");
    Image image(context);
    (void)image.setFileName("out.orx");
    ASSERT_TRUE(image.open(OpenMode::Writing));
    EXPECT_EQ(image.openMode(), OpenMode::Writing);
    image.close();
    // Nothing was written between open and close, so opening alone must have dropped the 12 old
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(host), 0u);
    EXPECT_FALSE(image.open(OpenMode::NotOpened)) << "no mode opens nothing";
}

TEST_F(ImageTest, CloseReturnsToTheConstructedStateButKeepsTheMatcher)
{
    // An 8-bit native image: identification allocates a line and a palette.
    std::string bytes("ORMIX\x02\x00\x04\x00\x02\x00\x00\x01", 13);
    // The header gives 4 by 2 pixels, uncompressed, depth 256: a 768-byte palette, then 4 * 2 = 8
    // pixel bytes.
    bytes += std::string(768 + 8, '\x05');
    dir.write("A.ORX", bytes);
    Image image(context);
    (void)image.setFileName("A.ORX");
    ASSERT_TRUE(image.open(OpenMode::Reading));
    ASSERT_EQ(image.identify(), NativeType);
    ASSERT_TRUE(image.isDisplayable());

    image.close();
    EXPECT_FALSE(image.isDisplayable());
    EXPECT_EQ(image.file(), nullptr);
    EXPECT_EQ(image.type(), UnknownType);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.depth(), 0);
    // -1 stands before the first line, as readLine adds one for each line delivered.
    EXPECT_EQ(image.lineIndex(), -1);
    EXPECT_EQ(image.openMode(), OpenMode::NotOpened);
    EXPECT_EQ(image.fileSize(), 0u);
    EXPECT_TRUE(image.path().empty());
    EXPECT_TRUE(image.fileName().empty());
    EXPECT_EQ(image.line8().pixels, nullptr);
    EXPECT_EQ(image.line8().count, 0);
    EXPECT_EQ(image.palette(), nullptr);
    // The count returns to 256, not 0, although the palette itself is gone.
    EXPECT_EQ(image.paletteCount(), 256u);
    EXPECT_EQ(image.matcher().colorCount(), 256);

    image.close(); // closing again closes nothing
    EXPECT_EQ(image.file(), nullptr);
}

} // namespace

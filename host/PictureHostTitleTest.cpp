// host/PictureHostTitleTest.cpp
// The title that names a picture: its place in the run and its description
// from DESCRIPT.ION, as UTF-8 text of a sensible length.
#include "host/PictureHost.h"
#include "pc/MemoryFileSystem.h"
#include "tests/support/CountingDrive.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks titles at two levels: pictureTitle is called directly with CP437 bytes, then
// pictureStarted is called on a PictureHost and title() read back, with no program run in between.
// The host finds descriptions through the machine's drive, so the later tests put a CountingDrive
// there to see how often DESCRIPT.ION is opened.
TEST(PictureTitle, CodePage437BecomesUtf8AndOnlyTheNameShowsControlGlyphs)
{
    // In a description, 0x82 and 0xE0 become é and α, while the BEL and the tab vanish without
    // leaving a space.
    EXPECT_EQ(host::pictureTitle("CAF\x82.TGA", 1, 2, "d\x82j\xE0 vu\x07\t!"),
              "CAF\u00E9.TGA - 1 of 2 - d\u00E9j\u03B1 vu!");
    EXPECT_EQ(host::pictureTitle("A.TGA", 3, 12, ""), "A.TGA - 3 of 12");
    // A name's control bytes show as the glyphs the text screen gives them.
    EXPECT_EQ(host::pictureTitle("I\bJ\n\t\x1B\x7F.TGA", 1, 1, ""),
              "I\u25D8J\u25D9\u25CB\u2190\u2302.TGA - 1 of 1");
    // A description of nothing but blanks counts as none, so no second separator is left hanging.
    EXPECT_EQ(host::pictureTitle("A.TGA", 3, 12, " \t"), "A.TGA - 3 of 12");
}

TEST(PictureTitle, ALongDescriptionIsCut)
{
    // Three MiB of a byte that takes two bytes in UTF-8: the limit counts characters, so the cut
    // never splits an é.
    const std::string huge(3 << 20, '\x82');
    std::string cut;
    for (size_t i = 0; i < host::LongestTitleDescription; ++i)
        cut += "\u00E9";
    EXPECT_EQ(host::pictureTitle("A.TGA", 1, 1, huge), "A.TGA - 1 of 1 - " + cut + "...");
    // A description of exactly the limit stays whole and gets no dots.
    const std::string exact(host::LongestTitleDescription, 'x');
    EXPECT_EQ(host::pictureTitle("A.TGA", 1, 1, exact), "A.TGA - 1 of 1 - " + exact);
}

TEST(PictureTitle, TheHostReadsTheDescriptionThroughTheMachinesDos)
{
    testing_support::TempDir dir;
    // Lines that end in CR alone, a file of another case, a Ctrl-Z.
    dir.write("pics/descript.ion", "a.tga one\rsky.tga blue \x82t\xE9\r\x1Aother.tga x\r");
    pc::Machine machine(testing_support::inDirectory(dir));
    host::PictureHost pictures(host::PictureHost::Setup{}, nullptr);
    pictures.pictureStarted(machine, "PICS\\SKY.TGA", 2, 3);
    EXPECT_EQ(pictures.title(), "SKY.TGA - 2 of 3 - blue \u00E9t\u0398");
    // The entry for this picture stands behind the Ctrl-Z, which ends the file as DOS text, so the
    // title has no description.
    pictures.pictureStarted(machine, "PICS\\OTHER.TGA", 3, 3);
    EXPECT_EQ(pictures.title(), "OTHER.TGA - 3 of 3");
}

TEST(PictureTitle, EachFoldersDescriptionsAreReadOnceInARun)
{
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("PICS/DESCRIPT.ION", "A.TGA one\r\nB.TGA two\r\nD.TGA four\r\n"));
    ASSERT_TRUE(memory.addFile("OTHER/descript.ion", "C.TGA three\r\n"));
    for (const char* picture :
         {"PICS/A.TGA", "PICS/B.TGA", "OTHER/C.TGA", "PICS/D.TGA", "PICS/E.TGA"})
        ASSERT_TRUE(memory.addFile(picture, "x"));
    testing_support::CountingDrive drive(memory);
    pc::MachineConfig config;
    config.files = &drive;
    pc::Machine machine(config);
    host::PictureHost pictures(host::PictureHost::Setup{}, nullptr);
    // D.TGA comes after a visit to OTHER, so the descriptions of PICS must outlast a change of
    // folder. E.TGA has no entry, and its lookup must not cause another read.
    const std::pair<const char*, const char*> shown[] = {
        {"PICS\\A.TGA", "A.TGA - 1 of 5 - one"},    {"PICS\\B.TGA", "B.TGA - 2 of 5 - two"},
        {"OTHER\\C.TGA", "C.TGA - 3 of 5 - three"}, {"PICS\\D.TGA", "D.TGA - 4 of 5 - four"},
        {"PICS\\E.TGA", "E.TGA - 5 of 5"},
    };
    unsigned place = 0;
    for (const auto& [path, title] : shown) {
        pictures.pictureStarted(machine, path, ++place, 5);
        EXPECT_EQ(pictures.title(), title);
    }
    // Five pictures in two folders give two opens, one for each folder.
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 2u);
}

TEST(PictureTitle, ADeviceAtDescriptIonGivesNoDescriptionAndIsNeverRead)
{
    pc::MemoryFileSystem memory;
    testing_support::CountingDrive drive(memory);
    drive.device = "DESCRIPT.ION";
    pc::MachineConfig config;
    config.files = &drive;
    pc::Machine machine(config);
    host::PictureHost pictures(host::PictureHost::Setup{}, nullptr);
    pictures.pictureStarted(machine, "A.TGA", 1, 1);
    EXPECT_EQ(pictures.title(), "A.TGA - 1 of 1");
    // The device must be recognised before it is opened, since opening or reading one could block
    // or have effects.
    EXPECT_EQ(drive.opens("DESCRIPT.ION"), 0u);
    EXPECT_EQ(drive.deviceBytesRead, 0u);
}

} // namespace

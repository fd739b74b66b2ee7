// text/ImageInfoScreenTest.cpp
// The /MONO report on the emulated monochrome screen, row by row.
#include "text/ImageInfoScreen.h"
#include "driver/InfoReport.h"
#include "driver/Options.h"
#include "driver/Run.h"
#include "image/Image.h"
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/ScreenRows.h"
#include "text/TextConsole.h"
#include "video/Video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the report by the text it leaves in emulated monochrome memory. The fixture tests write
// small image files into a temporary directory and run the whole viewer with /MONO; MonoHost
// copies the screen when the viewer waits for a key, and the tests compare rows of that copy. The
// last test skips the viewer and calls showImageInfo itself, with adapter and colour values set by
// hand. Expected row numbers depend on how many optional lines a case brings.
constexpr int MonoColumns = 80;

using testing_support::le16;

/// An uncompressed 24-bit Targa of grey pixels.
std::string targa(uint16_t width, uint16_t height)
{
    // Three bytes a pixel: 3x2 gives 18 bytes of body, which with the 18-byte Targa header makes
    // the 36 bytes expected as "File Size".
    return testing_support::targaHeader(width, height, 24, 0x20) +
           std::string(size_t(width) * height * 3, '\x40');
}

/// An ORX file: the header (animations add a frame count), an optional
/// palette and whatever body is given.
std::string orx(uint8_t version, uint8_t compression, uint16_t width, uint16_t height,
                int16_t depth, const std::string& body)
{
    std::string bytes = testing_support::orxHeader(version, compression, width, height, depth);
    // The frame count lies directly behind the header and before any palette; 12 is the figure the
    // "# Frames" row is checked against.
    if (version >= 100)
        bytes += le16(12); // frames
    // 256 entries of three bytes each. Other depths, such as -1, go straight on to the body.
    if (depth == 256)
        bytes.append(768, '\x10');
    return bytes + body;
}

/// The monochrome screen as 25 rows of text, kept at every wait for a key.
class MonoHost : public pc::MachineHost {
public:
    // The copy has to be taken here, during the wait, because the viewer blanks the monochrome
    // screen before it ends.
    void keyboardWait(pc::Machine& machine) override
    {
        std::vector<std::string> rows;
        for (uint8_t row = 0; row < 25; ++row)
            rows.push_back(machine.rowText(row, pc::TextScreen::Mono));
        // Blank and zero cells are exempt from the attribute check: clear() fills attribute bytes
        // with 20h as well, so an untouched cell does not carry 07h.
        bool plain = true;
        for (uint8_t row = 0; row < 25; ++row)
            for (uint8_t column = 0; column < MonoColumns; ++column)
                plain = plain && (machine.charAt(column, row, pc::TextScreen::Mono) == ' ' ||
                                  machine.charAt(column, row, pc::TextScreen::Mono) == 0 ||
                                  machine.attrAt(column, row, pc::TextScreen::Mono) == 0x07);
        // Both vectors grow by one entry per wait, so the same index in each refers to the same
        // wait.
        screens.push_back(rows);
        allInAttribute07.push_back(plain);
        // Answers the wait, so that the run goes on to its end.
        machine.typeKey(13);
    }
    std::vector<std::vector<std::string>> screens;
    std::vector<bool> allInAttribute07;
};

using testing_support::trimmed;

// Each call of report() builds a new machine and keeps it in the member, so a test can still read
// the screen after the run. The machine is given the address of the host; the host is declared
// before it and so outlives it on destruction.
class ImageInfoScreen : public testing::Test {
protected:
    /// Runs the viewer with /MONO on a machine with a monochrome adapter and
    /// returns the report's rows (trailing blanks dropped) at the wait.
    std::vector<std::string> report(std::vector<std::string> arguments)
    {
        pc::MachineConfig config = testing_support::inDirectory(directory);
        config.monoAdapter = true;
        machine = std::make_unique<pc::Machine>(config);
        machine->setHost(&host);
        // A test may call report() several times with the one host; without clearing, the screens
        // of earlier runs would spoil the count of waits below.
        host.screens.clear();
        host.allInAttribute07.clear();
        arguments.push_back("/MONO");
        arguments.push_back("/SOUND:-");
        EXPECT_EQ(testing_support::runQuarvix(*machine, arguments), 0);
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded by hand and an empty result returned.
        if (host.screens.size() != 1) {
            ADD_FAILURE() << "one wait expected, " << host.screens.size() << " seen";
            return {};
        }
        EXPECT_TRUE(host.allInAttribute07[0]);
        std::vector<std::string> rows;
        for (const std::string& row : host.screens[0])
            rows.push_back(trimmed(row));
        return rows;
    }

    testing_support::TempDir directory;
    MonoHost host;
    std::unique_ptr<pc::Machine> machine;
};

/// The figure of the "Memory Left" row, or -1 when the row is not one.
long memoryLeft(const std::string& row)
{
    const std::string label = "Memory Left: ";
    // rfind with position 0 matches only at the start of the row. The size check catches a label
    // without a figure, on which stol would throw.
    if (row.rfind(label, 0) != 0 || row.size() == label.size())
        return -1;
    return std::stol(row.substr(label.size()));
}

// A 24-bit Targa in a 15-bit mode brings no compression, palette or frame line. This is the
// shortest layout: the board heading is on row 9 and the memory figure on row 19.
TEST_F(ImageInfoScreen, TargaInAHiColorModeHasNoOptionalLines)
{
    directory.write("SUN.TGA", targa(3, 2));
    // The name is given in lower case and expected in upper case on the report.
    const std::vector<std::string> rows = report({"sun.tga"});
    ASSERT_EQ(rows.size(), 25u);
    const std::vector<std::string> expected = {
        "Image Information",
        "-----------------",
        "Filename   : SUN.TGA",
        "Type       : Targa 24-bit Image",
        "Resolution : 3x2",
        "Colors     : 16.8m (24 bit)",
        "File Size  : 36 bytes",
        "",
        "",
        "Video Board Info",
        "----------------",
        "Type      : Tseng-4000 HiColor",
        "Resolution: 800x600",
        "Colors    : 32768 (15 bit)",
        "Mode      : 0x30 (48)",
        "Buffer    : A000:0000",
        "Page Size : 32768 pixels",
        "",
        "",
    };
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row;
    const long left = memoryLeft(rows[19]);
    EXPECT_GT(left, 0) << rows[19];
    EXPECT_EQ(left % 16, 0);
    for (size_t row = 20; row < rows.size(); ++row)
        EXPECT_EQ(rows[row], "") << "row " << row;
    // The report is gone once the picture is done with.
    for (uint8_t row = 0; row < 25; ++row)
        EXPECT_EQ(trimmed(machine->rowText(row, pc::TextScreen::Mono)), "") << "row " << row;
}

// Both names hold a line feed, which would start a new row if it were acted on. Mode 6 has 256
// colours, so just the palette line is added, and the board heading on row 10 (9 + 1) shows that
// no name broke its row.
TEST_F(ImageInfoScreen, ControlBytesOfTheNamesShowAsGlyphs)
{
    directory.write("a\nb\t.tga", targa(3, 2));
    directory.write("p\n.pal", std::string(768, '\x10'));
    const std::vector<std::string> rows = report({"a\nb\t.tga", "/MODE:6", "/PALF:p\n.pal"});
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[2], "Filename   : A\nB\t.TGA");
    EXPECT_EQ(rows[3], "Type       : Targa 24-bit Image");
    EXPECT_EQ(rows[7], "Palette    : File P\n.PAL");
    EXPECT_EQ(rows[10], "Video Board Info");
}

// The two files differ in width alone, and each run has a fresh machine, so the difference in the
// figure comes from the picture.
TEST_F(ImageInfoScreen, ALargerPictureLeavesLessMemory)
{
    directory.write("SMALL.TGA", targa(3, 2));
    directory.write("LARGE.TGA", targa(300, 2));
    const long small = memoryLeft(report({"SMALL.TGA"})[19]);
    const long large = memoryLeft(report({"LARGE.TGA"})[19]);
    EXPECT_GT(small, large);
    EXPECT_GT(large, 0);
}

// Each case lists only the rows that matter to it. Optional lines shift the rest: RLE8.ORX has a
// compression and a palette line, so the board heading moves from row 9 to 11; ODD.ORX has only
// the compression line, so it is on row 10.
TEST_F(ImageInfoScreen, OptionalLinesFollowThePictureAndTheMode)
{
    directory.write("RLE8.ORX", orx(2, 1, 2, 1, 256, std::string("\x02\x05", 2)));
    // Compression 2 is neither of the two named values, which selects the "Unknown" text.
    directory.write("ODD.ORX", orx(2, 2, 2, 1, -1, ""));
    directory.write("MOVE.ORX", orx(100, 0, 4, 4, -1, ""));
    directory.write("SUN.TGA", targa(3, 2));
    directory.write("X.PAL", std::string(768, '\x20'));
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<size_t, std::string>> rows; // row number, text
    } cases[] = {
        {{"RLE8.ORX"},
         {{3, "Type       : Ormund Image Format v2.0"},
          {5, "Colors     : 256 (8 bit)"},
          {7, "Compression: RLE encoded"},
          {8, "Palette    : Embedded"},
          {11, "Video Board Info"}}},
        {{"RLE8.ORX", "/MODE:9", "/PALF:x.pal"},
         {{7, "Compression: RLE encoded"}, {8, "Palette    : Embedded"}}},
        {{"ODD.ORX"},
         {{5, "Colors     : 32768 (15 bit)"},
          {7, "Compression: Unknown (Probable Error in Encoding)"},
          {10, "Video Board Info"}}},
        {{"SUN.TGA", "/MODE:9", "/PALF:x.pal"},
         {{7, "Palette    : File X.PAL"},
          {12, "Type      : Tseng-4000"},
          {13, "Resolution: 320x200"},
          {14, "Colors    : 256 (8 bit)"},
          {15, "Mode      : 0x13 (19)"},
          {17, "Page Size : 65536 pixels"}}},
        {{"SUN.TGA", "/MODE:6"}, {{7, "Palette    : Internal #0"}}},
        {{"SUN.TGA", "/MODE:8", "/PALN:2"},
         {{7, "Palette    : Internal #2"},
          {12, "Type      : VESA Bios Compatible"},
          {13, "Resolution: 1024x768"},
          {15, "Mode      : 0x105 (261)"}}},
        {{"MOVE.ORX"},
         {{3, "Type       : Ormund Animation Format v1.0"},
          {7, "# Frames   : 12"},
          {10, "Video Board Info"}}},
    };
    for (const Case& c : cases) {
        // Names the picture and the number of arguments in a failure, since all cases share the
        // same checks.
        SCOPED_TRACE(testing::Message() << c.arguments[0] << " " << c.arguments.size());
        const std::vector<std::string> rows = report(c.arguments);
        ASSERT_EQ(rows.size(), 25u);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(rows[row], text) << "row " << row;
    }
}

// Covers the fallback texts with values put directly into the video state, and the return of the
// target to the colour screen.
TEST(ImageInfoScreenDirect, UnknownAdapterAndColourCodeAndTheConsoleGoesBackToColour)
{
    testing_support::TempDir directory;
    directory.write("A.TGA", targa(3, 2));
    pc::MachineConfig config = testing_support::inDirectory(directory);
    config.monoAdapter = true;
    pc::Machine machine(config);
    const int status = machine.runProgram([&](pc::Pc& pc) {
        ::Run run(pc);
        TextConsole console(pc, run.reporter);
        // init sets the monochrome size and cursor that clear() and the later writes rely on.
        console.init(pc::TextScreen::Colour);
        Image image(run.images);
        (void)image.setFileName("A.TGA");
        // A failure here leaves only the lambda; the checks after runProgram still run.
        ASSERT_TRUE(image.open(OpenMode::Reading));
        image.identify();
        // Set after the picture is identified and just before the report is built from them. 9
        // matches no named adapter and 16 no named colour depth.
        run.video.adapterKind = 9;
        run.video.colors = 16;
        run.video.biosMode = 0x2E;
        showImageInfo(imageInfoReport(image, run.video, Options{}), console);
        EXPECT_EQ(console.target(), pc::TextScreen::Colour);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(trimmed(machine.rowText(11, pc::TextScreen::Mono)), "Type      : Unknown!");
    // The unknown colour code writes no line feed, so the mode text lands on row 13 instead of 14.
    EXPECT_EQ(trimmed(machine.rowText(13, pc::TextScreen::Mono)),
              "Colors    : Mode      : 0x2E (46)");
}

} // namespace

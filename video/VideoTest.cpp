// video/VideoTest.cpp
// The mode table against the emulated board, VESA detection, and the way
// back to the saved text mode.
#include "video/Video.h"
#include "pc/Machine.h"
#include "text/ErrorReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Logs from the start, so a test sees the BIOS calls made by selectMode and setMode.
struct Program {
    explicit Program(const pc::MachineConfig& config = {}) : machine(config)
    {
        machine.enableLog(true);
    }
    // Declared first and so destroyed last: the video's destructor may still set a BIOS mode
    // through it.
    pc::Machine machine;
    ErrorReporter reporter{machine.pc().process};
    Video video{machine.pc(), reporter};
};

// Modes 0 and 9 share BIOS number 13h and differ only in the function that receives it, so the
// call text is compared along with the size.
TEST(Video, EveryModeOfTheTableSetsTheBoardItDescribes)
{
    struct Row {
        int16_t number;
        const char* call;
        uint16_t width, height;
        ColorDepth colors;
        uint32_t bankSize;
    } rows[] = {
        {0, "set mode 13h through 10F0h", 320, 200, -1, 32768},
        {1, "set mode 2Dh through 10F0h", 640, 350, -1, 32768},
        {2, "set mode 2Eh through 10F0h", 640, 480, -1, 32768},
        {3, "set mode 2Fh through 10F0h", 640, 400, -1, 32768},
        {4, "set mode 30h through 10F0h", 800, 600, -1, 32768},
        {5, "set mode 100h through 4F02h", 640, 400, 256, 65536},
        {6, "set mode 101h through 4F02h", 640, 480, 256, 65536},
        {7, "set mode 103h through 4F02h", 800, 600, 256, 65536},
        {8, "set mode 105h through 4F02h", 1024, 768, 256, 65536},
        {9, "set mode 13h through 00h", 320, 200, 256, 65536},
        {10, "set mode 2Dh through 00h", 640, 350, 256, 65536},
        {11, "set mode 2Fh through 00h", 640, 400, 256, 65536},
        {12, "set mode 2Eh through 00h", 640, 480, 256, 65536},
        {13, "set mode 30h through 00h", 800, 600, 256, 65536},
        {14, "set mode 38h through 00h", 1024, 768, 256, 65536},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "/MODE " << row.number);
        // A new program for each row, because selectMode saves the current BIOS mode on every
        // call; after an earlier row that would be a graphics mode instead of 03h.
        Program program;
        ASSERT_EQ(program.video.selectMode(row.number), 1);
        EXPECT_EQ(program.video.setMode(), 1);
        const pc::DisplayMode& shown = program.machine.board().mode();
        ASSERT_FALSE(program.machine.log().empty());
        // setMode runs last, so its call is the last log entry.
        EXPECT_EQ(program.machine.log().back(), row.call);
        EXPECT_TRUE(shown.graphics);
        EXPECT_EQ(shown.width, row.width);
        EXPECT_EQ(shown.height, row.height);
        EXPECT_EQ(shown.bytesPerPixel, row.colors == Depth15 ? 2 : 1);
        EXPECT_EQ(program.video.width, row.width);
        EXPECT_EQ(program.video.height, row.height);
        EXPECT_EQ(program.video.colors, row.colors);
        EXPECT_EQ(program.video.bankSize, row.bankSize);
        EXPECT_EQ(program.video.savedBiosMode, 0x03);
        EXPECT_EQ(program.video.frameSegment, 0xA000);
    }
}

// selectMode saves the BIOS mode before it looks for the VESA signature, so a result of 0 still
// leaves 03h to restore. Only modes 5 to 8 use the VESA adapter kind; the others return 1 without
// the check.
TEST(Video, VesaModesNeedAVesaBiosButStillSaveTheMode)
{
    pc::MachineConfig withoutVesa;
    withoutVesa.board = pc::BoardKind::Et4000;
    for (int16_t mode = 0; mode < 15; ++mode) {
        SCOPED_TRACE(testing::Message() << "/MODE " << mode);
        Program plain(withoutVesa);
        EXPECT_EQ(plain.video.selectMode(mode), mode >= 5 && mode <= 8 ? 0 : 1);
        EXPECT_EQ(plain.video.savedBiosMode, 0x03);
        Program vesa;
        EXPECT_EQ(vesa.video.selectMode(mode), 1);
    }
}

// The first call sets the saved mode back to 0 after restoring it, which turns the second into a
// mere release of buffers. The destructor relies on the same rule when graphics has already been
// left.
TEST(Video, LeavingGraphicsRestoresTheSavedModeOnce)
{
    Program program;
    ASSERT_EQ(program.video.selectMode(4), 1);
    program.video.setMode();
    program.video.leaveGraphics();
    program.video.leaveGraphics();
    EXPECT_EQ(program.machine.biosMode(), 0x03);
    EXPECT_FALSE(program.machine.board().mode().graphics);
    const auto& log = program.machine.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "set mode 03h through 00h"), 1);
}

// Zero in savedBiosMode means that nothing was saved, so a real mode 0 is not restored and the
// board stays in mode 30h.
TEST(Video, StartingFromBiosMode0LeavesTheGraphicsModeOn)
{
    Program program;
    // Has to come before selectMode, which reads the current mode.
    program.machine.pc().bios.setMode(0x00);
    ASSERT_EQ(program.video.selectMode(4), 1);
    EXPECT_EQ(program.video.savedBiosMode, 0);
    program.video.setMode();
    program.video.leaveGraphics();
    EXPECT_EQ(program.machine.biosMode(), 0x30);
    EXPECT_TRUE(program.machine.board().mode().graphics);
}

} // namespace

// host/SnapshotTest.cpp
// Snapshots of the board: numbering, and the pictures of whole runs compared
// with images computed independently from the source pixels.
#include "host/Snapshot.h"
#include "host/Display.h"
#include "host/PictureHost.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/PictureHostRun.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace host {
namespace {

using testing_support::haveImageMagick;
using testing_support::TempDir;

const std::string Samples = QUARVIX_SOURCE_DIR "/samples";

/// Decodes any picture file with ImageMagick into 8-bit RGB, top row first.
std::vector<uint8_t> decode(const std::string& path, unsigned& width, unsigned& height)
{
    width = height = 0;
    std::FILE* size = popen(("identify -format '%w %h' '" + path + "'").c_str(), "r");
    if (!size || std::fscanf(size, "%u %u", &width, &height) != 2)
        width = height = 0;
    if (size)
        pclose(size);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    std::FILE* pixels = popen(("convert '" + path + "' -depth 8 rgb:-").c_str(), "r");
    if (!pixels || std::fread(rgb.data(), 1, rgb.size(), pixels) != rgb.size())
        rgb.clear();
    if (pixels)
        pclose(pixels);
    return rgb;
}

/// The rows of a decoded Targa in the order the file stores them, which is
/// the order they are drawn in from the top of the screen: a Targa whose
/// descriptor (byte 17) lacks bit 5 keeps its bottom row first.
std::vector<uint8_t> inFileOrder(const std::string& path, std::vector<uint8_t> rgb, unsigned w,
                                 unsigned h)
{
    std::ifstream file(path, std::ios::binary);
    char header[18] = {};
    file.read(header, sizeof header);
    if (header[17] & 0x20)
        return rgb;
    std::vector<uint8_t> flipped(rgb.size());
    for (unsigned y = 0; y < h; ++y)
        std::copy_n(&rgb[size_t(h - 1 - y) * w * 3], w * 3, &flipped[size_t(y) * w * 3]);
    return flipped;
}

/// The board's view of a 24-bit colour on a HiColor screen: each channel
/// loses its low three bits and widens back as (v << 3) | (v >> 2).
uint8_t throughHiColor(uint8_t channel)
{
    const uint8_t v = channel >> 3;
    return uint8_t(v << 3 | v >> 2);
}

struct Screen {
    unsigned width, height;
    std::vector<uint8_t> rgb;
    void paint(const std::vector<uint8_t>& picture, unsigned w, unsigned h,
               uint8_t (*show)(uint8_t))
    {
        const unsigned left = width / 2 - w / 2;
        const unsigned top = height / 2 - h / 2;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w * 3; ++x)
                rgb[((top + y) * width + left) * 3 + x] = show(picture[(y * w) * 3 + x]);
    }
};

/// Runs the program headless with snapshots into `shots`.
int runWithSnapshots(const std::string& directory, const std::string& shots,
                     std::vector<std::string> arguments)
{
    PictureHost::Setup setup;
    setup.settings.snapshotDirectory = shots;
    pc::MachineConfig config;
    config.currentDirectory = directory;
    return testing_support::runWithPictureHost(setup, config, std::move(arguments));
}

void expectSnapshot(const std::string& path, const Screen& expected)
{
    SCOPED_TRACE(path);
    unsigned width, height;
    const std::vector<uint8_t> shot = decode(path, width, height);
    ASSERT_EQ(width, expected.width);
    ASSERT_EQ(height, expected.height);
    ASSERT_EQ(shot.size(), expected.rgb.size());
    size_t differences = 0;
    for (size_t i = 0; i < shot.size(); ++i)
        differences += shot[i] != expected.rgb[i];
    EXPECT_EQ(differences, 0u);
}

TEST(Snapshot, NumberedFilesOnlyInGraphicsModes)
{
    TempDir dir;
    SnapshotSeries series(dir.path() + "/new");
    pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
    EXPECT_FALSE(series.take(board)) << "text mode";
    ASSERT_TRUE(board.setHiColorMode(0x13));
    EXPECT_TRUE(series.take(board));
    EXPECT_TRUE(series.take(board));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/new/screen-001.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/new/screen-002.png"));
    EXPECT_EQ(series.nextPath(), dir.path() + "/new/screen-003.png");
    EXPECT_FALSE(writePng(dir.path() + "/no/such/dir.png", 1, 1, std::vector<uint8_t>(3)));
}

TEST(Snapshot, TargaSamplesInTheDefaultHiColorMode)
{
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    TempDir shots;
    ASSERT_EQ(runWithSnapshots(Samples, shots.path(), {"SUNSET.TGA", "/PAUSE:-", "/SOUND:-"}), 0);
    ASSERT_EQ(
        runWithSnapshots(Samples, shots.path() + "/two", {"ROSE.TGA", "/PAUSE:-", "/SOUND:-"}), 0);
    unsigned w, h;
    Screen screen{800, 600, std::vector<uint8_t>(800 * 600 * 3, 0)};
    const std::vector<uint8_t> sunset = decode(Samples + "/SUNSET.TGA", w, h);
    screen.paint(inFileOrder(Samples + "/SUNSET.TGA", sunset, w, h), w, h, throughHiColor);
    expectSnapshot(shots.path() + "/screen-001.png", screen);

    Screen rose{800, 600, std::vector<uint8_t>(800 * 600 * 3, 0)};
    const std::vector<uint8_t> rosePixels = decode(Samples + "/ROSE.TGA", w, h);
    rose.paint(inFileOrder(Samples + "/ROSE.TGA", rosePixels, w, h), w, h, throughHiColor);
    expectSnapshot(shots.path() + "/two/screen-001.png", rose);
    EXPECT_FALSE(std::filesystem::exists(shots.path() + "/screen-002.png"));
}

TEST(Snapshot, PictureOnAVesa256ColourScreenWithPaletteZero)
{
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Colours of palette 0's cube (6-bit levels 0, 10, ... 50 on each
    // channel) written as 8-bit values 4 x level: each finds its exact entry.
    TempDir dir;
    const unsigned w = 36, h = 7;
    std::vector<uint8_t> picture;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const uint8_t rgb[3] = {uint8_t(4 * 10 * (x / 6)), uint8_t(4 * 10 * (x % 6)),
                                    uint8_t(4 * 10 * (y % 6))};
            picture.insert(picture.end(), rgb, rgb + 3);
            ppm.append(reinterpret_cast<const char*>(rgb), 3);
        }
    dir.write("cube.ppm", ppm);
    ASSERT_EQ(std::system(("convert '" + dir.path() + "/cube.ppm' -compress None '" + dir.path() +
                           "/CUBE.TGA'")
                              .c_str()),
              0);
    ASSERT_EQ(runWithSnapshots(dir.path(), dir.path() + "/shots",
                               {"CUBE.TGA", "/MODE:5", "/PALN:0", "/PAUSE:-", "/SOUND:-"}),
              0);
    Screen screen{640, 400, std::vector<uint8_t>(640 * 400 * 3, 0)};
    // A DAC value v = 8-bit / 4 shows as (v << 2) | (v >> 4).
    screen.paint(inFileOrder(dir.path() + "/CUBE.TGA", picture, w, h), w, h,
                 [](uint8_t c) { return uint8_t((c >> 2) << 2 | (c >> 2) >> 4); });
    expectSnapshot(dir.path() + "/shots/screen-001.png", screen);
}

TEST(Snapshot, AKeyScriptThatRanOutLetsEveryPictureOfTheRunBeShown)
{
    // As on the command line with "< /dev/null": the waits after the
    // pictures find the script ended and are answered with Enter, not Escape.
    TempDir dir;
    for (const char* name : {"ONE.TGA", "TWO.TGA", "THREE.TGA"})
        dir.write(name, testing_support::targaHeader(2, 1, 24, 0x20) + std::string(6, '\x40'));
    const int noKeys = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(noKeys, 0);
    ScriptKeys keys(noKeys);
    TranscriptDisplay transcript(keys);
    PictureHost::Setup setup;
    setup.settings.snapshotDirectory = dir.path() + "/shots";
    pc::MachineConfig config = testing_support::inDirectory(dir);
    const int status =
        testing_support::runWithPictureHost(setup, config, {"*.TGA", "/SOUND:-"}, &transcript);
    ::close(noKeys);
    EXPECT_EQ(status, 0);
    for (const char* shot :
         {"/shots/screen-001.png", "/shots/screen-002.png", "/shots/screen-003.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() + shot)) << shot;
}

} // namespace
} // namespace host

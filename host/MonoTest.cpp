// host/MonoTest.cpp
// The monochrome screen on the host: code page 437 text, a file rewritten
// after each picture and at exit, a terminal drawn as the screen changes.
#include "host/Mono.h"
#include "host/PictureHost.h"
#include "tests/support/HostFakes.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/PictureHostRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace host {
namespace {

using testing_support::readFile;
using testing_support::TempDir;

/// A whole 80 x 25 screen beginning with `text`; the cells after it are zeros.
std::vector<uint8_t> screenOf(const std::string& text, uint8_t attribute = 0x07)
{
    std::vector<uint8_t> cells =
        testing_support::cellsOf(std::string_view(text).substr(0, 80 * 25), attribute);
    cells.resize(80 * 25 * 2, 0);
    return cells;
}

TEST(Mono, RowsAsUtf8Text)
{
    const std::vector<uint8_t> cells = screenOf(std::string("\xC9\xCD\xBB\0A\x01\x7F\xFF  ", 10));
    EXPECT_EQ(monoRowText(std::span(cells).first(160)),
              "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 A\xE2\x98\xBA\xE2\x8C\x82\xC2\xA0");
    EXPECT_EQ(monoRowText(std::span(cells).subspan(160, 160)), "");
}

/// Records the monochrome file each time a picture has been drawn.
class FileWatcher : public pc::MachineHost {
public:
    explicit FileWatcher(std::string path) : path_(std::move(path)) {}
    void keyboardWait(pc::Machine& machine) override { machine.typeKey(' '); }
    void pictureDrawn(pc::Machine& machine) override
    {
        seen.push_back(readFile(path_));
        std::string expected;
        for (uint8_t row = 0; row < 25; ++row)
            expected += monoRowText(machine.monoTextBytes().subspan(row * 160, 160)) + "\n";
        wanted.push_back(expected);
    }
    std::vector<std::string> seen;
    std::vector<std::string> wanted;

private:
    std::string path_;
};

TEST(Mono, FileHoldsEachPicturesReportAndTheLastScreen)
{
    TempDir dir;
    PictureHost::Setup setup;
    setup.settings.monoPath = dir.path() + "/mono.txt";
    FileWatcher watcher(setup.settings.monoPath);
    pc::MachineConfig config;
    config.monoAdapter = true;
    config.currentDirectory = QUARVIX_SOURCE_DIR "/samples";
    testing_support::runWithPictureHost(setup, config, {"RO*.TGA", "/MONO", "/SOUND:-"}, &watcher);

    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0], watcher.wanted[0]);
    EXPECT_NE(watcher.seen[0].find("ROSE"), std::string::npos) << watcher.seen[0];
    // The screen is cleared after the picture: the file ends blank.
    EXPECT_EQ(readFile(setup.settings.monoPath), std::string(25, '\n'));
}

TEST(Mono, TerminalIsDrawnWithAttributesOnlyWhereRowsChange)
{
    int master = -1;
    int slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            out.append(buffer, size_t(n));
        return out;
    };
    {
        MonoDisplay display(name);
        ASSERT_TRUE(display.isTerminal());
        std::vector<uint8_t> cells = screenOf("Hi");
        cells[2 * 1 + 1] = 0x70; // "i" in reverse
        display.update(cells);
        std::string out = drain();
        // Cells without attribute (0 on 0) are hidden.
        EXPECT_NE(out.find("\x1b[1;1H\x1b[0mH\x1b[0;7mi\x1b[0;8m "), std::string::npos);
        EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos) << "first drawn whole";
        display.update(cells);
        EXPECT_EQ(drain(), "");
        cells[80 * 2 * 24] = 'Z';
        display.update(cells);
        out = drain();
        EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
        EXPECT_EQ(out.find("\x1b[1;1H"), std::string::npos);
    }
    close(master);
    close(slave);
}

} // namespace
} // namespace host

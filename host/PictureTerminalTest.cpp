// host/PictureTerminalTest.cpp
// Quarvix in a real terminal (tmux): a graphics mode is shown on the
// alternate screen with the picture's title, fitted anew when the terminal is
// resized, and the text comes back after it.
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"
#include "tests/support/Tmux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::eventually;
using testing_support::haveProgram;
using testing_support::TempDir;
using testing_support::TmuxPane;

TEST(PictureTerminal, GraphicsOnTheAlternateScreenAndTheTextBackAfterwards)
{
    if (!haveProgram("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    TempDir shots;
    TmuxPane pane;
    ASSERT_TRUE(pane.ready());
    pane.tmux("send-keys -l 'echo before-the-run; cd " QUARVIX_SOURCE_DIR "/samples && "
              "QUARVIX_DISPLAY=terminal QUARVIX_PIXELS=halfblocks QUARVIX_SOUND=off "
              "QUARVIX_SNAPSHOT=" +
              shots.path() + " " QUARVIX_BINARY " ROSE.TGA; echo status=$?' \\; send-keys Enter");

    // The picture is drawn, and the run waits for a key on the alternate screen.
    ASSERT_TRUE(eventually(
        [&] {
            return std::filesystem::exists(shots.path() + "/screen-001.png") &&
                   pane.show("#{alternate_on}") == "1" &&
                   pane.screen().find("\xE2\x96\x80") != std::string::npos;
        },
        TmuxPane::Deadline))
        << pane.screen();
    EXPECT_EQ(pane.show("#{pane_title}"), "ROSE.TGA - 1 of 1");
    EXPECT_EQ(pane.screen().find("before-the-run"), std::string::npos);

    pane.tmux("send-keys Escape");
    ASSERT_TRUE(pane.waitFor("status=0"));
    EXPECT_EQ(pane.show("#{alternate_on}"), "0");
    const std::string text = pane.screen();
    EXPECT_NE(text.find("before-the-run"), std::string::npos) << text;
    EXPECT_NE(text.find("HiColor Viewing Utility"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x96\x80"), std::string::npos) << text;
}

// The column of the picture's first half block on the screen's top row.
size_t pictureColumn(const std::string& screen)
{
    const std::string top = screen.substr(0, screen.find('\n'));
    return top.find("\xE2\x96\x80");
}

TEST(PictureTerminal, AResizedTerminalGetsThePictureFittedAgainAtTheWait)
{
    if (!haveProgram("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    TempDir shots;
    TmuxPane pane;
    ASSERT_TRUE(pane.ready());
    pane.tmux("send-keys -l 'cd " QUARVIX_SOURCE_DIR "/samples && "
              "QUARVIX_DISPLAY=terminal QUARVIX_PIXELS=halfblocks QUARVIX_SOUND=off "
              "QUARVIX_SNAPSHOT=" +
              shots.path() +
              " " QUARVIX_BINARY " ROSE.TGA /MODE:4; echo status=$?' \\; send-keys Enter");
    // Keys and resizes wait for the whole picture (its snapshot is there):
    // a key pressed while drawing would only end the drawing.
    ASSERT_TRUE(eventually(
        [&] {
            return std::filesystem::exists(shots.path() + "/screen-001.png") &&
                   pane.show("#{alternate_on}") == "1" &&
                   pictureColumn(pane.screen()) != std::string::npos;
        },
        TmuxPane::Deadline))
        << pane.screen();
    const size_t before = pictureColumn(pane.screen());

    // A narrower terminal centres a smaller picture further left.
    pane.tmux("resize-window -x 40 -y 12");
    EXPECT_TRUE(
        eventually([&] { return pictureColumn(pane.screen()) < before; }, TmuxPane::Deadline))
        << pane.screen();

    pane.tmux("send-keys Escape");
    EXPECT_TRUE(pane.waitFor("status=0"));
}

TEST(PictureTerminal, AStopFromOutsideGivesTheShellItsScreenAndFgThePictureBack)
{
    if (!haveProgram("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxPane pane;
    ASSERT_TRUE(pane.ready());
    const std::string pidFile = dir.path() + "/pid";
    pane.tmux("send-keys -l 'cd " QUARVIX_SOURCE_DIR "/samples && sh -c \"echo \\$\\$ >" + pidFile +
              "; exec env QUARVIX_DISPLAY=terminal QUARVIX_PIXELS=halfblocks QUARVIX_SOUND=off "
              "QUARVIX_SNAPSHOT=" +
              dir.path() + " " QUARVIX_BINARY " ROSE.TGA\"' \\; send-keys Enter");
    const auto pictureShown = [&] {
        return pane.show("#{alternate_on}") == "1" &&
               pane.screen().find("\xE2\x96\x80") != std::string::npos;
    };
    // The stop comes once the whole picture is there (its snapshot): the
    // Escape at the end must find the run waiting, not drawing.
    ASSERT_TRUE(eventually(
        [&] { return std::filesystem::exists(dir.path() + "/screen-001.png") && pictureShown(); },
        TmuxPane::Deadline))
        << pane.screen();
    const std::string pid = testing_support::commandLine("cat " + pidFile);
    ASSERT_FALSE(pid.empty());

    testing_support::runCommand("kill -TSTP " + pid);
    ASSERT_TRUE(pane.waitFor("Stopped"));
    EXPECT_EQ(pane.show("#{alternate_on}"), "0");

    pane.type("fg");
    EXPECT_TRUE(eventually(pictureShown, TmuxPane::Deadline)) << pane.screen();
    EXPECT_EQ(pane.screen().find("Stopped"), std::string::npos) << "cleared before drawing";
    pane.tmux("send-keys Escape");
    EXPECT_TRUE(
        eventually([&] { return pane.show("#{alternate_on}") == "0"; }, TmuxPane::Deadline));
}

} // namespace

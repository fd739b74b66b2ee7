// host/PictureTerminalTest.cpp
// Quarvix in a real terminal (tmux): a graphics mode is shown on the
// alternate screen with the picture's title, and the text comes back after it.
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using testing_support::TempDir;
using namespace std::chrono_literals;

std::string capture(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

/// One tmux server of its own with an 80 x 25 pane running a shell.
class Pane {
public:
    Pane() : socket_("quarvix-pictures-" + std::to_string(getpid()))
    {
        tmux("-f /dev/null new-session -d -x 80 -y 25 \"env -u COLORTERM PS1='$ ' sh\"");
        socketPath_ = tmux("display-message -p '#{socket_path}'");
        if (!socketPath_.empty() && socketPath_.back() == '\n')
            socketPath_.pop_back();
    }
    ~Pane()
    {
        tmux("kill-server");
        if (!socketPath_.empty())
            unlink(socketPath_.c_str());
    }
    std::string tmux(const std::string& arguments)
    {
        return capture("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::string screen() { return tmux("capture-pane -p"); }
    std::string show(const std::string& format)
    {
        std::string out = tmux("display-message -p '" + format + "'");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    /// Polls `done` for a few seconds.
    template <typename Done> bool eventually(Done done)
    {
        for (int attempt = 0; attempt < 400; ++attempt, std::this_thread::sleep_for(25ms))
            if (done())
                return true;
        return false;
    }

private:
    std::string socket_;
    std::string socketPath_;
};

TEST(PictureTerminal, GraphicsOnTheAlternateScreenAndTheTextBackAfterwards)
{
    if (capture("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    TempDir shots;
    Pane pane;
    ASSERT_TRUE(pane.eventually([&] { return pane.screen().find('$') != std::string::npos; }));
    pane.tmux("send-keys -l 'echo before-the-run; cd " QUARVIX_SOURCE_DIR "/samples && "
              "QUARVIX_DISPLAY=terminal QUARVIX_PIXELS=halfblocks QUARVIX_SOUND=off "
              "QUARVIX_SNAPSHOT=" +
              shots.path() + " " QUARVIX_BINARY " ROSE.TGA; echo status=$?' \\; send-keys Enter");

    // The picture is drawn, and the run waits for a key on the alternate screen.
    ASSERT_TRUE(pane.eventually([&] {
        return std::filesystem::exists(shots.path() + "/screen-001.png") &&
               pane.show("#{alternate_on}") == "1" &&
               pane.screen().find("\xE2\x96\x80") != std::string::npos;
    })) << pane.screen();
    EXPECT_EQ(pane.show("#{pane_title}"), "ROSE.TGA - 1 of 1");
    EXPECT_EQ(pane.screen().find("before-the-run"), std::string::npos);

    pane.tmux("send-keys Escape");
    ASSERT_TRUE(pane.eventually([&] {
        return pane.screen().find("status=0") != std::string::npos;
    })) << pane.screen();
    EXPECT_EQ(pane.show("#{alternate_on}"), "0");
    const std::string text = pane.screen();
    EXPECT_NE(text.find("before-the-run"), std::string::npos) << text;
    EXPECT_NE(text.find("HiColor Viewing Utility"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x96\x80"), std::string::npos) << text;
}

} // namespace

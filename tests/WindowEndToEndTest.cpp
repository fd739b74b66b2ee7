// tests/WindowEndToEndTest.cpp
// Quarvix in a real window on a virtual X display: the window shows the
// picture exactly as the board does, and keys typed into it reach the program.
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using testing_support::commandLine;
using testing_support::eventually;
using testing_support::haveProgram;
using testing_support::readFile;
using testing_support::TempDir;

/// How long a wait for the program, the window or the X server goes on
/// before it fails: a loaded machine (or one with the sanitizers) is slow.
constexpr std::chrono::seconds Deadline(60);

/// A virtual X server on a free display, stopped with the object.
///
/// Its display number is one of this process's own, not the lowest free one:
/// a server that is being stopped gives its number up before it removes its
/// socket, and would then remove the socket of a new server that took the
/// number meanwhile, which no client could reach any more. It keeps running
/// as it is when its last client leaves: by default it would reset then, and
/// a client connecting meanwhile (the program after the readiness check, or
/// its window after its own check for a display) would be refused.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
            const int display = 200 + (int(getpid()) + attempt * 7919) % 30000;
            if (!start(display))
                continue;
            // Ready when a client gets an answer; a server that gives none
            // for a third of the deadline is given up for one on another number.
            if (eventually(
                    [&] {
                        return std::system(("DISPLAY=" + name_ +
                                            " xdotool getdisplaygeometry >/dev/null 2>&1")
                                               .c_str()) == 0;
                    },
                    Deadline / 3))
                return;
            stop();
        }
    }
    ~VirtualDisplay() { stop(); }
    const std::string& name() const { return name_; }

private:
    /// Starts the server on `display`; false (and no server) when that
    /// display is taken or the server does not come up.
    bool start(int display)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string number = ":" + std::to_string(display);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", number.c_str(), "-displayfd", "3", "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number once it takes connections, and
        // ends without a word when the display is taken.
        char reply[16] = {};
        const ssize_t n = pid_ > 0 ? read(fds[0], reply, sizeof reply - 1) : -1;
        close(fds[0]);
        if (n > 0) {
            name_ = number;
            return true;
        }
        stop();
        return false;
    }

    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        name_.clear();
    }

    pid_t pid_ = -1;
    std::string name_;
};

/// The window system's libraries (D-Bus, the GL drivers) keep memory to the
/// end of the process: a build with the leak checker must not count it as ours.
std::string withoutLeakChecks()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options && *options ? options + std::string(":") : "") +
           "detect_leaks=0";
}

/// The program running in the background with some settings.
class Background {
public:
    Background(const std::string& directory, std::vector<std::string> environment,
               std::vector<std::string> arguments, const std::string& input = "/dev/null")
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            environment.push_back(withoutLeakChecks());
            for (const std::string& setting : environment)
                putenv(const_cast<char*>(setting.c_str()));
            const int keys = open(input.c_str(), O_RDONLY);
            const int null = open("/dev/null", O_RDWR);
            dup2(keys, 0);
            dup2(null, 1);
            std::vector<char*> argv{const_cast<char*>(QUARVIX_BINARY)};
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(QUARVIX_BINARY, argv.data());
            _exit(127);
        }
    }
    ~Background()
    {
        if (pid_ > 0 && !finished()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool finished()
    {
        if (status_ >= 0)
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
        return true;
    }
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

/// Succeeds once the program has ended, whatever its status.
testing::AssertionResult ends(Background& quarvix)
{
    if (eventually([&] { return quarvix.finished(); }, Deadline))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the program is still running after " << Deadline.count() << " s";
}

/// Succeeds once `path` has something in it; the program takes a
/// picture's snapshot when it has drawn it whole. Fails at once when the
/// program ends without it.
testing::AssertionResult written(const std::string& path, Background& quarvix)
{
    const auto there = [&] { return !readFile(path).empty(); };
    if (eventually([&] { return there() || quarvix.finished(); }, Deadline) && there())
        return testing::AssertionSuccess();
    if (quarvix.finished())
        return testing::AssertionFailure()
               << path << " is not there; the program ended with " << quarvix.status();
    return testing::AssertionFailure()
           << path << " is not there after " << Deadline.count() << " s";
}

/// Types `key` into `window` once it has the focus. The focus is waited
/// for, within the deadline.
void typeInto(const std::string& x, const std::string& window, const std::string& key)
{
    commandLine(x + "timeout " + std::to_string(Deadline.count()) + " xdotool windowfocus --sync " +
                window + " key --clearmodifiers " + key);
}

/// The first window whose name holds `name`, waited for until the program
/// ends; empty when it never comes. Looked up once the picture is drawn:
/// the window first made may be replaced by another of the same name when
/// its renderer is set up.
std::string windowNamed(const std::string& x, const std::string& name, Background& quarvix)
{
    std::string window;
    eventually(
        [&] {
            window =
                commandLine(x + "xdotool search --name '" + name + "' 2>/dev/null | head -n 1");
            return !window.empty() || quarvix.finished();
        },
        Deadline);
    return window;
}

TEST(WindowEndToEnd, WindowShowsThePictureAndTakesKeys)
{
    if (!haveProgram("Xvfb") || !haveProgram("xdotool") || !haveProgram("import") ||
        !haveProgram("convert"))
        GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + display.name() + " ";
    struct Case {
        const char* mode;
        const char* size;
    } cases[] = {
        {"/MODE:4", "800x600"}, // 15-bit pixels
        {"/MODE:6", "640x480"}, // DAC indices, VESA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        Background quarvix(QUARVIX_SOURCE_DIR "/samples",
                           {"DISPLAY=" + display.name(), "QUARVIX_DISPLAY=window",
                            "QUARVIX_SOUND=off", "QUARVIX_SNAPSHOT=" + dir.path()},
                           {"ROSE.TGA", c.mode});
        // The run shows its one picture and waits for a key.
        const std::string shot = dir.path() + "/screen-001.png";
        ASSERT_TRUE(written(shot, quarvix));
        const std::string window = windowNamed(x, "ROSE.TGA - 1 of 1", quarvix);
        ASSERT_FALSE(window.empty()) << "no window; the program ended with " << quarvix.status();

        // A screenshot of the window equals the board's screen (its snapshot), pixel for pixel.
        const std::string picture = dir.path() + "/window.png";
        const bool same = eventually(
            [&] {
                commandLine(x + "import -window " + window + " '" + picture + "' 2>&1");
                const std::string board =
                    commandLine("convert '" + shot + "' rgb:- 2>/dev/null | md5sum");
                return commandLine("identify -format '%wx%h' '" + picture + "' 2>/dev/null") ==
                           c.size &&
                       commandLine("convert '" + picture + "' rgb:- | md5sum") == board;
            },
            Deadline);
        EXPECT_TRUE(same) << "window is "
                          << commandLine("identify -format '%wx%h' '" + picture + "' 2>&1");

        // A key typed into the window ends the wait; the run ends after its one picture.
        typeInto(x, window, "x");
        ASSERT_TRUE(ends(quarvix));
        EXPECT_EQ(quarvix.status(), 0);
    }
}

TEST(WindowEndToEnd, EscapeInTheWindowEndsTheRun)
{
    if (!haveProgram("Xvfb") || !haveProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + display.name() + " ";
    TempDir dir;
    Background quarvix(QUARVIX_SOURCE_DIR "/samples",
                       {"DISPLAY=" + display.name(), "QUARVIX_DISPLAY=window", "QUARVIX_SOUND=off",
                        "QUARVIX_SNAPSHOT=" + dir.path()},
                       {"*.TGA"});
    // Keys go in once a picture has been drawn (its snapshot is there): a
    // key pressed while drawing would only end the drawing.
    auto drawn = [&](const char* shot) { return written(dir.path() + "/" + shot, quarvix); };
    ASSERT_TRUE(drawn("screen-001.png"));
    const std::string window = windowNamed(x, " - 1 of 3", quarvix);
    ASSERT_FALSE(window.empty()) << "no window; the program ended with " << quarvix.status()
                                 << "; windows: "
                                 << commandLine(x + "xdotool search --name . getwindowname %@");
    // Space shows the next picture: the title follows.
    typeInto(x, window, "space");
    EXPECT_TRUE(eventually(
        [&] { return !commandLine(x + "xdotool search --name ' - 2 of 3' 2>/dev/null").empty(); },
        Deadline))
        << "windows: " << commandLine(x + "xdotool search --name . getwindowname %@");
    ASSERT_TRUE(drawn("screen-002.png"));
    typeInto(x, window, "Escape");
    ASSERT_TRUE(ends(quarvix));
    EXPECT_EQ(quarvix.status(), 0);
    EXPECT_TRUE(commandLine(x + "xdotool search --name ' of 3' 2>/dev/null").empty())
        << "the window is closed";
}

TEST(WindowEndToEnd, KeysScriptedOnStandardInputAnswerTheWindowsWaits)
{
    if (!haveProgram("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempDir dir;
    const std::string keys = dir.path() + "/keys";
    {
        std::ofstream script(keys, std::ios::binary);
        script << "a\x1b";
    }
    Background quarvix(QUARVIX_SOURCE_DIR "/samples",
                       {"DISPLAY=" + display.name(), "QUARVIX_DISPLAY=window", "QUARVIX_SOUND=off",
                        "QUARVIX_SNAPSHOT=" + dir.path()},
                       {"*.TGA"}, keys);
    // "a" shows the second picture, Escape ends the run there.
    ASSERT_TRUE(ends(quarvix));
    EXPECT_EQ(quarvix.status(), 0);
    EXPECT_FALSE(readFile(dir.path() + "/screen-002.png").empty());
    EXPECT_TRUE(readFile(dir.path() + "/screen-003.png").empty());
}

} // namespace

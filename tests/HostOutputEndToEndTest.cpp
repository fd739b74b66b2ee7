// tests/HostOutputEndToEndTest.cpp
// What the run writes besides the program's files: standard output that
// cannot take the text fails the run with a word on standard error, a full
// non-blocking pipe is waited on, a pipe whose reader has gone ends the run
// as it ends any program, and a snapshot that cannot be written fails it too.
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::shellQuoted;
using testing_support::TempDir;

/// A folder with one small picture, the program's work for the runs below.
struct Folder {
    Folder()
    {
        dir.write("A.TGA", testing_support::targaHeader(2, 1, 24, 0x20) + "\x11\x22\x33"
                                                                          "\x44\x55\x66");
    }
    TempDir dir;
};

/// Starts the program in `dir` with `arguments` (shell words), standard
/// output on `out` and standard error into the file "err" there; `before` is
/// shell text run first (a trap, a setting).
pid_t start(const TempDir& dir, const std::string& arguments, int out,
            const std::string& before = "")
{
    const std::string command = "cd " + shellQuoted(dir.path()) + " && " + before +
                                " QUARVIX_DISPLAY=none exec " + shellQuoted(QUARVIX_BINARY) + " " +
                                arguments + " </dev/null 2>err";
    const pid_t child = fork();
    if (child == 0) {
        // As a user's shell starts it, whatever the test's own parent ignores.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(out, STDOUT_FILENO);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int waitFor(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

/// What the run writes to a regular file, and its status.
std::string outputToFile(const TempDir& dir, const std::string& arguments, int& status)
{
    const int file = open((dir.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    status = waitFor(start(dir, arguments, file));
    close(file);
    return dir.read("out");
}

TEST(StandardOutput, AFullDeviceIsAWriteErrorWithStatusOne)
{
    const struct {
        const char* arguments;
        int exitStatus;
        const char* made = nullptr; ///< a file the job still makes
        const char* before = "";
    } cases[] = {
        {"/INFO '*.*'", 1},
        {"/H", 1},
        {"--help", 1},
        {"--version", 1},
        {"/CONV A.TGA", 1, "A.ORX"},
        // The job's own failure is the status, and the write error is said too.
        {"A.TGA /MODE:5", 204, nullptr, "export QUARVIX_BOARD=et4000;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Folder folder;
        const int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        const int status = waitFor(start(folder.dir, c.arguments, full, c.before));
        close(full);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        EXPECT_NE(folder.dir.read("err").find("quarvix: write error: No space left on device\n"),
                  std::string::npos)
            << folder.dir.read("err");
        if (c.made) {
            EXPECT_TRUE(fs::exists(folder.dir.path() + "/" + c.made));
        }
    }
}

TEST(StandardOutput, AFullNonBlockingPipeIsWaitedOnUntilItsReaderTakesEverything)
{
    Folder folder;
    int status = -1;
    const std::string expected = outputToFile(folder.dir, "/H", status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(expected.empty());

    // The pipe is full before the run starts, and its reader comes late.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    (void)fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    std::string filler;
    for (const std::string block(512, 'f'); write(ends[1], block.data(), block.size()) > 0;)
        filler += block;
    const pid_t child = start(folder.dir, "/H", ends[1]);
    close(ends[1]);
    // A run that lost its output instead of waiting ends meanwhile.
    int early = 0;
    const bool ended = testing_support::eventually(
        [&] { return waitpid(child, &early, WNOHANG) == child; }, std::chrono::milliseconds(300));
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, size_t(n));
    close(ends[0]);
    status = ended ? early : waitFor(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << folder.dir.read("err");
    EXPECT_EQ(got, filler + expected);
    EXPECT_EQ(folder.dir.read("err"), "");
}

TEST(StandardOutput, APipeWhoseReaderHasGone)
{
    // Ended by SIGPIPE without a word, as `cat | head` is; where the signal
    // is ignored, the failed write is said and fails the run.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE");
        Folder folder;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        const int status =
            waitFor(start(folder.dir, "/INFO '*.*'", ends[1], ignored ? "trap '' PIPE;" : ""));
        close(ends[1]);
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(folder.dir.read("err"), "quarvix: write error: Broken pipe\n");
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGPIPE);
            EXPECT_EQ(folder.dir.read("err"), "");
        }
    }
}

TEST(HostFiles, ASnapshotThatCannotBeWrittenIsSaidAndFailsTheRun)
{
    // Its folder is made, but not the folder's missing parent.
    Folder folder;
    const int nowhere = open("/dev/null", O_WRONLY);
    ASSERT_GE(nowhere, 0);
    const int status = waitFor(
        start(folder.dir, "A.TGA /PAUSE:-", nowhere, "export QUARVIX_SNAPSHOT=missing/shots;"));
    close(nowhere);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(folder.dir.read("err"),
              "quarvix: cannot write missing/shots/screen-001.png: No such file or directory\n");
    EXPECT_FALSE(fs::exists(folder.dir.path() + "/missing"));
}

} // namespace

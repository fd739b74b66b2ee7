// tests/FilesOnDiskEndToEndTest.cpp
// What a run leaves on disk when it ends badly: no temporary file after a
// fatal signal, and a file-size limit reported as a failed write.
#include "host/Tty.h"
#include "pc/HostFileSystem.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::runCommand;
using testing_support::shellQuoted;
using testing_support::TempDir;

/// The names in a directory that are not `kept`.
std::vector<std::string> leftOver(const std::string& directory,
                                  const std::vector<std::string>& kept)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
            names.push_back(name);
    }
    return names;
}

TEST(FilesOnDisk, AFatalSignalRemovesTheLiveTemporaryFiles)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        dir.write("DESCRIPT.ION", "A.TGA one\r\n");
        dir.write("deep/folder/B.ORX", "old");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pc::HostFileSystem files(dir.path(), dir.path());
            std::string conversion, description, removed, renamed;
            // The conversion's output and a description file on the way, and
            // two temporaries that were done with before the signal.
            const bool made = files.createReplacement("DEEP\\FOLDER\\B.ORX", conversion) &&
                              files.createReplacement("DESCRIPT.ION", description) &&
                              files.createTemporary("", removed) && files.remove(removed) &&
                              files.createTemporary("", renamed) && files.rename(renamed, "C.TGA");
            if (!made)
                _exit(99);
            // A signal ignored when a run starts stays ignored, as a script's
            // background job has SIGINT and SIGQUIT.
            std::signal(signal, SIG_DFL);
            host::tty::installSignalHandlers();
            raise(signal);
            _exit(98);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(leftOver(dir.path(), {"DESCRIPT.ION", "deep", "C.TGA"}),
                  std::vector<std::string>());
        EXPECT_EQ(leftOver(dir.path() + "/deep/folder", {"B.ORX"}), std::vector<std::string>());
    }
}

/// A 24-bit Targa of noise, large enough that converting it takes a while.
std::string noisyTarga(uint16_t width, uint16_t height)
{
    std::string bytes = testing_support::targaHeader(width, height, 24, 0x20);
    uint32_t seed = 12345;
    bytes.reserve(bytes.size() + size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height * 3; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(char(seed >> 24));
    }
    return bytes;
}

/// Whether a conversion into `dir` is under way: some file beside the source
/// has been written to, and no destination has taken its place yet. From its
/// first write on, the run knows its temporary file as one to remove (a file
/// that merely exists may have been made an instant before that).
bool conversionUnderWay(const std::string& dir)
{
    bool written = false;
    for (const std::string& name : leftOver(dir, {"BIG.TGA"})) {
        if (name == "BIG.ORX")
            return false;
        std::error_code error;
        const auto size = fs::file_size(fs::path(dir) / name, error);
        written = written || (!error && size > 0);
    }
    return written;
}

TEST(FilesOnDisk, TerminatingAConversionLeavesNoTemporaryFile)
{
    // The run is stopped again and again until it is seen, stopped, in the
    // middle of its conversion; the signal is sent while it stands still, so
    // it arrives with the temporary file live however fast the machine is. A
    // run that ends before it is caught is made again with a taller picture.
    for (uint16_t height = 600;; height = uint16_t(height * 2)) {
        SCOPED_TRACE(height);
        TempDir dir;
        dir.write("BIG.TGA", noisyTarga(1600, height));
        const std::string command = "cd " + shellQuoted(dir.path()) +
                                    " && QUARVIX_DISPLAY=none exec " + shellQuoted(QUARVIX_BINARY) +
                                    " /CONV BIG.TGA /COLORS:256 </dev/null >/dev/null 2>&1";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        bool caught = false;
        while (!caught) {
            ASSERT_EQ(kill(child, SIGSTOP), 0);
            ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
            if (!WIFSTOPPED(status))
                break; // the run ended before it was caught
            caught = conversionUnderWay(dir.path());
            if (!caught) {
                ASSERT_EQ(kill(child, SIGCONT), 0);
                usleep(500);
            }
        }
        if (caught) {
            ASSERT_EQ(kill(child, SIGTERM), 0);
            ASSERT_EQ(kill(child, SIGCONT), 0);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            EXPECT_EQ(leftOver(dir.path(), {"BIG.TGA"}), std::vector<std::string>());
            return;
        }
        ASSERT_LT(height, 9600) << "the conversion was never caught under way";
    }
}

TEST(FilesOnDisk, AFileSizeLimitIsAFailedWriteWithStatusOne)
{
    TempDir dir;
    fs::copy_file(fs::path(QUARVIX_SOURCE_DIR) / "samples" / "SUNSET.TGA",
                  fs::path(dir.path()) / "SUNSET.TGA");
    int status = -1;
    const std::string output =
        runCommand("cd " + shellQuoted(dir.path()) + " && ulimit -f 4 && QUARVIX_DISPLAY=none " +
                       shellQuoted(QUARVIX_BINARY) + " /CONV SUNSET.TGA /COMP:NONE </dev/null 2>&1",
                   &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("Could not write destination file!"), std::string::npos) << output;
    EXPECT_EQ(leftOver(dir.path(), {"SUNSET.TGA"}), std::vector<std::string>());
}

} // namespace

// tests/SharedFoldersTest.cpp
// The program end to end where files are not all its own: one file named in
// several ways, destinations that are no regular file or another user's
// link, a temporary swapped under the run, and another run's lock.
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::runQuarvix;
using testing_support::screenText;
using testing_support::shellQuoted;
using testing_support::TempDir;

namespace {

// Each test works on copies of these pictures in its own TempDir, so a run's outputs never land
// among the samples. On screen ROSE.TGA lists as 70x46 and SUNSET.TGA as 320x200, which is how the
// tests tell which picture a run read.
const fs::path Samples = fs::path(QUARVIX_SOURCE_DIR) / "samples";

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

/// The program run headless in `directory` through the shell as `prefix`
/// says (another user, say), all its output as the result.
std::string runIn(const std::string& directory, const std::string& arguments, int& status,
                  const std::string& prefix = "")
{
    // The display variable stands before the prefix, so a command such as setpriv receives it and
    // hands it on to the program. The folder and the program's path are quoted, but the arguments
    // and the prefix are left for the shell to split into words. A failed cd skips the run, and
    // the empty standard input means nothing can wait for a key from it.
    return runCommand("cd " + shellQuoted(directory) + " && QUARVIX_DISPLAY=none " + prefix + " " +
                          shellQuoted(QUARVIX_BINARY) + " " + arguments + " </dev/null 2>&1",
                      &status);
}

} // namespace

TEST(SharedFolders, OneFileNamedInSeveralWaysIsHandledOnce)
{
    TempDir dir;
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "P.TGA");
    fs::create_directory(dir.path() + "/sub");
    // The sub folder has to exist for sub/../P.TGA to resolve on the host. No file is spelled
    // p.tga, so that name can only reach P.TGA by ignoring case.
    const std::vector<std::string> spellings = {"P.TGA",    "./P.TGA", "sub/../P.TGA",
                                                ".//P.TGA", "C:P.TGA", "p.tga"};
    for (const char* job : {"/INFO", "/4DOS", "/CONV"}) {
        SCOPED_TRACE(job);
        std::vector<std::string> arguments = {job, "/PAUSE:-"};
        arguments.insert(arguments.end(), spellings.begin(), spellings.end());
        // A fresh machine for each job keeps the screen to that job's output, while the directory
        // carries over from one job to the next.
        pc::Machine machine(testing_support::inDirectory(dir));
        ASSERT_EQ(runQuarvix(machine, arguments), 0);
        const std::string screen = screenText(machine);
        if (std::string(job) == "/CONV")
            EXPECT_NE(screen.find("Number of Files: 1"), std::string::npos) << screen;
        else
            EXPECT_EQ(occurrences(screen, "70x46"), 1u) << screen;
    }
    // Six spellings went to /4DOS, so a second line here would mean that one of them was taken for
    // another file.
    EXPECT_EQ(dir.read("DESCRIPT.ION"), "P.TGA Targa [70x46x16.8m]\r\n");
}

TEST(SharedFolders, NamesThatDifferOnlyInCaseStayTwoFilesWhenNamedApart)
{
    TempDir dir;
    fs::copy_file(Samples / "SUNSET.TGA", fs::path(dir.path()) / "CASE.TGA");
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "case.tga");
    pc::Machine lister(testing_support::inDirectory(dir));
    // Both names exist exactly as typed, so neither may fall back on the other by ignoring case or
    // be dropped as a duplicate.
    ASSERT_EQ(runQuarvix(lister, {"/INFO", "case.tga", "CASE.TGA", "/PAUSE:-"}), 0);
    const std::string screen = screenText(lister);
    EXPECT_EQ(occurrences(screen, "320x200"), 1u) << screen;
    EXPECT_EQ(occurrences(screen, "70x46"), 1u) << screen;

    pc::Machine converter(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(converter, {"/CONV", "case.tga", "CASE.TGA"}), 0);
    EXPECT_NE(screenText(converter).find("Number of Files: 2"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() + "/CASE.ORX"));
    // Both sources ask for CASE.ORX, so the second conversion has to move on to a numbered
    // extension instead of overwriting the first.
    EXPECT_TRUE(fs::exists(dir.path() + "/CASE.OR1"));
}

TEST(SharedFolders, AConversionOntoALinkToADeviceChangesNothingAndFails)
{
    TempDir dir;
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "P.TGA");
    fs::create_symlink("/dev/null", dir.path() + "/P.ORX");
    int status = 0;
    const std::string output = runIn(dir.path(), "/CONV P.TGA", status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("Could not open destination file!"), std::string::npos) << output;
    EXPECT_EQ(output.find("Converted Size"), std::string::npos) << output;
    // This reads the link itself without following it, so a link replaced by a regular file would
    // fail here.
    EXPECT_EQ(fs::read_symlink(dir.path() + "/P.ORX"), "/dev/null");
    // The two entries are P.TGA and the link P.ORX; a temporary file left over would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2) << "nothing left behind";
}

namespace {

/// Puts a link to `victim` in the place of the conversion's temporary file
/// the first time the keyboard is polled, as whoever may rename it could.
class SwapTemporary : public pc::MachineHost {
public:
    SwapTemporary(std::string directory, std::string victim)
        : directory_(std::move(directory)), victim_(std::move(victim))
    {
    }
    void keyboardPolled(pc::Machine&) override
    {
        // Polls that come before the temporary file exists find nothing and leave the flag unset,
        // so the search is repeated until one swap has been made.
        if (swapped_)
            return;
        for (const auto& entry : fs::directory_iterator(directory_)) {
            if (entry.path().filename().string().starts_with(".QVX")) {
                // The real temporary is moved aside first because a link cannot be created under a
                // name that is still taken.
                fs::rename(entry.path(), directory_ + "/moved");
                fs::create_symlink(victim_, entry.path());
                swapped_ = true;
            }
        }
    }
    // Answers any wait for a key with Enter, so a prompt cannot hang the test.
    void keyboardWait(pc::Machine& machine) override { machine.typeKey('\r'); }
    bool swapped() const { return swapped_; }

private:
    std::string directory_;
    std::string victim_;
    bool swapped_ = false;
};

} // namespace

TEST(SharedFolders, ATemporarySwappedForALinkDuringTheConversionIsNotPutInPlace)
{
    TempDir dir;
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "P.TGA");
    dir.write("P.ORX", "earlier");
    const std::string victim = dir.write("victim", "precious");
    pc::Machine machine(testing_support::inDirectory(dir));
    SwapTemporary host(dir.path(), victim);
    machine.setHost(&host);
    EXPECT_EQ(runQuarvix(machine, {"/CONV", "P.TGA"}), 1);
    // The host is declared after the machine and is destroyed before it, so it is detached here to
    // leave the machine no dangling pointer.
    machine.setHost(nullptr);
    // Without a swap the checks on the two files would prove nothing about links.
    ASSERT_TRUE(host.swapped());
    EXPECT_NE(screenText(machine).find("Could not write destination file!"), std::string::npos);
    EXPECT_EQ(dir.read("P.ORX"), "earlier");
    EXPECT_EQ(readFile(victim), "precious");
}

TEST(SharedFolders, AnotherUsersLinkIsNotWrittenThroughByASecondUser)
{
    if (geteuid() != 0 || !testing_support::haveProgram("setpriv"))
        GTEST_SKIP() << "running as another user needs the superuser and setpriv";
    // A folder everyone may write to, as /tmp is; the run is nobody's, and
    // a third user has planted links to nobody's own file.
    TempDir dir;
    // The second user must be able to pass through the outer directory to reach the shared one.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string shared = dir.path() + "/shared";
    fs::create_directory(shared);
    // The mode is set explicitly because the umask can trim what create_directory gives. The
    // leading 1 is the sticky bit, which lets users remove or rename only their own entries.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string picture = shared + "/P.TGA";
    fs::copy_file(Samples / "ROSE.TGA", picture);
    ASSERT_EQ(chmod(picture.c_str(), 0644), 0);
    const std::string own = shared + "/own";
    std::ofstream(own) << "nobody's own";
    // The target belongs to the user the run will have, so file permissions alone would not stop a
    // write through the link.
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    for (const char* name : {"P.ORX", "DESCRIPT.ION"}) {
        fs::create_symlink(own, shared + "/" + name);
        // lchown changes the owner of the link; chown would follow it and give away the target
        // instead.
        ASSERT_EQ(lchown((shared + "/" + name).c_str(), 12345, 12345), 0);
    }
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    int status = 0;
    std::string output = runIn(shared, "/CONV P.TGA", status, asNobody);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("Could not open destination file!"), std::string::npos) << output;
    output = runIn(shared, "/4DOS P.TGA /PAUSE:-", status, asNobody);
    EXPECT_EQ(readFile(own), "nobody's own") << output;
    for (const char* name : {"P.ORX", "DESCRIPT.ION"})
        EXPECT_TRUE(fs::is_symlink(shared + "/" + name)) << name;
}

TEST(SharedFolders, AWaitForAnotherRunsLockIsToldAndCtrlCEndsIt)
{
    TempDir dir;
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "P.TGA");
    // This process holds the folder's lock, as another run would.
    const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so the program's own open of the folder
    // conflicts with this one.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (chdir(dir.path().c_str()) != 0)
            _exit(126);
        setenv("QUARVIX_DISPLAY", "none", 1);
        execl(QUARVIX_BINARY, QUARVIX_BINARY, "/4DOS", "P.TGA", "/PAUSE:-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The write end is closed before the watchdog is forked, so the watchdog holds no copy of it.
    // Otherwise the read loop would see no end of file when the program ends without a word.
    close(errors[1]);
    // A run that never tells of its wait is ended after a long while, so
    // that it fails instead of hanging.
    const pid_t watchdog = fork();
    ASSERT_GE(watchdog, 0);
    if (watchdog == 0) {
        sleep(30);
        kill(child, SIGKILL);
        _exit(0);
    }
    // Read standard error until the wait is told (or the run ends).
    std::string told;
    char buffer[256];
    // A read may return only part of the line, so the pieces are gathered until a newline arrives.
    while (told.find('\n') == std::string::npos) {
        const ssize_t got = read(errors[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        told.append(buffer, size_t(got));
    }
    // The interrupt goes out only after the message has come, so it meets a run that is already
    // waiting.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    kill(watchdog, SIGKILL);
    waitpid(watchdog, nullptr, 0);
    close(errors[0]);
    // The lock is held until the child has been reaped, so the run could not have obtained it at
    // any point.
    close(held);
    EXPECT_NE(told.find("waiting for another run's lock on the folder " + dir.path()),
              std::string::npos)
        << told;
    // Either ending counts: death by the signal itself, or the shell's convention of 128 plus the
    // signal number, which for SIGINT is 128 + 2 = 130.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 130))
        << status;
    EXPECT_FALSE(fs::exists(dir.path() + "/DESCRIPT.ION"));
}

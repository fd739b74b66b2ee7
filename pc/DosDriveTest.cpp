// pc/DosDriveTest.cpp
// The drive's temporaries and replacements over both volumes: names already
// taken, what may stand where a file is replaced, a temporary swapped under
// the run, links in shared folders, and the wait for another run's lock.
#include "pc/HostFileSystem.h"
#include "pc/MemoryFileSystem.h"

#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

/// Writes `bytes` into a new file through the handle the drive made it with.
bool fill(pc::DosFile& file, const std::string& bytes)
{
    return file.write(bytes.data(), bytes.size()) && file.close();
}

/// The names in a host directory, sorted.
std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(DosDrive, ATakenTemporaryNameNeverBlocksTheJob)
{
    // In memory the names come in a fixed order: .QVX0.TMP, .QVX1.TMP, ...
    // Each of the first ones is taken by something else.
    pc::MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile(".QVX0.TMP", "a file"));
    ASSERT_TRUE(memory.addFile(".qvx1.tmp", "a case twin"));
    ASSERT_TRUE(memory.addDirectory(".QVX2.TMP"));
    ASSERT_TRUE(memory.addDevice(".QVX3.TMP"));
    std::string temporary;
    pc::DosFileHandle file = memory.createTemporary("", temporary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(temporary, ".QVX4.TMP");
    EXPECT_EQ(*memory.contents(".qvx1.tmp"), "a case twin");

    // On the host, the names an earlier run with this process number would
    // have taken (as in a container, where every run is process 1).
    TempDir dir;
    const std::string pid = std::to_string(getpid());
    dir.write(".qvx" + pid + "_0.tmp", "twin");
    fs::create_directory(dir.path() + "/.QVX" + pid + "_1.TMP");
    ASSERT_EQ(mkfifo((dir.path() + "/.QVX" + pid + "_2.TMP").c_str(), 0600), 0);
    fs::create_symlink("/nowhere", dir.path() + "/.QVX" + pid + "_3.TMP");
    dir.write("P.ORX", "old");
    pc::HostFileSystem host(dir.path());
    file = host.createReplacement("P.ORX", temporary);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(fill(*file, "new"));
    ASSERT_TRUE(host.replace(temporary, "P.ORX"));
    EXPECT_EQ(dir.read("P.ORX"), "new");
    EXPECT_EQ(namesIn(dir.path()).size(), 5u) << "the four planted names and P.ORX";
}

TEST(DosDrive, NothingButARegularFileIsReplaced)
{
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> plant;
    };
    const Case cases[] = {
        {"a link to a device",
         [](const TempDir& dir) { fs::create_symlink("/dev/null", dir.path() + "/P.ORX"); }},
        {"a FIFO", [](const TempDir& dir) { mkfifo((dir.path() + "/P.ORX").c_str(), 0600); }},
        {"a folder", [](const TempDir& dir) { fs::create_directory(dir.path() + "/P.ORX"); }},
        {"a link to a folder",
         [](const TempDir& dir) {
             fs::create_directory(dir.path() + "/sub");
             fs::create_symlink("sub", dir.path() + "/P.ORX");
         }},
        {"a link that leads round in a circle",
         [](const TempDir& dir) { fs::create_symlink("P.ORX", dir.path() + "/P.ORX"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.plant(dir);
        const std::vector<std::string> before = namesIn(dir.path());
        pc::HostFileSystem files(dir.path());
        std::string temporary;
        EXPECT_EQ(files.createReplacement("P.ORX", temporary), nullptr);
        // Planted after the temporary was made, it is still not written.
        fs::remove_all(dir.path() + "/P.ORX");
        fs::remove_all(dir.path() + "/sub");
        pc::DosFileHandle file = files.createReplacement("P.ORX", temporary);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(fill(*file, "data"));
        c.plant(dir);
        EXPECT_FALSE(files.replace(temporary, "P.ORX"));
        ASSERT_TRUE(files.remove(temporary));
        EXPECT_EQ(namesIn(dir.path()), before);
    }
}

TEST(DosDrive, ATemporarySwappedUnderTheRunIsNeverPutInPlace)
{
    // Whoever may rename the temporary (the owner it is given, in a shared
    // folder) puts a link to another file at its name.
    TempDir dir;
    dir.write("P.ORX", "old");
    const std::string victim = dir.write("victim", "precious");
    pc::HostFileSystem files(dir.path());
    std::string temporary;
    pc::DosFileHandle file = files.createReplacement("P.ORX", temporary);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->write("new", 3));
    const std::string made = dir.path() + "/" + temporary;
    fs::rename(made, dir.path() + "/moved");
    fs::create_symlink(victim, made);
    ASSERT_TRUE(file->close());
    EXPECT_FALSE(files.replace(temporary, "P.ORX"));
    EXPECT_EQ(dir.read("P.ORX"), "old");
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(made)) << "left as it was found";
}

namespace {

/// Runs as root only: gives an entry (a link itself, not its target) to a
/// user and a group.
void giveAway(const std::string& path, uid_t user)
{
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

constexpr uid_t Nobody = 65534;
constexpr uid_t Stranger = 12345;

} // namespace

TEST(DosDrive, ALinkInASharedFolderIsFollowedOnlyWhenItsOwnerIsTrusted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving links to other users needs the superuser";
    struct Case {
        const char* what;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", 0, Nobody, false},
        {"the running user's link", 0, 0, true},
        {"the folder owner's link", Nobody, Nobody, true},
        {"a stranger's link in another's folder", Nobody, Stranger, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string shared = dir.path() + "/shared";
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        giveAway(shared, c.folderOwner);
        const std::string victim = dir.write("victim", "root's own");
        for (const char* name : {"P.ORX", "DESCRIPT.ION"}) {
            fs::create_symlink(victim, shared + "/" + name);
            giveAway(shared + "/" + name, c.linkOwner);
        }
        pc::HostFileSystem files(shared);
        for (const char* name : {"P.ORX", "DESCRIPT.ION"}) {
            SCOPED_TRACE(name);
            std::string temporary;
            pc::DosFileHandle file = files.createReplacement(name, temporary);
            EXPECT_EQ(file != nullptr, c.followed);
            if (file) {
                ASSERT_TRUE(fill(*file, "new"));
                EXPECT_TRUE(files.replace(temporary, name));
            }
            EXPECT_TRUE(fs::is_symlink(shared + "/" + name));
            EXPECT_EQ(readFile(victim), c.followed ? "new" : "root's own");
            dir.write("victim", "root's own");
        }
        pc::FileStatus status;
        ASSERT_TRUE(files.fileStatus("P.ORX", status));
        EXPECT_EQ(status.regular, c.followed);
        EXPECT_EQ(files.openFile("P.ORX", pc::OpenMode::Read) != nullptr, c.followed);
        EXPECT_EQ(files.search("*.ORX", 0).size(), c.followed ? 1u : 0u);
    }
}

TEST(DosDrive, AReplacementGetsTheOldOwnerOnlyOnceFilledAndInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs the superuser";
    TempDir dir;
    const std::string old = dir.write("P.ORX", "old");
    ASSERT_EQ(chown(old.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    pc::HostFileSystem files(dir.path());
    std::string temporary;
    pc::DosFileHandle file = files.createReplacement("P.ORX", temporary);
    ASSERT_NE(file, nullptr);
    // While it is filled, only the run can reach it.
    struct stat info;
    ASSERT_EQ(lstat((dir.path() + "/" + temporary).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_TRUE(fill(*file, "new"));
    ASSERT_TRUE(files.replace(temporary, "P.ORX"));
    ASSERT_EQ(lstat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, Nobody);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(old), "new");
}

TEST(DosDrive, ALockHeldByAnotherProcessIsWaitedForAloud)
{
    TempDir dir;
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        (void)!write(ready[1], "r", 1);
        char byte;
        (void)!read(release[0], &byte, 1); // until told, or until the test is gone
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder took the lock";

    pc::HostFileSystem files(dir.path());
    files.setLockPatience(20);
    std::vector<std::string> told;
    files.setLockWaitNotice([&](const std::string& folder) {
        told.push_back(folder);
        // Word of the wait came: the holder lets go, and the wait ends.
        (void)!write(release[1], "x", 1);
    });
    // Without word of the wait the holder would never let go: it is ended
    // after a long while, so that a missing word fails instead of hanging.
    const pid_t watchdog = fork();
    ASSERT_GE(watchdog, 0);
    if (watchdog == 0) {
        sleep(30);
        kill(holder, SIGKILL);
        _exit(0);
    }
    const pc::DosLockHandle lock = files.lockExclusive("DESCRIPT.ION");
    kill(watchdog, SIGKILL);
    waitpid(watchdog, nullptr, 0);
    close(release[1]);
    close(ready[0]);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_NE(lock, nullptr);
    EXPECT_EQ(told, std::vector<std::string>{dir.path()});
}

TEST(DosDrive, AnOperationCostsTheSameInADeepFolderAsAtTheTop)
{
    // Each folder is opened and read once per run; after that, what an
    // operation asks of the volume does not grow with the folder's depth.
    struct Call {
        const char* what;
        std::function<bool(pc::DosDirectory&, const std::string&)> call;
    };
    const Call calls[] = {
        {"status",
         [](pc::DosDirectory& dos, const std::string& at) {
             pc::FileStatus status;
             return dos.fileStatus(at + "P.TGA", status);
         }},
        {"open",
         [](pc::DosDirectory& dos, const std::string& at) {
             return dos.openFile(at + "p.tga", pc::OpenMode::Read) != nullptr;
         }},
        {"search",
         [](pc::DosDirectory& dos, const std::string& at) {
             pc::DosSearch search;
             return dos.findFirst(at + "*.TGA", 0, search);
         }},
        {"replace",
         [](pc::DosDirectory& dos, const std::string& at) {
             std::string temporary;
             pc::DosFileHandle file = dos.createReplacement(at + "P.ORX", temporary);
             return file && fill(*file, "x") && dos.replace(temporary, at + "P.ORX");
         }},
    };
    std::string deep;
    for (int level = 0; level < 64; ++level)
        deep += "Folder" + std::to_string(level) + "/";
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        unsigned cost[2] = {};
        for (int d = 0; d < 2; ++d) {
            const std::string stored = d == 0 ? "top/" : deep;
            pc::MemoryFileSystem memory;
            ASSERT_TRUE(memory.addFile(stored + "P.TGA", "picture"));
            std::string dosPath = stored;
            std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
            ASSERT_TRUE(call.call(memory, dosPath)) << "once to reach the folder";
            const unsigned before = memory.volumeCalls();
            ASSERT_TRUE(call.call(memory, dosPath));
            cost[d] = memory.volumeCalls() - before;
        }
        EXPECT_EQ(cost[1], cost[0]);
        EXPECT_LE(cost[0], 16u) << "a handful of calls";
    }
}

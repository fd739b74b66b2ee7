// host/OutputFileTest.cpp
// The host's own files in a folder where someone else may have planted a
// link to a victim file, a FIFO or a folder: the snapshot, the monochrome
// file and the WAV file each go in place whole and leave what was planted alone.
#include "host/OutputFile.h"
#include "host/Mono.h"
#include "host/Snapshot.h"
#include "host/Sound.h"
#include "host/Tty.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

/// Something planted at a name before the run.
enum class Planted { LinkToVictim, Fifo, Folder, File };

struct Plant {
    const char* name;
    Planted kind;
};

constexpr Plant Plants[] = {{"a link to a victim file", Planted::LinkToVictim},
                            {"a FIFO", Planted::Fifo},
                            {"a folder", Planted::Folder},
                            {"a file", Planted::File}};

/// Plants `kind` at `path`; the victim file is `victim`.
void plant(Planted kind, const std::string& path, const std::string& victim)
{
    switch (kind) {
    case Planted::LinkToVictim:
        ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
        break;
    case Planted::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
        break;
    case Planted::Folder:
        ASSERT_TRUE(fs::create_directory(path));
        break;
    case Planted::File:
        ASSERT_EQ(::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)), 0);
        break;
    }
}

/// One writer of the host, writing its file `name` in folder `dir`. True
/// when it says the file was written.
struct Writer {
    const char* what;
    const char* name;
    std::function<bool(const std::string& dir)> write;
};

std::vector<Writer> writers()
{
    return {
        {"a snapshot", "screen-001.png",
         [](const std::string& dir) {
             pc::SvgaBoard board(pc::BoardKind::Et4000WithVesa);
             SnapshotSeries series(dir);
             return board.setHiColorMode(0x13) && series.take(board);
         }},
        {"the monochrome file", "mono.txt",
         [](const std::string& dir) {
             MonoDisplay mono(dir + "/mono.txt");
             mono.record(std::vector<uint8_t>(80 * 25 * 2, 'M'));
             return !mono.failed();
         }},
        {"the WAV file", "chime.wav",
         [](const std::string& dir) {
             std::string error;
             return writeWav(dir + "/chime.wav", std::vector<int16_t>(100, 7), error);
         }},
    };
}

/// A reader held open on a planted FIFO, so that a write into it would
/// neither block nor pass unseen.
class FifoReader {
public:
    FifoReader(const std::string& path, bool fifo)
        : fd_(fifo ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1)
    {
    }
    ~FifoReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool gotNothing() const
    {
        char byte;
        return fd_ < 0 || ::read(fd_, &byte, 1) <= 0;
    }

private:
    int fd_;
};

/// The kind of what is at `path`, not following a link.
fs::file_type typeAt(const std::string& path)
{
    return fs::symlink_status(path).type();
}

TEST(OutputFile, APlantedTemporaryNameGivesWayToAFurtherOne)
{
    for (const Writer& writer : writers()) {
        for (const Plant& planted : Plants) {
            SCOPED_TRACE(std::string(writer.what) + ", " + planted.name);
            TempDir dir;
            const std::string victim = dir.write("victim", "precious");
            const std::string temporary = dir.path() + "/" + writer.name + ".part";
            plant(planted.kind, temporary, victim);
            const fs::file_type before = typeAt(temporary);
            const FifoReader reader(temporary, planted.kind == Planted::Fifo);

            EXPECT_TRUE(writer.write(dir.path()));
            EXPECT_EQ(typeAt(dir.path() + "/" + writer.name), fs::file_type::regular);
            EXPECT_GT(fs::file_size(dir.path() + "/" + writer.name), 0u);
            EXPECT_EQ(dir.read("victim"), "precious");
            EXPECT_EQ(typeAt(temporary), before);
            EXPECT_TRUE(reader.gotNothing());
            // Nothing else is left: the further temporary went in place.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                      3);
        }
    }
}

TEST(OutputFile, OnlyAFileOrNothingAtTheNameIsReplaced)
{
    for (const Writer& writer : writers()) {
        for (const Plant& planted : Plants) {
            SCOPED_TRACE(std::string(writer.what) + ", " + planted.name);
            TempDir dir;
            const std::string victim = dir.write("victim", "precious");
            const std::string path = dir.path() + "/" + writer.name;
            plant(planted.kind, path, victim);
            if (planted.kind == Planted::File) {
                ASSERT_EQ(chmod(path.c_str(), 0640), 0);
            }
            const fs::file_type before = typeAt(path);
            const FifoReader reader(path, planted.kind == Planted::Fifo);

            // A FIFO there is never opened, so the run neither blocks on it
            // nor writes into it.
            EXPECT_EQ(writer.write(dir.path()), planted.kind == Planted::File);
            EXPECT_TRUE(reader.gotNothing());
            EXPECT_EQ(dir.read("victim"), "precious");
            if (planted.kind == Planted::File) {
                EXPECT_GT(fs::file_size(path), 0u);
                struct stat replaced {};
                ASSERT_EQ(stat(path.c_str(), &replaced), 0);
                EXPECT_EQ(replaced.st_mode & 0777, 0640u) << "the permissions kept";
            } else
                EXPECT_EQ(typeAt(path), before);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                      2)
                << "a temporary left behind";
        }
    }
}

TEST(OutputFile, AMissingFolderIsReportedAndNotMade)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.what);
        TempDir dir;
        EXPECT_FALSE(writer.write(dir.path() + "/missing/folder"));
        EXPECT_FALSE(fs::exists(dir.path() + "/missing"));
    }
    std::string error;
    TempDir dir;
    EXPECT_FALSE(replaceFile(dir.path() + "/missing/file", "bytes", error));
    EXPECT_EQ(error, "No such file or directory");
    // The snapshot folder itself is made; its parent is not.
    Folder folder;
    EXPECT_FALSE(folder.open(dir.path() + "/missing/shots", true));
    EXPECT_FALSE(fs::exists(dir.path() + "/missing"));
    EXPECT_TRUE(folder.open(dir.path() + "/shots", true));
    EXPECT_TRUE(fs::is_directory(dir.path() + "/shots"));
}

TEST(OutputFile, AnEndingSignalWhileTheFileIsWrittenRemovesItsTemporary)
{
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The write passes a file-size limit of one byte; what that signal
        // does here is raise SIGTERM, so the run ends while the temporary
        // holds its first byte.
        const struct rlimit oneByte = {1, 1};
        setrlimit(RLIMIT_FSIZE, &oneByte);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGXFSZ, [](int) { raise(SIGTERM); });
        tty::installSignalHandlers();
        std::string error;
        (void)replaceFile(dir.path() + "/mono.txt", "two bytes", error);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace host

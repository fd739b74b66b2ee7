// pc/HostFileSystemTest.cpp
// DOS paths and wildcards over a real host directory.
#include "pc/HostFileSystem.h"

#include "tests/support/MachineFixture.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using pc::HostFileSystem;
using testing_support::TempDir;

namespace {

// Reduces search results to their names and keeps their order, so that comparing two lists checks
// the order of a search as well as its matches.
std::vector<std::string> names(const std::vector<pc::FindData>& found)
{
    std::vector<std::string> result;
    for (const pc::FindData& entry : found)
        result.push_back(entry.name);
    return result;
}

} // namespace

// Each row is tried on the static matcher alone, with no directory behind it. "A?.*" takes "AB"
// because the closing ".*" may stand for no extension, but it refuses "a.tga": the "?" must use up
// one character, and with the dot spent on it nothing is left to match the pattern's own dot.
TEST(HostFileSystem, WildcardsMatchLikeLongNameSearches)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.TGA", "sky.tga", true},
        {"*.TGA", "sky.tga.bak", false},
        {"*.TGA", "archive.old.tga", true},
        {"*.tga", "SKY.TGA", true},
        {"*", "sky.tga", true},
        {"*", "README", true},
        {"*.*", "sky.tga", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"A?.*", "ab.tga", true},
        {"A?.*", "AB", true},
        {"A?.*", "abc.tga", false},
        {"A?.*", "a.tga", false},
        {"?", "a", true},
        {"?", "", false},
        {"??.TGA", "ab.tga", true},
        {"SKY.TGA", "sky.tga", true},
        {"SKY.TGA", "sky.tg", false},
        {"S*Y*.T?A", "starry-night.tga", true},
        {"*NIGHT", "starry-night.tga", false},
        {"*.", "README", true},
        {"*.", "sky.tga", false},
        {"README.", "readme", true},
        {"?.", "a.", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        // The pattern and the name go into the failure message, since the expectation itself shows
        // only two booleans.
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(HostFileSystem::matchesWildcard(c.pattern, c.name), c.matches);
    }
}

// Fills one directory with names that should be found and names that should not, then checks what
// a search returns and in which order. The fixture needs a host file system that tells case apart,
// because both spellings of DESCRIPT.ION are written.
TEST(HostFileSystem, SearchFindsVisibleRegularFilesInAFixedOrder)
{
    TempDir dir;
    // The long name is 204 characters with its extension, far beyond 8.3. It sorts after
    // "link.tga" because "i" comes before "l" in the second place.
    const std::string longName(200, 'l');
    for (const std::string& name : std::vector<std::string>{
             "b.tga", "A.TGA", "c.Tga", "noext", "x.gif", ".hidden.tga", "descript.ion",
             "DESCRIPT.ION", "a:b.tga", "back\\slash.tga", longName + ".tga"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() + "/dir.tga");
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.tga").c_str(), 0600), 0);
    // A link is judged by what it leads to: the one to a regular file is found below, the one to a
    // directory is not.
    std::filesystem::create_symlink(dir.path() + "/b.tga", dir.path() + "/link.tga");
    std::filesystem::create_directory_symlink(dir.path() + "/dir.tga", dir.path() + "/dlink.tga");

    const HostFileSystem files(dir.path());
    EXPECT_EQ(names(files.search("*.TGA", 0)),
              (std::vector<std::string>{"A.TGA", "b.tga", "c.Tga", "link.tga", longName + ".tga"}));
    EXPECT_EQ(names(files.search("*", 0)),
              (std::vector<std::string>{"A.TGA", "b.tga", "c.Tga", "link.tga", longName + ".tga",
                                        "noext", "x.gif"}));
    // "noext" has no dot, so the two lists are equal only if the closing ".*" also accepts a name
    // without an extension.
    EXPECT_EQ(names(files.search("*.*", 0)), names(files.search("*", 0)));
    EXPECT_EQ(names(files.search("NOEXT", 0)), std::vector<std::string>{"noext"});
    EXPECT_TRUE(files.search("*.PCX", 0).empty());
    EXPECT_TRUE(files.search("DIR.TGA", 0).empty()) << "directories never match";
    EXPECT_TRUE(files.search("PIPE.TGA", 0).empty()) << "a FIFO would hang whoever opens it";
    EXPECT_TRUE(files.search("DESCRIPT.ION", 0).empty()) << "the description file is hidden";
    EXPECT_TRUE(files.search(".HIDDEN.TGA", 0).empty());

    // The size is 1 because every file here was written with the single byte "x"; 0x20 is the DOS
    // archive attribute.
    const std::vector<pc::FindData> found = files.search("A.TGA", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 1u);
    EXPECT_EQ(found[0].attributes, 0x20);
}

// Four files differ only in case, so each lookup has to choose. Capitals come before small letters
// byte-wise, which gives the order SKY.TGA, Sky.tga, sKy.tga, sky.TGA.
TEST(HostFileSystem, PathsResolveWithoutRegardToCase)
{
    TempDir dir;
    dir.write("Pics/Deep/Sky.tga", "x");
    dir.write("Pics/Deep/sky.TGA", "y");
    dir.write("Pics/Deep/SKY.TGA", "z");
    dir.write("Pics/Deep/sKy.tga", "w");
    // The drive's root and the current directory are the same folder here, so "C:\PICS" and "PICS"
    // must lead to the same place.
    const HostFileSystem files(dir.path(), dir.path());
    const std::string deep = dir.path() + "/Pics/Deep/";

    struct Case {
        const char* dosPath;
        std::string host;
    };
    // Folders take their stored spelling one component at a time, and from the first name that
    // does not exist the rest is kept as typed: "PICS\NOWHERE\X.TGA" becomes Pics/NOWHERE/X.TGA. A
    // ".." stays in the result and is not folded away.
    const Case cases[] = {
        {"PICS\\DEEP\\SKY.TGA", deep + "SKY.TGA"}, // exact match first
        {"pics/deep/sky.TGA", deep + "sky.TGA"},
        {"PICS\\DEEP\\SKY.tga", deep + "SKY.TGA"},     // else the first byte-wise
        {"C:\\PICS\\DEEP\\SKY.TGA", deep + "SKY.TGA"}, // the drive's root
        {"\\pics\\deep\\sKy.tga", deep + "sKy.tga"},
        {"d:PICS\\DEEP\\NEW.ORX", deep + "NEW.ORX"}, // a new name is kept as given
        {"PICS\\NOWHERE\\X.TGA", dir.path() + "/Pics/NOWHERE/X.TGA"},
        {"PICS\\DEEP\\..\\DEEP\\SKY.TGA", dir.path() + "/Pics/Deep/../Deep/SKY.TGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dosPath);
        EXPECT_EQ(files.resolve(c.dosPath), c.host);
    }

    EXPECT_EQ(files.search("pics\\DEEP\\s?y.*", 0).size(), 4u);
    // The name spelled as the pattern leads, and the other three follow byte-wise.
    EXPECT_EQ(names(files.search("C:\\PICS\\DEEP\\SKY.TGA", 0)),
              (std::vector<std::string>{"SKY.TGA", "Sky.tga", "sKy.tga", "sky.TGA"}));
}

TEST(HostFileSystem, ACharacterTheCodePageLacksIsNoWildcard)
{
    TempDir dir;
    // The last name holds the raw byte 82h, which is not valid UTF-8 and so is kept as it is. The
    // same byte is é in code page 437, so this name and Café.tga share their first four DOS
    // characters.
    for (const std::string name : {"ab.tga", "日本.tga", "€€.tga", "z.tga", "€.tga", "xaby.tga",
                                   "xΔ☃y.tga", "??.tga", "Café.tga", "caf\x82-raw.tga"})
        dir.write(name, "x");
    const HostFileSystem files(dir.path());

    struct Case {
        const char* pattern;
        // These are DOS spellings, so a row cannot show which of the look-alikes was found, only
        // how many there were. The lookups after the loop settle which file is meant.
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"日本.tga", {"??.tga"}},
        {"日本.TGA", {"??.tga"}},
        {"€.tga", {"?.tga"}},
        {"xΔ☃y.tga", {"x??y.tga"}},
        {"€*.tga", {"?.tga", "??.tga"}},
        {"?本.tga", {"??.tga"}},
        {"日?.tga", {"??.tga"}},
        {"日本?.tga", {}},
        {"本.tga", {}},
        // A typed "?" still stands for any character, whatever DOS shows.
        {"??.tga", {"??.tga", "??.tga", "??.tga", "ab.tga"}},
        {"x??y.*", {"x??y.tga", "xaby.tga"}},
        {"?.tga", {"?.tga", "z.tga"}},
        // Characters the code page has match as before, typed or stored.
        {"café.tga", {"Caf\x82.tga"}},
        {"CAF\x82*.tga", {"caf\x82-raw.tga", "Caf\x82.tga"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(names(files.search(c.pattern, 0)), c.found);
    }

    // A name typed with such a character opens that file alone, or is new.
    const std::string at = dir.path() + "/";
    // The stored extension is small and the typed one is capital, so the result shows that the
    // case-blind match found the existing file. 日日 has the same DOS spelling as 日本 but is another
    // name, so it comes back as typed, capitals included.
    EXPECT_EQ(files.resolve("日本.TGA"), at + "日本.tga");
    EXPECT_EQ(files.resolve("€€.TGA"), at + "€€.tga");
    EXPECT_EQ(files.resolve("日日.TGA"), at + "日日.TGA");
    EXPECT_EQ(files.resolve("xΔ☃y.TGA"), at + "xΔ☃y.tga");
}

namespace {

/// Sets a directory's modification time, so that a change made behind the
/// index's back can be hidden from it (or shown to it) on purpose.
void setModified(const std::string& directory, time_t seconds)
{
    // Access and modification time are both set, to whole seconds, so that two calls with the same
    // value leave times that compare equal.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed assertion returns from this helper only; the calling test goes on, marked as
    // failed.
    ASSERT_EQ(utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

} // namespace

// One drive object lives through all the steps, and each step builds on the directory that the one
// before it left, so the steps cannot be reordered. The listing count shows when the index
// answered from memory and when it read the directory again.
TEST(HostFileSystem, OneIndexPerDirectoryAnswersEveryCallAndFollowsChanges)
{
    TempDir dir;
    dir.write("Sky.tga", "1");
    dir.write("SKY.TGA", "22");
    dir.write("moon.tga", "333");
    dir.write(".hidden.tga", "x");
    dir.write("sub.tga/inner", "x");
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.tga").c_str(), 0600), 0);
    // Set after the last file is made, since creating entries would move the directory's time
    // again.
    setModified(dir.path(), 1000000000);
    HostFileSystem files(dir.path());
    pc::DosDirectory& dos = files;
    const auto host = [&](const std::string& name) { return dir.path() + "/" + name; };

    // Each step of one run, in order: what it does, then a search and a
    // lookup it must answer, and how many listings the run has cost so far.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* pattern;
        std::vector<std::string> found;
        const char* dosName;
        std::string resolved;
        // A running total, not the cost of one step. It stays at 1 for the first seven steps, as
        // changes made through the drive update the index, then goes to 2 and 3 for the two
        // changes made outside it.
        unsigned listings;
    };
    const Step steps[] = {
        {"exact spelling first, then the first byte-wise",
         [] {},
         "*.TGA",
         {"moon.tga", "SKY.TGA", "Sky.tga"},
         "sky.tga",
         host("SKY.TGA"),
         1},
        {"a name spelled as the pattern leads its case variants",
         [] {},
         "Sky.tga",
         {"Sky.tga", "SKY.TGA"},
         "Sky.tga",
         host("Sky.tga"),
         1},
        {"hidden and non-regular entries never match",
         [] {},
         "?*.TGA",
         {"moon.tga", "SKY.TGA", "Sky.tga"},
         "PIPE.TGA",
         host("pipe.tga"),
         1},
        {"a new name is kept as spelled", [] {}, "NEW.TGA", {}, "New.Tga", host("New.Tga"), 1},
        {"a file created through the index",
         [&] { ASSERT_NE(dos.createNew("New.Tga"), nullptr); },
         "N*",
         {"New.Tga"},
         "NEW.TGA",
         host("New.Tga"),
         1},
        {"a rename through the index",
         [&] { ASSERT_TRUE(dos.rename("NEW.TGA", "star.tga")); },
         "*.TGA",
         {"moon.tga", "SKY.TGA", "Sky.tga", "star.tga"},
         "NEW.TGA",
         host("NEW.TGA"),
         1},
        {"a removal through the index",
         [&] { ASSERT_TRUE(dos.remove("STAR.TGA")); },
         "S*",
         {"SKY.TGA", "Sky.tga"},
         "star.tga",
         host("star.tga"),
         1},
        {"a change under the run shows in the directory's time",
         [&] {
             // Written straight to the host, so the index hears nothing of it. The directory's
             // time is then set to a value the index has not seen, which makes the next call list
             // the directory again.
             dir.write("comet.tga", "x");
             setModified(dir.path(), 1000000100);
         },
         "C*",
         {"comet.tga"},
         "COMET.TGA",
         host("comet.tga"),
         2},
        {"an indexed name that no longer opens reads the directory again",
         [&] {
             // The time is put back to the value already seen, so it gives no hint of the rename.
             // What reveals it is the failed open: the index still names comet.tga, the host no
             // longer has it, and the directory is read a third time.
             std::filesystem::rename(host("comet.tga"), host("Comet2.tga"));
             setModified(dir.path(), 1000000100);
             EXPECT_EQ(dos.openFile("COMET.TGA", pc::OpenMode::Read), nullptr);
         },
         "C*",
         {"Comet2.tga"},
         "comet2.TGA",
         host("Comet2.tga"),
         3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(names(files.search(step.pattern, 0)), step.found);
        EXPECT_EQ(files.resolve(step.dosName), step.resolved);
        // Checked last, so that it covers the change, the search and the lookup of this step
        // together.
        EXPECT_EQ(files.listings(), step.listings);
    }

    pc::FileStatus status;
    // No file is stored as "sky.tga", so the first byte-wise, SKY.TGA, answers. Its two bytes "22"
    // tell it from Sky.tga, which holds one.
    ASSERT_TRUE(dos.fileStatus("sky.tga", status));
    EXPECT_EQ(status.size, 2u) << "SKY.TGA, spelled exactly";
    EXPECT_TRUE(status.regular);
    // A directory can be looked up by name although a search leaves it out.
    ASSERT_TRUE(dos.fileStatus("SUB.TGA", status));
    EXPECT_EQ(status.attributes & pc::AttributeDirectory, pc::AttributeDirectory);
    EXPECT_FALSE(dos.fileStatus("NONE.TGA", status));
    // "sKY.tgA" has no exact match and falls back to SKY.TGA, hence the same file; "Sky.tga" is
    // stored exactly so and is a file of its own.
    EXPECT_TRUE(dos.sameFile("SKY.TGA", "sKY.tgA"));
    EXPECT_FALSE(dos.sameFile("SKY.TGA", "Sky.tga"));
}

TEST(HostFileSystem, FileHandlesReadWriteAndSeekInLargeBlocks)
{
    TempDir dir;
    std::string bytes(200000, '\0');
    // The first term alone repeats every 256 bytes, so a read from the wrong block could pass
    // unnoticed. The second term shifts the pattern slowly: byte 0 is 0, byte 256 is 1 and byte
    // 65536 is 5.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    dir.write("BIG.DAT", bytes);
    HostFileSystem files(dir.path());

    pc::DosFileHandle file = files.openFile("big.dat", pc::OpenMode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 200000);
    std::string got(300, '\0');
    struct Read {
        int64_t at;
        size_t count;
        size_t expected;
    };
    // Back and forth, inside one block, across blocks, past the end.
    const Read reads[] = {{18, 300, 300},     {0, 2, 2},          {65530, 12, 12},
                          {199900, 300, 100}, {131072, 300, 300}, {17, 1, 1}};
    for (const Read& read : reads) {
        SCOPED_TRACE(read.at);
        ASSERT_TRUE(file->seek(read.at));
        EXPECT_FALSE(file->atEnd());
        EXPECT_EQ(file->read(got.data(), read.count), read.expected);
        EXPECT_EQ(got.substr(0, read.expected), bytes.substr(size_t(read.at), read.expected));
        EXPECT_EQ(file->tell(), read.at + int64_t(read.expected));
        // The end is reported only after a read came up short, as with C streams; reaching the
        // last byte exactly would not set it.
        EXPECT_EQ(file->atEnd(), read.expected < read.count);
    }
    std::string whole(bytes.size(), '\0');
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->read(whole.data(), whole.size()), whole.size());
    EXPECT_EQ(whole, bytes);
    EXPECT_EQ(file->readByte(), -1);
    EXPECT_FALSE(file->seek(-1));
    EXPECT_FALSE(file->write("x", 1)) << "opened for reading";
    EXPECT_TRUE(file->failed());

    pc::DosFileHandle out = files.createNew("OUT.DAT");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(files.createNew("out.dat"), nullptr) << "it exists now";
    // Two hundred pieces of 1000 bytes; the minimum would cut the last one short if the size were
    // no multiple of 1000.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        ASSERT_TRUE(out->write(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at)));
    EXPECT_EQ(out->size(), 200000);
    // Goes back into data already written. Only bytes 3 to 5 may change, and the file must not be
    // cut off after them.
    ASSERT_TRUE(out->seek(3));
    ASSERT_TRUE(out->write("abc", 3));
    ASSERT_TRUE(out->close());
    EXPECT_FALSE(out->write("x", 1)) << "closed";
    EXPECT_EQ(dir.read("OUT.DAT"), bytes.substr(0, 3) + "abc" + bytes.substr(6));
}

// A directory that cannot be opened must give an error and not pass for an empty one. The single
// file in it makes the two cases differ.
TEST(HostFileSystem, ADirectoryUnreadableForWantOfDescriptorsIsReportedNotEmpty)
{
#if QUARVIX_UNDER_SANITIZERS
    GTEST_SKIP() << "the sanitizers' own checks need descriptors";
#endif
    TempDir dir;
    dir.write("SKY.TGA", "x");
    HostFileSystem files(dir.path());

    // Every descriptor taken for the search, and given back after it.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // Only the soft limit is lowered, so that few descriptors need taking and the old limit can be
    // restored without privileges.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Opens until the host refuses, which leaves no descriptor for the search to read the
    // directory with.
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;)
        taken.push_back(fd);
    uint8_t error = 0;
    const std::vector<pc::FindData> found = files.search("*.*", 0, &error);
    // Descriptors and limit are given back before anything is checked, so that a failed check does
    // not leave the process short of them.
    for (const int fd : taken)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);

    EXPECT_TRUE(found.empty());
    EXPECT_EQ(error, 4) << "too many open files";
    // With descriptors to spare, the same directory reads as it is.
    EXPECT_EQ(names(files.search("*.*", 0, &error)), std::vector<std::string>{"SKY.TGA"});
    // A search that succeeds clears the error left by the one before.
    EXPECT_EQ(error, 0);
}

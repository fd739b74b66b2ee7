// pc/HostFileSystemTest.cpp
// DOS paths and wildcards over a real host directory.
#include "pc/HostFileSystem.h"

#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using pc::HostFileSystem;
using testing_support::TempDir;

namespace {

std::vector<std::string> names(const std::vector<pc::FindData>& found)
{
    std::vector<std::string> result;
    for (const pc::FindData& entry : found)
        result.push_back(entry.name);
    return result;
}

} // namespace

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
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(HostFileSystem::matchesWildcard(c.pattern, c.name), c.matches);
    }
}

TEST(HostFileSystem, SearchFindsVisibleRegularFilesInAFixedOrder)
{
    TempDir dir;
    const std::string longName(200, 'l');
    for (const std::string& name : std::vector<std::string>{
             "b.tga", "A.TGA", "c.Tga", "noext", "x.gif", ".hidden.tga", "descript.ion",
             "DESCRIPT.ION", "a:b.tga", "back\\slash.tga", longName + ".tga"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() + "/dir.tga");
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.tga").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.path() + "/b.tga", dir.path() + "/link.tga");
    std::filesystem::create_directory_symlink(dir.path() + "/dir.tga", dir.path() + "/dlink.tga");

    const HostFileSystem files(dir.path());
    EXPECT_EQ(names(files.search("*.TGA", 0)),
              (std::vector<std::string>{"A.TGA", "b.tga", "c.Tga", "link.tga", longName + ".tga"}));
    EXPECT_EQ(names(files.search("*", 0)),
              (std::vector<std::string>{"A.TGA", "b.tga", "c.Tga", "link.tga", longName + ".tga",
                                        "noext", "x.gif"}));
    EXPECT_EQ(names(files.search("*.*", 0)), names(files.search("*", 0)));
    EXPECT_EQ(names(files.search("NOEXT", 0)), std::vector<std::string>{"noext"});
    EXPECT_TRUE(files.search("*.PCX", 0).empty());
    EXPECT_TRUE(files.search("DIR.TGA", 0).empty()) << "directories never match";
    EXPECT_TRUE(files.search("PIPE.TGA", 0).empty()) << "a FIFO would hang whoever opens it";
    EXPECT_TRUE(files.search("DESCRIPT.ION", 0).empty()) << "the description file is hidden";
    EXPECT_TRUE(files.search(".HIDDEN.TGA", 0).empty());

    const std::vector<pc::FindData> found = files.search("A.TGA", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 1u);
    EXPECT_EQ(found[0].attributes, 0x20);
}

TEST(HostFileSystem, PathsResolveWithoutRegardToCase)
{
    TempDir dir;
    dir.write("Pics/Deep/Sky.tga", "x");
    dir.write("Pics/Deep/sky.TGA", "y");
    dir.write("Pics/Deep/SKY.TGA", "z");
    dir.write("Pics/Deep/sKy.tga", "w");
    const HostFileSystem files(dir.path(), dir.path());
    const std::string deep = dir.path() + "/Pics/Deep/";

    struct Case {
        const char* dosPath;
        std::string host;
    };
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
    EXPECT_EQ(names(files.search("C:\\PICS\\DEEP\\SKY.TGA", 0)),
              (std::vector<std::string>{"SKY.TGA", "Sky.tga", "sKy.tga", "sky.TGA"}));
}

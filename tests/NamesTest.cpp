// tests/NamesTest.cpp
// Names as Linux has them, end to end: names that differ only in case, UTF-8
// names, paths longer than the host's limit for one path, and a directory
// the machine has no descriptor left to read.
#include "host/PictureHost.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/PictureHostRun.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runQuarvix;
using testing_support::screenText;
using testing_support::TempDir;

namespace {

const fs::path Samples = fs::path(QUARVIX_SOURCE_DIR) / "samples";

/// The row of the screen that holds `needle`; empty when none does.
std::string rowWith(const pc::Machine& machine, const std::string& needle)
{
    for (uint8_t row = 0; row < machine.rows(); ++row)
        if (machine.rowText(row).find(needle) != std::string::npos)
            return machine.rowText(row);
    return {};
}

/// Views every Targa of `directory` headless with snapshots into `shots`.
int viewWithSnapshots(const std::string& directory, const std::string& shots)
{
    host::PictureHost::Setup setup;
    setup.settings.snapshotDirectory = shots;
    pc::MachineConfig config;
    config.currentDirectory = directory;
    return testing_support::runWithPictureHost(setup, config, {"*.TGA", "/PAUSE:-", "/SOUND:-"});
}

} // namespace

TEST(Names, NamesThatDifferOnlyInCaseAreEachTheirOwnFile)
{
    TempDir dir;
    fs::copy_file(Samples / "SUNSET.TGA", fs::path(dir.path()) / "CASE.TGA");
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "case.tga");
    TempDir reference;
    fs::copy_file(Samples / "SUNSET.TGA", fs::path(reference.path()) / "SUNSET.TGA");
    fs::copy_file(Samples / "ROSE.TGA", fs::path(reference.path()) / "ROSE.TGA");

    {
        pc::Machine machine(testing_support::inDirectory(dir));
        ASSERT_EQ(runQuarvix(machine, {"/INFO", "*.TGA", "/PAUSE:-"}), 0);
        const std::string text = screenText(machine);
        EXPECT_NE(text.find("320x200"), std::string::npos) << text;
        EXPECT_NE(text.find("70x46"), std::string::npos) << text;
    }
    {
        pc::Machine machine(testing_support::inDirectory(dir));
        ASSERT_EQ(runQuarvix(machine, {"/4DOS", "*.TGA", "/PAUSE:-"}), 0);
        EXPECT_EQ(dir.read("DESCRIPT.ION"),
                  "CASE.TGA Targa [320x200x16.8m]\r\ncase.tga Targa [70x46x16.8m]\r\n");
        // Described again, each keeps its own line.
        ASSERT_EQ(runQuarvix(machine, {"/4DOS", "case.tga", "/PAUSE:-"}), 0);
        EXPECT_EQ(dir.read("DESCRIPT.ION"),
                  "CASE.TGA Targa [320x200x16.8m]\r\ncase.tga Targa [70x46x16.8m]\r\n");
    }

    // Shown in turn, each as itself.
    ASSERT_EQ(viewWithSnapshots(dir.path(), dir.path() + "/shots"), 0);
    ASSERT_EQ(viewWithSnapshots(reference.path(), reference.path() + "/shots"), 0);
    const std::string rose = readFile(reference.path() + "/shots/screen-001.png");
    const std::string sunset = readFile(reference.path() + "/shots/screen-002.png");
    ASSERT_FALSE(rose.empty());
    ASSERT_NE(rose, sunset);
    EXPECT_TRUE(readFile(dir.path() + "/shots/screen-001.png") == sunset) << "CASE.TGA";
    EXPECT_TRUE(readFile(dir.path() + "/shots/screen-002.png") == rose) << "case.tga";
    EXPECT_FALSE(fs::exists(dir.path() + "/shots/screen-003.png"));

    // Converted, the first keeps ORX and the later one is numbered.
    pc::Machine machine(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "*.TGA"}), 0);
    pc::Machine other(testing_support::inDirectory(reference));
    ASSERT_EQ(runQuarvix(other, {"/CONV", "*.TGA"}), 0);
    EXPECT_TRUE(dir.read("CASE.ORX") == reference.read("SUNSET.ORX"));
    EXPECT_TRUE(dir.read("CASE.OR1") == reference.read("ROSE.ORX"));
    EXPECT_FALSE(fs::exists(dir.path() + "/case.ORX"));
    // Converted alone, the later one still keeps to its own output.
    fs::remove(dir.path() + "/CASE.OR1");
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "case.tga"}), 0);
    EXPECT_TRUE(dir.read("CASE.OR1") == reference.read("ROSE.ORX"));
    EXPECT_TRUE(dir.read("CASE.ORX") == reference.read("SUNSET.ORX"));
}

TEST(Names, Utf8NamesShowInCodePage437AndOpenTheirOwnFiles)
{
    TempDir dir;
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "Café.tga");
    fs::copy_file(Samples / "SUNSET.TGA", fs::path(dir.path()) / "日本.tga");
    dir.write("caf\x82-raw.tga", std::string());

    pc::Machine machine(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(machine, {"/INFO", "*.TGA", "/PAUSE:-"}), 0);
    // Upper-casing stays with the ASCII letters; bytes that are not UTF-8
    // show as the code page's glyphs.
    EXPECT_NE(rowWith(machine, "CAF\x82.TGA").find("70x46"), std::string::npos)
        << screenText(machine);
    EXPECT_NE(rowWith(machine, "??.TGA").find("320x200"), std::string::npos);
    EXPECT_NE(rowWith(machine, "CAF\x82-RAW.TGA"), "");

    // A name typed in UTF-8 finds the file too, and outputs take the
    // host's spelling of their source's name.
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "café.tga"}), 0);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "日本.TGA"}), 0);
    EXPECT_TRUE(fs::exists(dir.path() + "/CAFé.ORX"));
    EXPECT_TRUE(fs::exists(dir.path() + "/日本.ORX"));
}

TEST(Names, ATypedNameIsNoWildcardWhereDosShowsAQuestionMark)
{
    TempDir dir;
    fs::copy_file(Samples / "SUNSET.TGA", fs::path(dir.path()) / "日本.tga");
    fs::copy_file(Samples / "ROSE.TGA", fs::path(dir.path()) / "ab.tga");
    dir.write("AB.ORX", "keep");
    pc::Machine machine(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(machine, {"/CONV", "日本.tga"}), 0);
    EXPECT_TRUE(fs::exists(dir.path() + "/日本.ORX"));
    EXPECT_EQ(dir.read("AB.ORX"), "keep");

    // Names that DOS spells as a typed one are no match for it.
    dir.write("z.tga", "x");
    dir.write("xaby.tga", "x");
    for (const char* typed : {"€.tga", "xΔ☃y.tga"}) {
        SCOPED_TRACE(typed);
        pc::Machine other(testing_support::inDirectory(dir));
        EXPECT_EQ(runQuarvix(other, {"/INFO", typed, "/PAUSE:-"}), 1);
        EXPECT_NE(screenText(other).find("Could not locate any files matching"), std::string::npos);
    }
}

TEST(Names, PathsLongerThanTheHostTakesAtOnce)
{
    TempDir dir;
    // 25 directories of 200 bytes and more: a DOS path of over 5,000 bytes.
    int at = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    std::string dosPath;
    for (int level = 0; level < 25; ++level) {
        const std::string name = std::string(200, 'd') + std::to_string(level);
        ASSERT_EQ(mkdirat(at, name.c_str(), 0755), 0);
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(at);
        at = next;
        dosPath += name + "\\";
    }
    ASSERT_GT(dosPath.size(), 5000u);
    const std::string rose = readFile(Samples / "ROSE.TGA");
    const int out = openat(at, "Rose.tga", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(out, rose.data(), rose.size()), ssize_t(rose.size()));
    close(out);

    pc::Machine machine(testing_support::inDirectory(dir));
    ASSERT_EQ(runQuarvix(machine, {"/INFO", dosPath + "*.*", "/PAUSE:-"}), 0);
    EXPECT_NE(rowWith(machine, "ROSE.TGA").find("70x46"), std::string::npos);
    ASSERT_EQ(runQuarvix(machine, {"/CONV", dosPath + "ROSE.TGA", "/COMP:NONE"}), 0);
    struct stat info;
    ASSERT_EQ(fstatat(at, "ROSE.ORX", &info, 0), 0);
    EXPECT_EQ(size_t(info.st_size), fs::file_size(Samples / "ROSERAW.ORX"));
    close(at);
}

/// Runs /INFO over `directory` with every descriptor taken, shows the
/// screen on standard error and ends the process with the run's status.
[[noreturn]] void listWithoutDescriptors(const TempDir& directory)
{
    pc::Machine machine(testing_support::inDirectory(directory));
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    const int status = runQuarvix(machine, {"/INFO", "*.*", "/PAUSE:-"});
    const std::string text = screenText(machine);
    (void)!write(2, text.data(), text.size());
    // The child of a death test ends without destructors, and takes the
    // directory made for it along by name: removing needs no descriptor.
    (void)!unlink((directory.path() + "/SKY.TGA").c_str());
    (void)!rmdir(directory.path().c_str());
    _exit(status);
}

TEST(NamesDeathTest, ADirectoryThatCannotBeReadForWantOfDescriptorsIsNoEmptyOne)
{
#if QUARVIX_UNDER_SANITIZERS
    GTEST_SKIP() << "the sanitizers' own checks need descriptors";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    dir.write("SKY.TGA", "x");
    EXPECT_EXIT(listWithoutDescriptors(dir), testing::ExitedWithCode(203), "Fatal Error: .*MAIN");
}

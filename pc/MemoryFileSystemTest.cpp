// pc/MemoryFileSystemTest.cpp
// The drive in memory keeps the host drive's rules: the same tree searched
// and opened through both gives the same answers.
#include "pc/MemoryFileSystem.h"

#include "pc/HostFileSystem.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using pc::DosDirectory;
using pc::DosSearch;
using pc::MemoryFileSystem;
using testing_support::TempDir;

namespace {

// Gathers the names of all matches in the order the drive returns them, so comparing two results
// checks order as well as content. With attribute 0 only regular, visible files count. A failed
// first search gives an empty list, whether the directory is missing or nothing in it matches.
std::vector<std::string> found(DosDirectory& files, const std::string& fileSpec)
{
    std::vector<std::string> names;
    DosSearch search;
    for (bool more = files.findFirst(fileSpec, 0, search); more; more = files.findNext(search))
        names.push_back(search.found.name);
    return names;
}

// Turns an open and one read into a comparable string: "(none)" when the file does not open, which
// keeps that case apart from an empty file's "". At most the first 64 bytes are compared.
std::string opened(DosDirectory& files, const std::string& dosPath)
{
    const pc::DosFileHandle file = files.openFile(dosPath, pc::OpenMode::Read);
    if (!file)
        return "(none)";
    std::string bytes(64, '\0');
    // Cuts the buffer to the count read, which drops the zero padding but keeps zero bytes that
    // belong to the file.
    bytes.resize(file->read(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

TEST(MemoryFileSystem, SearchesAndOpensByTheHostDrivesRules)
{
    // Each entry has its own content, so a read tells which of several case variants was picked.
    // The four spellings of Sky.tga need a host file system that tells case apart; elsewhere they
    // would fall together into fewer files.
    const std::vector<std::pair<std::string, std::string>> tree = {
        {"b.tga", "b"},           {"A.TGA", "A"},          {"c.Tga", "c"},
        {"noext", "n"},           {"x.gif", "x"},          {".hidden.tga", "h"},
        {"descript.ion", "d"},    {"a:b.tga", "colon"},    {"back\\slash.tga", "bs"},
        {"Caf\xc3\xa9.tga", "e"}, {"Pics/Sky.tga", "Sky"}, {"Pics/sky.TGA", "sky"},
        {"Pics/SKY.TGA", "SKY"},  {"Pics/sKy.tga", "sKy"}, {"Pics/Deep/x.orx", "deep"},
    };
    TempDir dir;
    MemoryFileSystem memory;
    for (const auto& [path, bytes] : tree) {
        dir.write(path, bytes);
        ASSERT_TRUE(memory.addFile(path, bytes));
    }
    std::filesystem::create_directory(dir.path() + "/dir.tga");
    ASSERT_TRUE(memory.addDirectory("dir.tga"));
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.tga").c_str(), 0600), 0);
    ASSERT_TRUE(memory.addDevice("pipe.tga"));
    pc::HostFileSystem host(dir.path(), dir.path());

    const char* const searches[] = {
        "*.TGA",
        "*",
        "*.*",
        "NOEXT",
        "noext.",
        "*.",
        "A?.*",
        "?.TGA",
        "*.PCX",
        "DIR.TGA",
        "PIPE.TGA",
        "DESCRIPT.ION",
        ".HIDDEN.TGA",
        "CAF\x82.TGA",
        "caf\xc3\xa9.*",
        "PICS\\*.TGA",
        "pics/SKY.tga",
        "C:\\PICS\\sky.TGA",
        "PICS\\DEEP\\..\\*.TGA",
        "PICS\\DEEP\\*",
        "NOWHERE\\*",
        "",
        "PICS\\",
    };
    for (const char* fileSpec : searches) {
        SCOPED_TRACE(fileSpec);
        EXPECT_EQ(found(memory, fileSpec), found(host, fileSpec));
    }
    // Fixes the order itself, which agreement between the drives alone would not prove. All four
    // spellings match, sorted byte-wise: "K" (4Bh) comes before "k" (6Bh), so SKY.TGA precedes
    // Sky.tga.
    EXPECT_EQ(found(memory, "PICS\\SKY.TGA"),
              (std::vector<std::string>{"SKY.TGA", "Sky.tga", "sKy.tga", "sky.TGA"}));

    // "pics/sky.TGA" is spelled exactly as a stored name and reads "sky", while "PICS\SKY.tga"
    // equals none of the four and falls back to the byte-wise first, SKY.TGA.
    const char* const opens[] = {
        "PICS\\SKY.TGA", "pics/sky.TGA", "PICS\\SKY.tga", "\\pics\\deep\\X.ORX", "C:B.TGA",
        "CAF\x82.TGA",   "DIR.TGA",      "NOWHERE.TGA",   "PICS\\.\\SKY.TGA",
    };
    for (const char* dosPath : opens) {
        SCOPED_TRACE(dosPath);
        EXPECT_EQ(opened(memory, dosPath), opened(host, dosPath));
    }
}

TEST(MemoryFileSystem, CreatesRenamesAndRemovesAsTheHostDriveDoes)
{
    TempDir dir;
    MemoryFileSystem memory;
    dir.write("keep.orx", "old");
    ASSERT_TRUE(memory.addFile("keep.orx", "old"));
    pc::HostFileSystem host(dir.path());
    // Both drives start with the same keep.orx and go through the same steps, each building on the
    // one before, until the drive is empty.
    for (DosDirectory* files :
         {static_cast<DosDirectory*>(&memory), static_cast<DosDirectory*>(&host)}) {
        SCOPED_TRACE(files == &memory ? "memory" : "host");
        EXPECT_EQ(files->createNew("KEEP.ORX"), nullptr) << "a case variant exists";
        std::string temporary;
        pc::DosFileHandle file = files->createTemporary("", temporary);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->write("new", 3));
        // Skips from offset 3 to 5, so the next write leaves a gap of two zero bytes: 3 + 2 + 1 =
        // 6 bytes.
        EXPECT_TRUE(file->seek(5));
        EXPECT_TRUE(file->write("!", 1));
        EXPECT_EQ(file->size(), 6);
        EXPECT_TRUE(file->close());
        EXPECT_EQ(found(*files, "*.*"), std::vector<std::string>{"keep.orx"})
            << "the temporary file is hidden";
        EXPECT_FALSE(files->sameFile(temporary, "KEEP.ORX"));
        EXPECT_TRUE(files->rename(temporary, "KEEP.ORX"));
        EXPECT_EQ(found(*files, "*.*"), std::vector<std::string>{"keep.orx"})
            << "the existing spelling is replaced";
        // The explicit length 6 is needed because a string built from the literal alone would end
        // at the first zero byte.
        EXPECT_EQ(opened(*files, "keep.orx"), std::string("new\0\0!", 6));
        EXPECT_TRUE(files->sameFile("keep.orx", "C:KEEP.ORX"));
        EXPECT_TRUE(files->setMode("KEEP.ORX", 0444));
        pc::FileStatus status;
        ASSERT_TRUE(files->fileStatus("KEEP.ORX", status));
        EXPECT_EQ(status.mode, 0444u);
        EXPECT_EQ(status.size, 6u);
        EXPECT_TRUE(status.regular);
        EXPECT_TRUE(files->setMode("KEEP.ORX", 0644));
        EXPECT_TRUE(files->remove("KEEP.ORX"));
        EXPECT_FALSE(files->remove("KEEP.ORX"));
        EXPECT_FALSE(files->fileStatus("KEEP.ORX", status));
        EXPECT_TRUE(found(*files, "*.*").empty());
        // Opening for writing creates a missing file but not a missing directory.
        EXPECT_EQ(files->openFile("NODIR\\NEW.ORX", pc::OpenMode::Write), nullptr);
    }
}

TEST(MemoryFileSystem, AFullDriveFailsTheWriteAndHardLinksAreOneFile)
{
    MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("a.tga", "12345"));
    ASSERT_TRUE(memory.addLink("a.tga", "b.tga"));
    EXPECT_TRUE(memory.sameFile("A.TGA", "B.TGA"));
    // The linked content counts once: 5 bytes are taken and 3 are free, so "abc" just fits.
    // Counted per name, it would be 10 and already over the limit.
    memory.setCapacity(8);
    pc::DosFileHandle file = memory.openFile("C.ORX", pc::OpenMode::Write);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("abc", 3));
    EXPECT_FALSE(file->write("d", 1)) << "the drive holds 8 bytes";
    EXPECT_TRUE(file->failed());
    EXPECT_FALSE(file->seek(-1));
    // Moving far past the end works even on a full drive, as a seek alone stores nothing.
    EXPECT_TRUE(file->seek(int64_t(1) << 40));
    EXPECT_FALSE(memory.openFile("C.ORX", pc::OpenMode::Read)->seek(-1));
    file.reset();
    EXPECT_TRUE(memory.remove("C.ORX"));
    // Removing C.ORX gives back its 3 bytes: 8 - 3 = 5, still one count for the two linked names.
    EXPECT_EQ(memory.used(), 5u);
    EXPECT_EQ(*memory.contents("b.tga"), "12345");
}

TEST(MemoryFileSystem, AMachineRunsTheProgramOnIt)
{
    // A 2 x 2 uncompressed 24-bit Targa picture, top line first.
    std::string targa(18, '\0');
    // In the 18-byte header, byte 2 is the image type, 12 and 14 are the low bytes of width and
    // height, 16 is the bits per pixel and 17 holds the top-first flag. The 12 bytes added
    // afterwards are 2 x 2 pixels of 3 bytes.
    targa[2] = 2;
    targa[12] = 2;
    targa[14] = 2;
    targa[16] = 24;
    targa[17] = 0x20;
    targa += std::string(12, '\x7f');
    MemoryFileSystem memory;
    ASSERT_TRUE(memory.addFile("Pics/Sky.tga", targa));
    pc::MachineConfig config;
    // The machine gets a plain pointer, so the drive is declared before it and is destroyed after
    // it.
    config.files = &memory;
    pc::Machine machine(config);
    EXPECT_EQ(testing_support::runQuarvix(machine, {"PICS\\*.TGA", "/CONV"}), 0);
    // Stored names are listed here, not DOS matches, so a leftover hidden temporary file would
    // show up.
    EXPECT_EQ(memory.list("Pics"), (std::vector<std::string>{"SKY.ORX", "Sky.tga"}))
        << "the output is whole and no temporary file is left";
    ASSERT_NE(memory.contents("Pics/SKY.ORX"), nullptr);
    EXPECT_GT(memory.contents("Pics/SKY.ORX")->size(), 13u);
}

// tests/ProgramFoldersTest.cpp
// The program reaches files only through the emulated DOS: none of its
// sources includes a header of the host's file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(ProgramFolders, IncludeNoHostFileSystemHeader)
{
    const std::regex forbidden(
        R"(^\s*#\s*include\s*<(unistd\.h|fcntl\.h|filesystem|dirent\.h|sys/stat\.h)>)");
    unsigned scanned = 0;
    for (const char* folder : {"driver", "image", "colour", "video", "text"}) {
        const fs::path root = fs::path(QUARVIX_SOURCE_DIR) / folder;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            // Tests build their fixtures on the host.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                name.ends_with("Test.cpp"))
                continue;
            ++scanned;
            std::ifstream source(entry.path());
            std::string line;
            for (unsigned number = 1; std::getline(source, line); ++number)
                EXPECT_FALSE(std::regex_search(line, forbidden))
                    << entry.path().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(scanned, 20u);
}

// tests/ProgramFoldersTest.cpp
// The folders stack one way: each includes only what lies below it, and the
// program reaches files only through the emulated DOS, never through a
// header of the host's file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// What each folder may include, itself and every folder below it: the same
/// order as the libraries' links.
const std::map<std::string, std::set<std::string>>& layers()
{
    static const std::map<std::string, std::set<std::string>> below = {
        {"base", {"base"}},
        {"pc", {"pc", "base"}},
        {"colour", {"colour", "base"}},
        {"text", {"text", "base", "pc"}},
        {"image", {"image", "colour", "base", "pc"}},
        {"video", {"video", "image", "colour", "base", "pc"}},
        {"driver", {"driver", "video", "image", "text", "colour", "base", "pc"}},
        {"host", {"host", "pc", "base"}},
        {"app", {"app", "driver", "video", "image", "text", "colour", "base", "pc", "host"}},
    };
    return below;
}

/// The folder a line of `folder` includes from when the layers forbid it;
/// empty when the line is no include of a program folder or is allowed.
std::string forbiddenInclude(const std::string& folder, const std::string& line)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([A-Za-z]+)/)re");
    std::smatch match;
    if (!std::regex_search(line, match, include))
        return {};
    const std::string target = match[1];
    if (!layers().count(target) || layers().at(folder).count(target))
        return {};
    return target;
}

/// Every source of `folder` except the tests, which link the whole program.
std::vector<fs::path> sourcesOf(const std::string& folder)
{
    std::vector<fs::path> sources;
    const fs::path root = fs::path(QUARVIX_SOURCE_DIR) / folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h") &&
            !name.ends_with("Test.cpp"))
            sources.push_back(entry.path());
    }
    return sources;
}

} // namespace

TEST(ProgramFolders, TheLayerRuleCatchesAnUpwardInclude)
{
    struct Case {
        const char* folder;
        const char* line;
        const char* forbidden;
    };
    const Case cases[] = {
        {"text", "#include \"image/Image.h\"", "image"},
        {"image", "#include \"driver/Options.h\"", "driver"},
        {"host", "  #  include \"text/TextConsole.h\"", "text"},
        {"pc", "#include \"host/Tty.h\"", "host"},
        {"driver", "#include \"host/Frontend.h\"", "host"},
        {"image", "#include \"colour/PaletteMatcher.h\"", ""},
        {"video", "#include \"image/Image.h\"", ""},
        {"app", "#include \"host/Frontend.h\"", ""},
        {"text", "#include \"gtest/gtest.h\"", ""},
        {"text", "#include <string>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << ": " << c.line);
        EXPECT_EQ(forbiddenInclude(c.folder, c.line), c.forbidden);
    }
}

TEST(ProgramFolders, EveryIncludeFollowsTheLayers)
{
    unsigned scanned = 0;
    for (const auto& [folder, allowed] : layers()) {
        ASSERT_TRUE(fs::is_directory(fs::path(QUARVIX_SOURCE_DIR) / folder)) << folder;
        for (const fs::path& path : sourcesOf(folder)) {
            ++scanned;
            std::ifstream source(path);
            std::string line;
            for (unsigned number = 1; std::getline(source, line); ++number)
                EXPECT_EQ(forbiddenInclude(folder, line), "")
                    << path.string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(scanned, 100u);
}

TEST(ProgramFolders, IncludeNoHostFileSystemHeader)
{
    const std::regex forbidden(
        R"(^\s*#\s*include\s*<(unistd\.h|fcntl\.h|filesystem|dirent\.h|sys/stat\.h)>)");
    unsigned scanned = 0;
    for (const char* folder : {"base", "driver", "image", "colour", "video", "text"}) {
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

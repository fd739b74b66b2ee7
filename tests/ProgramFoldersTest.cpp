// tests/ProgramFoldersTest.cpp
// The folders stack one way, as LAYERS at the top of the tree says: each
// includes only from itself and the folders it names, in every spelling of an
// include, and the program reaches the machine only through the emulated PC,
// never through a header of the host's files, streams, threads or clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Root = QUARVIX_SOURCE_DIR;

/// What LAYERS says: the folders each folder may include from, itself
/// among them, and the folders of the program itself.
struct Layers {
    std::map<std::string, std::set<std::string>> allowed;
    std::set<std::string> program;
};

const Layers& layers()
{
    static const Layers rules = [] {
        Layers read;
        std::ifstream file(Root / "LAYERS");
        std::string line;
        while (std::getline(file, line)) {
            const size_t colon = line.find(':');
            if (line.empty() || line[0] == '#' || colon == std::string::npos)
                continue;
            const std::string folder = line.substr(0, colon);
            std::istringstream words(line.substr(colon + 1));
            std::set<std::string> named;
            for (std::string word; words >> word;)
                named.insert(word);
            if (folder == "program") {
                read.program = named;
            } else {
                named.insert(folder);
                read.allowed[folder] = named;
            }
        }
        return read;
    }();
    return rules;
}

/// The system headers the program's own folders may include: the C++
/// standard library's but for files, streams, threads and the clock, and the
/// processor's vector intrinsics.
const std::set<std::string>& programSystemHeaders()
{
    static const std::set<std::string> headers = {
        "algorithm",     "any",         "array",       "bit",
        "bitset",        "cassert",     "cctype",      "cerrno",
        "cfloat",        "charconv",    "cinttypes",   "climits",
        "cmath",         "compare",     "concepts",    "cstdarg",
        "cstddef",       "cstdint",     "cstdio",      "cstdlib",
        "cstring",       "deque",       "functional",  "initializer_list",
        "iterator",      "limits",      "list",        "map",
        "memory",        "new",         "numeric",     "optional",
        "queue",         "random",      "ranges",      "ratio",
        "set",           "span",        "stack",       "string",
        "string_view",   "tuple",       "type_traits", "unordered_map",
        "unordered_set", "utility",     "variant",     "vector",
        "version",       "emmintrin.h", "immintrin.h", "nmmintrin.h",
        "pmmintrin.h",   "smmintrin.h", "tmmintrin.h", "xmmintrin.h",
        "x86intrin.h",   "arm_neon.h",
    };
    return headers;
}

/// Why an include line of the source `file` (a path below the root) breaks
/// the layers; empty when the line is no include or is allowed. Quoted names
/// are found beside the file first, then from the top of the tree, as the
/// compiler finds them; a name in angle brackets is found from the top of the
/// tree when it lies in one of its folders, else among the system's headers.
std::string forbiddenInclude(const fs::path& file, const std::string& line)
{
    static const std::regex directive(R"re(^\s*#\s*include\b\s*(.*)$)re");
    static const std::regex named(R"re(^(["<])([^">]+)[">])re");
    std::smatch match;
    if (!std::regex_search(line, match, directive))
        return {};
    const std::string rest = match[1];
    if (!std::regex_search(rest, match, named))
        return "an include of no plain name";
    const bool quoted = match[1] == "\"";
    const fs::path name = match[2].str();

    const std::string folder = file.begin()->string();
    fs::path found = (file.parent_path() / name).lexically_normal();
    if (!quoted || !fs::exists(Root / found))
        found = name.lexically_normal();
    const std::string top = found.begin()->string();
    if (top == "..")
        return "a header outside the tree";
    if (layers().allowed.count(top) && (quoted || fs::exists(Root / found)))
        return layers().allowed.at(folder).count(top) ? "" : top;
    if (layers().program.count(folder) && !programSystemHeaders().count(name.string()))
        return "<" + name.string() + ">";
    return {};
}

/// Every source of `folder` except the tests, which link the whole program
/// and build their fixtures on the host.
std::vector<fs::path> sourcesOf(const std::string& folder)
{
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root / folder)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h") &&
            !name.ends_with("Test.cpp"))
            sources.push_back(entry.path().lexically_relative(Root));
    }
    return sources;
}

} // namespace

TEST(ProgramFolders, LayersNamesEveryFolderOnce)
{
    const std::set<std::string> expected = {"base",  "pc",     "colour", "text", "image",
                                            "video", "driver", "host",   "app"};
    std::set<std::string> folders;
    for (const auto& [folder, allowed] : layers().allowed) {
        folders.insert(folder);
        for (const std::string& below : allowed)
            EXPECT_TRUE(layers().allowed.count(below)) << folder << " names " << below;
    }
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(layers().program,
              (std::set<std::string>{"base", "colour", "text", "image", "video", "driver"}));
}

TEST(ProgramFolders, TheLayerRuleCatchesEverySpellingOfAnInclude)
{
    struct Case {
        const char* file;
        const char* line;
        const char* forbidden;
    };
    const Case cases[] = {
        {"text/Screens.cpp", "#include \"image/Image.h\"", "image"},
        {"image/Targa.cpp", "#include \"driver/Options.h\"", "driver"},
        {"host/Tty.cpp", "  #  include \"text/TextConsole.h\"", "text"},
        {"pc/Machine.cpp", "#include \"host/Tty.h\"", "host"},
        {"image/Targa.cpp", "#include \"../host/Tty.h\"", "host"},
        {"image/Targa.cpp", "#include <host/Tty.h>", "host"},
        {"image/Targa.cpp", "#include\"../driver/../host/Tty.h\"", "host"},
        {"image/Targa.cpp", "#include \"../../etc/passwd\"", "a header outside the tree"},
        {"image/Targa.cpp", "#include <fstream>", "<fstream>"},
        {"image/Targa.cpp", "#include <sys/xattr.h>", "<sys/xattr.h>"},
        {"driver/Program.cpp", "#include <filesystem>", "<filesystem>"},
        {"video/Video.cpp", "#include <unistd.h>", "<unistd.h>"},
        {"image/Targa.cpp", "#include SOME_HEADER", "an include of no plain name"},
        {"image/Targa.cpp", "#include \"image/Targa.h\"", ""},
        {"image/Targa.cpp", "#include \"Targa.h\"", ""},
        {"image/Targa.cpp", "#include \"colour/PaletteMatcher.h\"", ""},
        {"image/Targa.cpp", "#include <immintrin.h>", ""},
        {"video/Video.cpp", "#include <image/Image.h>", ""},
        {"app/main.cpp", "#include \"host/Frontend.h\"", ""},
        {"host/Tty.cpp", "#include <unistd.h>", ""},
        {"pc/HostFileSystem.cpp", "#include <sys/xattr.h>", ""},
        {"text/Screens.cpp", "#include <string>", ""},
        {"text/Screens.cpp", "// #include \"host/Tty.h\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ": " << c.line);
        EXPECT_EQ(forbiddenInclude(c.file, c.line), c.forbidden);
    }
}

TEST(ProgramFolders, EveryIncludeFollowsTheLayers)
{
    unsigned scanned = 0;
    for (const auto& [folder, allowed] : layers().allowed) {
        ASSERT_TRUE(fs::is_directory(Root / folder)) << folder;
        for (const fs::path& path : sourcesOf(folder)) {
            ++scanned;
            std::ifstream source(Root / path);
            std::string line;
            for (unsigned number = 1; std::getline(source, line); ++number)
                EXPECT_EQ(forbiddenInclude(path, line), "")
                    << path.string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(scanned, 100u);
}

// tests/MalformedInputsTest.cpp
// Every input a fuzz target ever stumbled on, replayed through that target's
// entry point: tests/fixtures/malformed/<Target>/ holds the inputs of the
// target <Target>Fuzz, each named after what it broke. The seeds made by hand
// for a target (tests/fixtures/fuzz-seeds/<Target>/) are replayed the same way.
#include "tests/fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using Entry = int (*)(const uint8_t*, size_t);

const std::map<std::string, Entry>& targets()
{
    static const std::map<std::string, Entry> table = {
        {"Console", fuzz_targets::console},       {"Identify", fuzz_targets::identify},
        {"KeyDecoder", fuzz_targets::keyDecoder}, {"Program", fuzz_targets::program},
        {"Readers", fuzz_targets::readers},       {"ScreenRenderer", fuzz_targets::screenRenderer},
        {"Sniff", fuzz_targets::sniff},           {"View", fuzz_targets::view},
        {"Volumes", fuzz_targets::volumes},
    };
    return table;
}

/// Replays every file of <folder>/<Target>/ through the target; how many.
unsigned replay(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(QUARVIX_SOURCE_DIR) / "tests" / "fixtures" / name;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    if (!std::filesystem::is_directory(folder))
        return 0;
    unsigned replayed = 0;
    for (const auto& directory : std::filesystem::directory_iterator(folder)) {
        const std::string target = directory.path().filename().string();
        const auto entry = targets().find(target);
        if (entry == targets().end()) {
            ADD_FAILURE() << "no fuzz target " << target << "Fuzz";
            continue;
        }
        for (const auto& file : std::filesystem::directory_iterator(directory.path())) {
            SCOPED_TRACE(target + "/" + file.path().filename().string());
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(entry->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                      0);
            ++replayed;
        }
    }
    return replayed;
}

} // namespace

TEST(MalformedInputs, EveryInputAFuzzerFoundReplaysCleanly)
{
    EXPECT_GT(replay("malformed"), 0u);
}

TEST(MalformedInputs, TheSeedsMadeByHandReplayCleanly)
{
    EXPECT_GT(replay("fuzz-seeds"), 0u);
}

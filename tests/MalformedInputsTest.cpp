// tests/MalformedInputsTest.cpp
// Every input a fuzz target ever stumbled on, replayed through that target's
// entry point: tests/fixtures/malformed/<Target>/ holds the inputs of the
// target <Target>Fuzz, each named after what it broke.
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
    };
    return table;
}

} // namespace

TEST(MalformedInputs, EveryInputAFuzzerFoundReplaysCleanly)
{
    const std::filesystem::path folder =
        std::filesystem::path(QUARVIX_SOURCE_DIR) / "tests" / "fixtures" / "malformed";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    unsigned replayed = 0;
    for (const auto& directory : std::filesystem::directory_iterator(folder)) {
        const std::string target = directory.path().filename().string();
        const auto entry = targets().find(target);
        ASSERT_NE(entry, targets().end()) << "no fuzz target " << target << "Fuzz";
        for (const auto& file : std::filesystem::directory_iterator(directory.path())) {
            SCOPED_TRACE(target + "/" + file.path().filename().string());
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(entry->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                      0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

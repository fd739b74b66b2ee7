// tests/VolumesDifferentialTest.cpp
// The drive over the host's file system and the drive in memory answer
// alike, over many runs of operations made from a fixed seed.
#include "tests/fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <random>

TEST(VolumesDifferential, TheHostsAndTheMemorysDriveAnswerAlike)
{
    std::mt19937 random(20261231);
    for (unsigned run = 0; run < 1000; ++run) {
        std::vector<uint8_t> operations(64 + random() % 512);
        for (uint8_t& byte : operations)
            byte = uint8_t(random());
        SCOPED_TRACE(run);
        ASSERT_EQ(fuzz_support::volumeDifferences(operations.data(), operations.size()), "");
    }
}

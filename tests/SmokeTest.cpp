// tests/SmokeTest.cpp
// The program runs on a headless machine and ends with a status.
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

TEST(Smoke, NoArgumentsEndsWithStatusOne)
{
    pc::Machine machine;
    EXPECT_EQ(testing_support::runQuarvix(machine, {}), 1);
}

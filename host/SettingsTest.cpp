// host/SettingsTest.cpp
// Machine settings from the environment.
#include "host/Settings.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Runs applyMachineSettings with lambdas in place of the environment, so no real variables are
// read or changed. A lambda answers for at most one name and returns null for the others, which is
// how an unset variable looks.
TEST(Settings, BoardFromEnvironment)
{
    struct Case {
        const char* value;
        pc::BoardKind board;
    } cases[] = {
        {nullptr, pc::BoardKind::Et4000WithVesa}, {"et4000", pc::BoardKind::Et4000},
        {"ET4000", pc::BoardKind::Et4000},        {"vesa", pc::BoardKind::Et4000WithVesa},
        {"", pc::BoardKind::Et4000WithVesa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        pc::MachineConfig config;
        // Starts from the board that is not the default, so the default cases pass only if the
        // setting is overwritten.
        config.board = pc::BoardKind::Et4000;
        applyMachineSettings(config, [&](const char* name) -> const char* {
            return std::string_view(name) == "QUARVIX_BOARD" ? c.value : nullptr;
        });
        EXPECT_EQ(config.board, c.board);
    }
}

TEST(Settings, ComspecNamesTheCommandProcessor)
{
    pc::MachineConfig config;
    applyMachineSettings(config, [](const char* name) -> const char* {
        return std::string_view(name) == "COMSPEC" ? "tools/describe" : nullptr;
    });
    EXPECT_EQ(config.comspec, "tools/describe");
    // Reuses the config to show that an unset variable clears the earlier path.
    applyMachineSettings(config, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(config.comspec, "");
}

} // namespace
} // namespace host

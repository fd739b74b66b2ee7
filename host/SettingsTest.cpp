// host/SettingsTest.cpp
// Machine settings from the environment, and what the program says of them.
#include "host/Settings.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Tests the settings at two levels: applyMachineSettings gets small lambdas in place of the
// environment, and the built program is run through the shell with its standard error and exit
// status compared. The first shows which values reach the MachineConfig, the second what the user
// is told about values that are unknown or cannot be used.
TEST(Settings, BoardFromEnvironment)
{
    struct Case {
        const char* value;
        pc::BoardKind board;
    } cases[] = {
        {nullptr, pc::BoardKind::Et4000WithVesa}, {"et4000", pc::BoardKind::Et4000},
        {"ET4000", pc::BoardKind::Et4000},        {"vesa", pc::BoardKind::Et4000WithVesa},
        {"", pc::BoardKind::Et4000WithVesa},      {"tseng", pc::BoardKind::Et4000WithVesa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        pc::MachineConfig config;
        // Starts from the board that is not the default, so the rows expecting the VESA board pass
        // only if the setting is really written.
        config.board = pc::BoardKind::Et4000;
        // Other names must give null, because the same call also asks for COMSPEC.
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
    // The same config is used again: an unset COMSPEC must clear the earlier path, and its null
    // must become an empty string.
    applyMachineSettings(config, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(config.comspec, "");
}

TEST(Settings, TheProgramSaysOnceWhatItDoesNotUnderstand)
{
    using testing_support::shellQuoted;
    testing_support::TempDir dir;
    const struct {
        const char* name;
        const char* settings; ///< shell words before the program
        const char* arguments;
        // Null is compared as empty, so that row too expects silence.
        const char* said; ///< all of standard error
        int status = 0;
    } cases[] = {
        {"a board it does not know", "QUARVIX_BOARD=tseng", "/H",
         "quarvix: QUARVIX_BOARD: unknown value \"tseng\", using \"vesa\"; it takes vesa, "
         "et4000\n"},
        {"words in capitals", "QUARVIX_DISPLAY=NONE QUARVIX_BOARD=ET4000", "/H", ""},
        {"escape bytes shown", "QUARVIX_PIXELS=\"$(printf '\\033]2;x\\007')\"", "/H",
         "quarvix: QUARVIX_PIXELS: unknown value \"\\x1b]2;x\\x07\", using \"auto\"; it takes "
         "auto, symbols, sixel, kitty, halfblocks\n"},
        {"/MONO and no monochrome screen", "", "ROSE.TGA /MONO",
         "quarvix: /MONO shows its report on a monochrome screen, and the PC has none: send it "
         "to a file or another window with QUARVIX_MONO=FILE or a tty (as `tty` prints it "
         "there)\n"},
        {"/MONO with one", "QUARVIX_MONO=", "ROSE.TGA /MONO", nullptr},
        {"/MONO switched off", "", "ROSE.TGA /MONO:-", ""},
        {"/MONO while listing", "", "/INFO ROSE.TGA /MONO", ""},
        // The paths of files that cannot be written, escape bytes shown.
        {"a snapshot folder", "QUARVIX_SNAPSHOT=\"$(printf 'no\\033[31m')/shots\"", "ROSE.TGA",
         "quarvix: cannot write no\\x1b[31m/shots/screen-001.png: No such file or directory\n", 1},
        {"a monochrome file", "QUARVIX_MONO=\"$(printf 'no\\033[31m')/mono.txt\"", "ROSE.TGA",
         "quarvix: cannot write no\\x1b[31m/mono.txt: No such file or directory\n", 1},
        {"a WAV file", "QUARVIX_SOUND=\"wav:$(printf 'no\\033[31m')/chime.wav\"", "ROSE.TGA",
         "quarvix: cannot write no\\x1b[31m/chime.wav: No such file or directory\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string settings = c.settings;
        // The table cannot hold the temporary folder's path, so the row with the bare
        // QUARVIX_MONO= is completed here, quoted for the shell.
        if (settings == "QUARVIX_MONO=")
            settings += shellQuoted(dir.path() + "/mono.txt");
        // Starts at a value no row expects, so a status that was never filled in fails the test.
        int status = -1;
        // The row's settings follow the defaults because env lets the last assignment win: wav:
        // replaces the off of QUARVIX_SOUND. They go in unquoted so the shell runs their printf.
        // Standard error is joined to the captured output before standard output goes to
        // /dev/null; the other order would discard both.
        const std::string said = testing_support::runCommand(
            "cd " QUARVIX_SOURCE_DIR "/samples && env -u QUARVIX_MONO -u QUARVIX_SNAPSHOT "
            "QUARVIX_DISPLAY=none QUARVIX_SOUND=off " +
                settings + " " + shellQuoted(QUARVIX_BINARY) + " " + c.arguments +
                " /PAUSE:- </dev/null 2>&1 >/dev/null",
            &status);
        EXPECT_EQ(status, c.status);
        // Comparing the whole text also catches a message that is printed twice.
        EXPECT_EQ(said, c.said ? c.said : "");
    }
}

} // namespace
} // namespace host

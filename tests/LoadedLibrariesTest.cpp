// tests/LoadedLibrariesTest.cpp
// The window, audio and terminal-graphics libraries are loaded only by runs
// that need them, and a run without them says so in one line and goes on.
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using testing_support::runCommand;
using testing_support::shellQuoted;

const std::string program = shellQuoted(QUARVIX_BINARY);
const std::string samples = shellQuoted(QUARVIX_SOURCE_DIR "/samples");

/// Counts the lines of `text` that hold `word`.
int linesWith(const std::string& text, const std::string& word)
{
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.substr(start, end - start).find(word) != std::string::npos)
            ++count;
        start = end + 1;
    }
    return count;
}

TEST(LoadedLibraries, AHeadlessRunLoadsNoneOfThem)
{
    // The dynamic loader names every library it maps, also those opened later.
    testing_support::TempDir dir;
    for (const char* arguments : {"/H", "ROSE.TGA /PAUSE:- /SOUND:-", "ROSE.TGA /CONV /PAUSE:-"}) {
        SCOPED_TRACE(arguments);
        const std::string loaded =
            runCommand("cp " + samples + "/ROSE.TGA " + shellQuoted(dir.path()) + " && cd " +
                       shellQuoted(dir.path()) +
                       " && QUARVIX_DISPLAY=none QUARVIX_SOUND=auto LD_DEBUG=files " + program +
                       " " + arguments + " 2>&1 >/dev/null");
        EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader said nothing";
        EXPECT_EQ(linesWith(loaded, "libSDL2"), 0);
        EXPECT_EQ(linesWith(loaded, "libchafa"), 0);
        EXPECT_EQ(linesWith(loaded, "libglib"), 0);
    }
}

TEST(LoadedLibraries, ARunThatShowsOnlyTextLoadsNoneOfThemWhereAWindowCouldOpen)
{
    // A display is named, so a picture would be tried in a window; a run that
    // never leaves the text screen must not even look for one.
    for (const char* arguments :
         {"/H", "ROSE.TGA /INFO", "NOSUCH.TGA", "ROSE.TGA /CONV /COLORS:256"}) {
        SCOPED_TRACE(arguments);
        testing_support::TempDir dir;
        const std::string loaded =
            runCommand("cp " + samples + "/ROSE.TGA " + shellQuoted(dir.path()) + " && cd " +
                       shellQuoted(dir.path()) +
                       " && DISPLAY=:0 QUARVIX_DISPLAY=auto QUARVIX_SOUND=auto LD_DEBUG=files " +
                       program + " " + arguments + " 2>&1 >/dev/null </dev/null");
        EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader said nothing";
        EXPECT_EQ(linesWith(loaded, "libSDL2"), 0);
        EXPECT_EQ(linesWith(loaded, "libchafa"), 0);
    }
}

TEST(LoadedLibraries, WithoutThemARunSaysSoOnceAndFallsBack)
{
    // In a mount namespace of its own, the libraries are replaced by empty
    // files for this run alone. That takes root and a system that allows it.
    if (geteuid() != 0 || runCommand("unshare -m true 2>/dev/null && echo ok") != "ok\n")
        GTEST_SKIP() << "no mount namespace";
    const std::string hide =
        "for name in libSDL2-2.0.so.0 libchafa.so.0; do"
        "  file=$(ldconfig -p | awk -v n=\"$name\" '$1 == n { print $NF; exit }');"
        "  [ -n \"$file\" ] && mount --bind /dev/null \"$(readlink -f \"$file\")\";"
        "done;";
    int status = -1;
    const std::string output = runCommand(
        "unshare -m sh -c " +
            shellQuoted(hide + " cd " + samples + " && DISPLAY=:0 QUARVIX_DISPLAY=window " +
                        program + " ROSE.TGA FRACTAL.ORX /PAUSE:- /SOUND:- 2>&1 >/dev/null"),
        &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(linesWith(output, "quarvix: cannot load libSDL2-2.0.so.0"), 1) << output;
    EXPECT_EQ(linesWith(output, "no display for a window"), 1) << output;
}

} // namespace

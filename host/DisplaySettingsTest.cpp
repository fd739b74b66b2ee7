// host/DisplaySettingsTest.cpp
// Reading the machine settings and resolving "auto".
#include "host/DisplaySettings.h"
#include "tests/support/HostFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

using testing_support::fakeEnvironment;

TEST(DisplaySettings, ReadsEverySetting)
{
    // Each value differs from the default of its setting, so one that was not read would show up
    // below.
    const DisplaySettings settings = readDisplaySettings(fakeEnvironment({
        {"QUARVIX_DISPLAY", "terminal"},
        {"QUARVIX_PIXELS", "halfblocks"},
        {"QUARVIX_SNAPSHOT", "shots"},
        {"QUARVIX_MONO", "mono.txt"},
        {"QUARVIX_SOUND", "wav:out/chime.wav"},
        {"CI", "true"},
        {"SSH_CONNECTION", "10.0.0.1 50000 10.0.0.2 22"},
    }));
    EXPECT_EQ(settings.display, DisplayKind::Terminal);
    EXPECT_EQ(settings.pixels, PixelKind::HalfBlocks);
    EXPECT_EQ(settings.snapshotDirectory, "shots");
    EXPECT_EQ(settings.monoPath, "mono.txt");
    EXPECT_EQ(settings.sound, SoundKind::Wav);
    EXPECT_EQ(settings.wavPath, "out/chime.wav");
    EXPECT_TRUE(settings.continuousIntegration);
    EXPECT_TRUE(settings.remoteSession);
    EXPECT_TRUE(settings.problems.empty());
}

TEST(DisplaySettings, UnknownValuesFallBackToTheDefaultAndAreReported)
{
    // Three ways to be unknown: wrong case, a word not in the list, and a prefix with nothing
    // after it.
    const DisplaySettings settings = readDisplaySettings(fakeEnvironment({
        {"QUARVIX_DISPLAY", "Window"}, // values are lower case
        {"QUARVIX_PIXELS", "ascii"},
        {"QUARVIX_SOUND", "wav:"}, // a WAV file needs a path
    }));
    EXPECT_EQ(settings.display, DisplayKind::Auto);
    EXPECT_EQ(settings.pixels, PixelKind::Auto);
    EXPECT_EQ(settings.sound, SoundKind::Auto);
    // Stops the test here on a wrong count, since the next check indexes into the list.
    ASSERT_EQ(settings.problems.size(), 3u);
    // The display is looked up first, so its line comes first.
    EXPECT_EQ(settings.problems[0], "QUARVIX_DISPLAY: unknown value \"Window\", using \"auto\"");
    // A variable that is set but empty counts as not set.
    EXPECT_FALSE(readDisplaySettings(fakeEnvironment({{"CI", ""}})).continuousIntegration);
}

TEST(DisplaySettings, AutoDisplay)
{
    // The facts are window reachable, output is a terminal, and TERM. After the first row no
    // window is reachable, and each row that expects None spoils just one of the two terminal
    // conditions: the piped case keeps a good TERM, so only the output decides it.
    struct Case {
        const char* name;
        HostFacts facts;
        DisplayKind expected;
    } cases[] = {
        {"window first", {true, true, "xterm"}, DisplayKind::Window},
        {"terminal", {false, true, "xterm-256color"}, DisplayKind::Terminal},
        {"dumb terminal", {false, true, "dumb"}, DisplayKind::None},
        {"no TERM", {false, true, ""}, DisplayKind::None},
        {"output piped", {false, false, "xterm"}, DisplayKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseDisplay(DisplaySettings{}, c.facts), c.expected);
    }
    // With these facts Auto would pick the window, so None can only come from the explicit
    // setting.
    DisplaySettings forced;
    forced.display = DisplayKind::None;
    EXPECT_EQ(chooseDisplay(forced, {true, true, "xterm"}), DisplayKind::None);
}

TEST(DisplaySettings, AutoSound)
{
    // The same settings are built up step by step, and each addition must override what came
    // before: a remote session turns the window's audio into a bell, CI then silences the bell,
    // and an explicit sound beats both. The order of the steps is therefore part of the test.
    DisplaySettings settings;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Audio);
    EXPECT_EQ(chooseSound(settings, DisplayKind::Terminal), SoundKind::Bell);
    EXPECT_EQ(chooseSound(settings, DisplayKind::None), SoundKind::Off);
    settings.remoteSession = true;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Bell);
    settings.continuousIntegration = true;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Off);
    settings.sound = SoundKind::Bell;
    // With no display, and under CI, Auto would be off on both counts; the bell comes from the
    // explicit setting alone.
    EXPECT_EQ(chooseSound(settings, DisplayKind::None), SoundKind::Bell);
}

} // namespace
} // namespace host

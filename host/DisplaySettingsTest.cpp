// host/DisplaySettingsTest.cpp
// Reading the machine settings and resolving "auto".
#include "host/DisplaySettings.h"
#include "base/Ascii.h"
#include "tests/support/HostFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

using testing_support::fakeEnvironment;

// One environment sets several variables at once, so a value read into the wrong field shows up
// here. QUARVIX_BOARD is left out, and the empty problem list at the end also checks that an unset
// setting is not reported.
TEST(DisplaySettings, ReadsEverySetting)
{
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
    // The value is split after "wav:": the prefix selects SoundKind::Wav and the remainder,
    // "out/chime.wav", becomes the path.
    EXPECT_EQ(settings.wavPath, "out/chime.wav");
    // CI and SSH_CONNECTION become flags; their text is not kept in the settings.
    EXPECT_TRUE(settings.continuousIntegration);
    EXPECT_TRUE(settings.remoteSession);
    EXPECT_TRUE(settings.problems.empty());
}

/// The kind that the setting `name` chose, as a number.
int chosenKind(const DisplaySettings& settings, std::string_view name)
{
    if (name == "QUARVIX_BOARD")
        return int(settings.board);
    if (name == "QUARVIX_DISPLAY")
        return int(settings.display);
    if (name == "QUARVIX_PIXELS")
        return int(settings.pixels);
    return int(settings.sound);
}

TEST(DisplaySettings, EachSettingTakesItsWordsInAnyCaseAndNamesThemForAnythingElse)
{
    struct Case {
        const char* name;
        const char* value;
        int kind;
        // Null means that the value must be accepted without a message. An empty value belongs to
        // that group: QUARVIX_BOARD="" gives the default board and no problem.
        const char* problem = nullptr;
    } cases[] = {
        {"QUARVIX_BOARD", "et4000", int(pc::BoardKind::Et4000)},
        {"QUARVIX_BOARD", "ET4000", int(pc::BoardKind::Et4000)},
        {"QUARVIX_BOARD", "Vesa", int(pc::BoardKind::Et4000WithVesa)},
        {"QUARVIX_BOARD", "", int(pc::BoardKind::Et4000WithVesa)},
        {"QUARVIX_BOARD", "tseng", int(pc::BoardKind::Et4000WithVesa),
         "QUARVIX_BOARD: unknown value \"tseng\", using \"vesa\"; it takes vesa, et4000"},
        {"QUARVIX_BOARD", "et4k", int(pc::BoardKind::Et4000WithVesa),
         "QUARVIX_BOARD: unknown value \"et4k\", using \"vesa\"; it takes vesa, et4000"},
        {"QUARVIX_DISPLAY", "NONE", int(DisplayKind::None)},
        {"QUARVIX_DISPLAY", "Window", int(DisplayKind::Window)},
        {"QUARVIX_DISPLAY", "screen", int(DisplayKind::Auto),
         "QUARVIX_DISPLAY: unknown value \"screen\", using \"auto\"; it takes auto, window, "
         "terminal, none"},
        {"QUARVIX_PIXELS", "HalfBlocks", int(PixelKind::HalfBlocks)},
        // A value that would set the terminal's title is shown, not sent.
        {"QUARVIX_PIXELS", "\x1b]2;owned\x07", int(PixelKind::Auto),
         "QUARVIX_PIXELS: unknown value \"\\x1b]2;owned\\x07\", using \"auto\"; it takes auto, "
         "symbols, sixel, kitty, halfblocks"},
        {"QUARVIX_SOUND", "BELL", int(SoundKind::Bell)},
        {"QUARVIX_SOUND", "WAV:out/Chime.wav", int(SoundKind::Wav)},
        {"QUARVIX_SOUND", "wav:", int(SoundKind::Auto), // a WAV file needs a path
         "QUARVIX_SOUND: unknown value \"wav:\", using \"auto\"; it takes auto, off, bell, audio, "
         "wav:PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const DisplaySettings settings = readDisplaySettings(fakeEnvironment({{c.name, c.value}}));
        EXPECT_EQ(chosenKind(settings, c.name), c.kind);
        if (c.problem) {
            // ASSERT rather than EXPECT, because the next line indexes the list: an empty one has
            // to end the test first.
            ASSERT_EQ(settings.problems.size(), 1u);
            EXPECT_EQ(settings.problems[0], c.problem);
        } else {
            // The streamed operand is evaluated only when the expectation fails, that is when the
            // list has an entry, so problems[0] is not touched on an empty list.
            EXPECT_TRUE(settings.problems.empty()) << settings.problems[0];
        }
    }
    // The table compares only kinds, so the path is checked apart: "WAV:" matches in capitals,
    // while "out/Chime.wav" must not be folded with it.
    EXPECT_EQ(
        readDisplaySettings(fakeEnvironment({{"QUARVIX_SOUND", "WAV:out/Chime.wav"}})).wavPath,
        "out/Chime.wav")
        << "the path keeps its case";

    // Every word of every setting, in capitals, is taken as itself.
    for (const WordSetting& setting : wordSettings()) {
        for (size_t i = 0; i < setting.words.size(); ++i) {
            std::string value = asciiUpper(setting.words[i]);
            // A word ending in ':' is refused without a path, so "WAV:" is completed to "WAV:PATH"
            // before it is read.
            if (value.ends_with(':'))
                value += "PATH";
            SCOPED_TRACE(std::string(setting.name) + "=" + value);
            const DisplaySettings settings =
                readDisplaySettings(fakeEnvironment({{setting.name, value}}));
            EXPECT_TRUE(settings.problems.empty());
            // Ties the order of the words to the order of the enumerators: word i must select the
            // kind whose value is i. For QUARVIX_SOUND, "wav:" is word 4 and SoundKind::Wav is 4,
            // so reordering either list alone fails here.
            EXPECT_EQ(chosenKind(settings, setting.name), int(i));
        }
    }
    EXPECT_FALSE(readDisplaySettings(fakeEnvironment({{"CI", ""}})).continuousIntegration);
}

TEST(DisplaySettings, ValuesInMessagesCarryNoControlCodes)
{
    // In the C1 case the literal is split after \x9B because a hex escape takes every hex digit
    // that follows, and would swallow the "31" of "31m".
    struct Case {
        const char* value;
        const char* shown;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"\x1b[31mred\x1b[0m", "\"\\x1b[31mred\\x1b[0m\""},
        {"tab\tdel\x7f", "\"tab\\x09del\\x7f\""},
        {"fen\xC3\xAAtre \xE2\x98\x83", "\"fen\xC3\xAAtre \xE2\x98\x83\""}, // UTF-8 as it is
        {"\xC2\x9B"
         "31m",
         "\"\\xc2\\x9b31m\""},                   // the one-character CSI of C1
        {"\xFF\xE2\x98", "\"\\xff\\xe2\\x98\""}, // no character, a cut-off one
    };
    for (const Case& c : cases) {
        // The trace uses the escaped form, so a failure report does not send the raw control bytes
        // to the terminal.
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(quotedSafely(c.value), c.shown);
    }
    // Without surrounding quotes a quote needs no backslash, so "x" stays as it is while the ESC
    // still becomes \x1b.
    EXPECT_EQ(shownSafely("shots/\x1b[2J\"x\""), "shots/\\x1b[2J\"x\"") << "a path, unquoted";
}

TEST(DisplaySettings, AutoDisplay)
{
    struct Case {
        const char* name;
        // In the order window reachable, output is a terminal, TERM. The first case has a usable
        // terminal too, which proves that the window wins; the later ones take away one condition
        // at a time.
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
    // Every fact favours a window or a terminal here, yet the explicit None must stand.
    DisplaySettings forced;
    forced.display = DisplayKind::None;
    EXPECT_EQ(chooseDisplay(forced, {true, true, "xterm"}), DisplayKind::None);
}

TEST(DisplaySettings, AutoSound)
{
    // The same object is changed step by step and nothing is reset, so the order of the checks
    // matters: each later setting has to override the ones already in force.
    DisplaySettings settings;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Audio);
    EXPECT_EQ(chooseSound(settings, DisplayKind::Terminal), SoundKind::Bell);
    EXPECT_EQ(chooseSound(settings, DisplayKind::None), SoundKind::Off);
    settings.remoteSession = true;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Bell);
    // remoteSession is still set, so Off instead of Bell shows that CI is considered before the
    // SSH session.
    settings.continuousIntegration = true;
    EXPECT_EQ(chooseSound(settings, DisplayKind::Window), SoundKind::Off);
    // An explicit sound outranks both flags and even a display of None, for which Auto gave Off
    // above.
    settings.sound = SoundKind::Bell;
    EXPECT_EQ(chooseSound(settings, DisplayKind::None), SoundKind::Bell);
}

} // namespace
} // namespace host

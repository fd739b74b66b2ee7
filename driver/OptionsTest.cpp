// driver/OptionsTest.cpp
// The command-line rules as one table: arguments in, the settings they leave.
#include "driver/Options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the table in ParserRules. `expect` receives a default-constructed record and changes
// just the settings the arguments should leave different, so an empty lambda states that parsing
// ends at the defaults.
struct Case {
    std::vector<std::string> arguments;
    std::function<void(Options&)> expect; ///< turns the defaults into the expected record
};

// Compares setting by setting, so a failure names the one that differs, and goes on after a
// mismatch to report the others too. A setting added to Options needs its line here; without it
// the tables pass whatever the parser does to that setting.
void expectEqual(const Options& actual, const Options& expected)
{
    EXPECT_EQ(actual.info, expected.info);
    EXPECT_EQ(actual.rle, expected.rle);
    EXPECT_EQ(actual.convert, expected.convert);
    EXPECT_EQ(actual.colors, expected.colors);
    EXPECT_EQ(actual.fileSpecs, expected.fileSpecs);
    EXPECT_EQ(actual.pause, expected.pause);
    EXPECT_EQ(actual.describe, expected.describe);
    EXPECT_EQ(actual.mode, expected.mode);
    EXPECT_EQ(actual.paletteNumber, expected.paletteNumber);
    EXPECT_EQ(actual.sound, expected.sound);
    EXPECT_EQ(actual.paletteFile, expected.paletteFile);
    EXPECT_EQ(actual.help, expected.help);
    EXPECT_EQ(actual.clearScreen, expected.clearScreen);
    EXPECT_EQ(actual.monoInfo, expected.monoInfo);
    EXPECT_EQ(actual.version, expected.version);
    // Tells "--help" from "/H": both set `help`, but the "/H" row expects this one to keep its
    // default.
    EXPECT_EQ(actual.longHelp, expected.longHelp);
    // No row of ParserRules changes this one, so each of them also states that its words raise no
    // error.
    EXPECT_EQ(actual.commandLineError, expected.commandLineError);
}

// Puts a program name in front because the parser skips entry 0; without it the first word under
// test would be lost. No `exists` is passed, so words that begin with "/" are judged by their
// spelling alone.
Options parsed(const std::vector<std::string>& words)
{
    std::vector<std::string> arguments{"QUARVIX.EXE"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    Options options;
    parseCommandLine(options, arguments);
    return options;
}

} // namespace

// Pins the numbers that ParserRules builds on. Its rows start both records from the defaults, so a
// changed default would move both sides alike and pass there unnoticed.
TEST(Options, DefaultsAreViewingInModeFourWithPauseSoundRleAndClearing)
{
    const Options options;
    EXPECT_EQ(options.info, 0);
    EXPECT_EQ(options.rle, 1);
    EXPECT_EQ(options.convert, 0);
    // Also the value that "/COLORS" falls back to when its value does not begin with "2", as the
    // rows with 32768 and 16 show.
    EXPECT_EQ(options.colors, -1);
    EXPECT_TRUE(options.fileSpecs.empty());
    EXPECT_EQ(options.pause, 1);
    EXPECT_EQ(options.describe, 0);
    EXPECT_EQ(options.mode, 4);
    EXPECT_EQ(options.paletteNumber, 0);
    EXPECT_EQ(options.sound, 1);
    EXPECT_EQ(options.paletteFile, "");
    EXPECT_EQ(options.help, 0);
    EXPECT_EQ(options.clearScreen, 1);
    EXPECT_EQ(options.version, 0);
    EXPECT_EQ(options.monoInfo, 0);
}

// Where a word should lead back to a default, the row first sets something else: "/MODE:9" before
// "/MODE:F" must end at 4, which shows that the second word sets the mode and is not merely
// ignored. A lone "/MODE:F" could not tell the two apart.
TEST(Options, ParserRules)
{
    // More than 255 characters, so a length kept in one byte or a short buffer would show as a cut
    // name. It begins with "p", so the last row, which appends an "H", also shows that only the
    // start of a word asks for help.
    const std::string longName(300, 'p');
    // Some expected numbers come from the first character of the value alone. "/MODE:c" gives 10 +
    // 2 = 12, and "/MODE:12" gives 1. "/PALN:A" gives 65 - 48 = 17, while the empty "/PALN:"
    // counts as character 0, and 0 - 48 is 208 in eight bits.
    const Case cases[] = {
        {{}, [](Options&) {}},
        // File specifications: upper-cased, every one in order, empty ones naming none.
        {{"b.tga"}, [](Options& o) { o.fileSpecs = {"B.TGA"}; }},
        {{"A.TGA", "/INFO", "b.tga"},
         [](Options& o) {
             o.fileSpecs = {"A.TGA", "B.TGA"}, o.info = 1;
         }},
        {{"a.tga", "a.tga"},
         [](Options& o) {
             o.fileSpecs = {"A.TGA", "A.TGA"};
         }},
        {{"pics\\*.Tga"}, [](Options& o) { o.fileSpecs = {"PICS\\*.TGA"}; }},
        {{"caf\xC3\xA9.tga"}, [](Options& o) { o.fileSpecs = {"CAF\xC3\xA9.TGA"}; }},
        {{"x.tga", ""}, [](Options& o) { o.fileSpecs = {"X.TGA"}; }},
        {{""}, [](Options&) {}},
        {{longName + ".tga"}, [&](Options& o) { o.fileSpecs = {std::string(300, 'P') + ".TGA"}; }},
        // "--" ends the options: absolute paths and words with a dash are names.
        {{"--", "/home/me/*.tga", "-x.tga", "--"},
         [](Options& o) {
             // Only the first "--" ends the options; the second is a name like the words before
             // it.
             o.fileSpecs = {"/HOME/ME/*.TGA", "-X.TGA", "--"};
         }},
        {{"/INFO", "--", "/CONV"}, [](Options& o) { o.info = 1, o.fileSpecs = {"/CONV"}; }},
        // A word with a second "/" before any ":" is an absolute path; a
        // colon first keeps it an option.
        {{"/home/me/pics/x.tga", "/INFO"},
         [](Options& o) { o.fileSpecs = {"/HOME/ME/PICS/X.TGA"}, o.info = 1; }},
        {{"/h/", "/?/x", "//"},
         [](Options& o) {
             // "/?/x" would ask for help if its second "/" did not make it a path.
             o.fileSpecs = {"/H/", "/?/X", "//"};
         }},
        {{"/PALF:/x/y.pal"}, [](Options& o) { o.paletteFile = "/X/Y.PAL"; }},
        {{"/MODE:4/x"}, [](Options&) {}},
        {{"/H:/x", "/tmp"}, [](Options& o) { o.help = 1; }},
        {{"--", "--help", "--version"},
         [](Options& o) {
             // Behind "--" both words are upper-cased like other names, and neither help nor
             // version is asked for.
             o.fileSpecs = {"--HELP", "--VERSION"};
         }},
        // The long options of the Linux command line.
        {{"--help"}, [](Options& o) { o.help = 1, o.longHelp = 1; }},
        {{"--version"}, [](Options& o) { o.version = 1; }},
        // Flags that only "+" switches on once a value is given.
        {{"-SOUND:-"}, [](Options& o) { o.sound = 0; }},
        {{"/SOUND:x"}, [](Options& o) { o.sound = 0; }},
        {{"/SOUND:"}, [](Options& o) { o.sound = 0; }},
        {{"/SOUND:-", "/sound"}, [](Options&) {}},
        {{"/SOUND:-", "/SOUND:+"}, [](Options&) {}},
        {{"/info"}, [](Options& o) { o.info = 1; }},
        {{"/INFORMATION"}, [](Options& o) { o.info = 1; }},
        {{"/INFO:+"}, [](Options& o) { o.info = 1; }},
        {{"/INFO:yes"}, [](Options&) {}},
        {{"/INF", "/CL", "/XYZ", "/", "-"}, [](Options&) {}},
        {{"/CLS:-"}, [](Options& o) { o.clearScreen = 0; }},
        {{"/CLS:-", "/CLS"}, [](Options&) {}},
        {{"/CLS:-", "/CLSX"}, [](Options&) {}},
        {{"/CLS:x"}, [](Options& o) { o.clearScreen = 0; }},
        {{"/CONV"}, [](Options& o) { o.convert = 1; }},
        {{"/CONV", "/CONV:n"}, [](Options&) {}},
        {{"/PAUSE:-"}, [](Options& o) { o.pause = 0; }},
        {{"/PAUS:x"}, [](Options& o) { o.pause = 0; }},
        // /MONO is switched off by "-" only.
        {{"/MONO"}, [](Options& o) { o.monoInfo = 1; }},
        {{"/MONO:x"}, [](Options& o) { o.monoInfo = 1; }},
        {{"/MONO:"}, [](Options& o) { o.monoInfo = 1; }},
        {{"/MONO", "/MONO:-"}, [](Options&) {}},
        // /4DOS implies listing without pauses; a later /PAUSE wins.
        {{"/4DOS"}, [](Options& o) { o.describe = 1, o.info = 1, o.pause = 0; }},
        {{"/4DOS:+"}, [](Options& o) { o.describe = 1, o.info = 1, o.pause = 0; }},
        {{"/4DOS", "/PAUSE"}, [](Options& o) { o.describe = 1, o.info = 1; }},
        {{"/4DOS", "/4DOS:-"}, [](Options& o) { o.info = 1, o.pause = 0; }},
        {{"/4DOS:-"}, [](Options&) {}},
        // /COMP: only NON... switches compression off.
        {{"/COMP:NONE"}, [](Options& o) { o.rle = 0; }},
        {{"/comp:non"}, [](Options& o) { o.rle = 0; }},
        {{"/COMP:NONE", "/COMP:N"}, [](Options&) {}},
        {{"/COMP:NONE", "/COMP:RLE"}, [](Options&) {}},
        {{"/COMP:NONE", "/COMP:xyz"}, [](Options&) {}},
        {{"/COMP:NONE", "/COMP"}, [](Options&) {}},
        {{"/COMPRESS:NONE"}, [](Options& o) { o.rle = 0; }},
        // /MODE: a digit or a letter up to E, everything else 4.
        {{"/MODE:c"}, [](Options& o) { o.mode = 12; }},
        {{"/Mode:9"}, [](Options& o) { o.mode = 9; }},
        {{"/MODE:0"}, [](Options& o) { o.mode = 0; }},
        {{"/MODE:A"}, [](Options& o) { o.mode = 10; }},
        {{"/MODE:E"}, [](Options& o) { o.mode = 14; }},
        {{"/MODE:9", "/MODE:F"}, [](Options&) {}},
        {{"/MODE:9", "/MODE:x"}, [](Options&) {}},
        {{"/MODE:9", "/MODE:"}, [](Options&) {}},
        {{"/MODE:9", "/MODE"}, [](Options&) {}},
        {{"/MODE:12"}, [](Options& o) { o.mode = 1; }},
        // /COLORS: "2" is enough for 256.
        {{"/COLORS:256"}, [](Options& o) { o.colors = 256; }},
        {{"/COLORS:2"}, [](Options& o) { o.colors = 256; }},
        {{"/COLORS:256", "/COLORS:32768"}, [](Options&) {}},
        {{"/COLORS:256", "/COLORS:16"}, [](Options&) {}},
        {{"/COLORS:256", "/COLORS"}, [](Options&) {}},
        // /PALN: the first character's distance from "0", in eight bits.
        {{"/PALN:2"}, [](Options& o) { o.paletteNumber = 2; }},
        {{"/PALN:7"}, [](Options& o) { o.paletteNumber = 7; }},
        {{"/PALN:7", "/PALN"}, [](Options&) {}},
        {{"/PALN:A"}, [](Options& o) { o.paletteNumber = 17; }},
        {{"/PALN:"}, [](Options& o) { o.paletteNumber = 208; }},
        // /PALF: the value upper-cased, colons after the first kept.
        {{"/palf:x.pal"}, [](Options& o) { o.paletteFile = "X.PAL"; }},
        {{"/PALF:C:\\PAL\\SKY.PAL"}, [](Options& o) { o.paletteFile = "C:\\PAL\\SKY.PAL"; }},
        {{"/PALF:x.pal", "/PALF"}, [](Options&) {}},
        {{"/PALF:" + longName}, [](Options& o) { o.paletteFile = std::string(300, 'P'); }},
        // Help: any unknown word beginning with H or ?.
        {{"/H"}, [](Options& o) { o.help = 1; }},
        {{"/help"}, [](Options& o) { o.help = 1; }},
        {{"-?"}, [](Options& o) { o.help = 1; }},
        {{"/HX:1"}, [](Options& o) { o.help = 1; }},
        {{"/" + longName + "H"}, [](Options&) {}},
    };
    for (const Case& c : cases) {
        std::string trace;
        // Each word is cut to 24 characters so that the 300-character names do not flood the
        // failure message.
        for (const std::string& argument : c.arguments)
            trace += " " + argument.substr(0, 24);
        SCOPED_TRACE(trace);
        std::vector<std::string> arguments{"QUARVIX.EXE"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Hides the helper function of the same name for the rest of the loop body, which is why
        // the arguments are put together by hand above.
        Options parsed;
        // Without an `exists`, the "/tmp" row stays an unknown option that changes nothing;
        // AWordThatNamesAnExistingFileOrFolderIsAPath covers the other outcome.
        parseCommandLine(parsed, arguments);
        Options expected;
        c.expect(expected);
        expectEqual(parsed, expected);
    }
}

// Parses both spellings and compares the two records, so no expected settings are written here.
// What the slash options themselves mean is pinned by ParserRules.
TEST(Options, EachLongSpellingActsAsItsSlashOption)
{
    struct Pair {
        std::vector<std::string> longWords;
        std::vector<std::string> slashWords;
    };
    // "--no-x" stands for "/X:-", and what follows "=" stands for what follows ":". The rows with
    // two words also check that the order counts: "--4dos" switches pausing off and the later
    // "--pause=+" switches it on again.
    const Pair pairs[] = {
        {{"--info", "x.tga"}, {"/INFO", "x.tga"}},
        {{"--info=-", "--info=yes"}, {"/INFO:-", "/INFO:yes"}},
        {{"--4dos", "--pause=+"}, {"/4DOS", "/PAUSE:+"}},
        {{"--4dos", "--no-4dos"}, {"/4DOS", "/4DOS:-"}},
        {{"--conv", "--colors=256", "--comp=none"}, {"/CONV", "/COLORS:256", "/COMP:NONE"}},
        {{"--colors=2", "--comp=RLE"}, {"/COLORS:2", "/COMP:RLE"}},
        {{"--mode=c"}, {"/MODE:C"}},
        {{"--mode="}, {"/MODE:"}},
        {{"--paln=1"}, {"/PALN:1"}},
        {{"--palf=pal/sky.pal"}, {"/PALF:pal/sky.pal"}},
        {{"--palf=/x/y.pal"}, {"/PALF:/x/y.pal"}},
        {{"--no-pause", "--no-sound", "--no-cls"}, {"/PAUSE:-", "/SOUND:-", "/CLS:-"}},
        {{"--pause=-", "--sound=-", "--cls=-"}, {"/PAUSE:-", "/SOUND:-", "/CLS:-"}},
        {{"--mono"}, {"/MONO"}},
        {{"--mono", "--no-mono"}, {"/MONO", "/MONO:-"}},
        {{"--mono=x"}, {"/MONO:x"}},
        {{"--no-info", "--no-conv"}, {"/INFO:-", "/CONV:-"}},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.longWords.front());
        const Options fromLong = parsed(pair.longWords);
        // Comparing the records would only show that both spellings end with the same error text;
        // this demands that there is none.
        EXPECT_EQ(fromLong.commandLineError, "");
        expectEqual(fromLong, parsed(pair.slashWords));
    }
}

// Long spellings are matched in lower case only: "--INFO" is an error although "/info" and "/INFO"
// both work. An unknown slash word, by contrast, is passed over without an error.
TEST(Options, AnyOtherDoubleDashWordIsTheCommandLinesError)
{
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // With two unknown words the first is reported, so "--conv-all" wins over "--bad". Control
    // characters are spelled out, the escape character as the four characters \x1B, so they cannot
    // act on the terminal. A value must be joined by "=": "--palf" does not take the next word
    // "sky.pal".
    const Case cases[] = {
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"--HELP"}, "unknown option '--HELP'"},
        {{"--INFO"}, "unknown option '--INFO'"},
        {{"--inf"}, "unknown option '--inf'"},
        {{"--help=x"}, "unknown option '--help=x'"},
        {{"--no-mode"}, "unknown option '--no-mode'"},
        {{"--no-pause=+"}, "unknown option '--no-pause=+'"},
        {{"x.tga", "--conv-all", "--bad"}, "unknown option '--conv-all'"},
        {{"--\x1B]0;x\a"}, "unknown option '--\\x1B]0;x\\x07'"},
        // The options that need a value.
        {{"--mode"}, "option '--mode' needs a value, as in --mode=<x>"},
        {{"--palf", "sky.pal"}, "option '--palf' needs a value, as in --palf=<file>"},
        {{"--colors"}, "option '--colors' needs a value, as in --colors=< 256 | 32768 >"},
        // After "--" such words are file specifications.
        {{"--", "--bad"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        EXPECT_EQ(parsed(c.words).commandLineError, c.error);
    }
    EXPECT_EQ(commandLineErrorText(parsed({"--bad"})),
              "quarvix: unknown option '--bad'\n"
              "Try 'quarvix --help' for the options and their long spellings.\n");
    EXPECT_EQ(commandLineErrorText(parsed({"/BAD"})), "");
}

TEST(Options, AWordThatNamesAnExistingFileOrFolderIsAPath)
{
    // Matches in exact case, so the parser has to ask about the word as typed. Asking after
    // upper-casing would look for "/TMP" and find nothing.
    const PathExists exists = [](std::string_view path) { return path == "/tmp" || path == "/H"; };
    const std::vector<std::string> arguments{"QUARVIX.EXE", "/tmp", "/INFO", "/H", "/HOME", "tmp"};
    Options parsed;
    parseCommandLine(parsed, arguments, exists);
    // "/H" is kept as a name here although it is the help option when nothing of that name exists.
    EXPECT_EQ(parsed.fileSpecs, (std::vector<std::string>{"/TMP", "/H", "TMP"}));
    EXPECT_EQ(parsed.info, 1);
    EXPECT_EQ(parsed.help, 1) << "/HOME names nothing, so it still asks for help";
}

TEST(Options, OptionValueIsWhatFollowsTheFirstColon)
{
    EXPECT_FALSE(optionValue("INFO").has_value());
    // An empty value is not the same as none: "/SOUND:" switches the sound off, while "/SOUND"
    // switches it on.
    EXPECT_EQ(optionValue("SOUND:"), std::optional<std::string_view>(""));
    // Cutting at the last colon instead would lose the drive from a palette path.
    EXPECT_EQ(optionValue("PALF:C:\\X"), std::optional<std::string_view>("C:\\X"));
}

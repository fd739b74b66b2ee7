// tests/CommandLineTest.cpp
// The words of the command line as a Linux shell passes them to the program:
// absolute paths, long spellings and mistyped options.
#include "driver/Options.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

using testing_support::runCommand;
using testing_support::shellQuoted;
using testing_support::TempDir;

/// What a run in `dir` writes to standard output, or with `errors` only what
/// it writes to standard error; `status` gets its exit status.
std::string run(const TempDir& dir, const std::string& arguments, int& status, bool errors = false)
{
    // The order of the redirections matters: "2>&1 >/dev/null" first points standard error at the
    // captured output and only then discards standard output; the other way round both would be
    // lost. `arguments` goes to the shell unquoted, so one string can carry several words, and a
    // caller must quote any path in it itself.
    return runCommand("cd " + shellQuoted(dir.path()) + " && QUARVIX_DISPLAY=none TERM=dumb " +
                          shellQuoted(QUARVIX_BINARY) + " " + arguments + " </dev/null" +
                          (errors ? " 2>&1 >/dev/null" : " 2>/dev/null"),
                      &status);
}

} // namespace

TEST(CommandLine, LongSpellingsAndAbsolutePathsRunTheJobsOfTheDosWords)
{
    TempDir dir;
    // Two pixels of 24 bits need 2 x 3 = 6 bytes of data after the header.
    dir.write("a.tga", testing_support::targaHeader(2, 1, 24, 0x20) + "\x11\x22\x33\x44\x55\x66");
    const std::string absolute =
        shellQuoted(std::filesystem::absolute(dir.path()).string() + "/a.tga");
    int status = -1;
    const std::string listed = run(dir, "/INFO a.tga", status);
    // These checks are fatal because `listed` is the yardstick for the loop below: two runs that
    // failed alike would otherwise compare equal.
    ASSERT_EQ(status, 0);
    ASSERT_NE(listed.find(" A.TGA "), std::string::npos) << listed;

    const std::string spellings[] = {"--info a.tga", "a.tga --info=+ --no-pause"};
    for (const std::string& arguments : spellings) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(dir, arguments, status), listed);
        EXPECT_EQ(status, 0);
    }
    // The absolute path lists the file under the name it was given.
    const std::string byPath = run(dir, "/INFO " + absolute, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(byPath.find(" A.TGA "), std::string::npos) << byPath;
    // An absolute path begins with the same '/' as the word /INFO, so it has to be told apart from
    // an option.
    EXPECT_EQ(byPath.find("You must specify"), std::string::npos) << byPath;
}

TEST(CommandLine, AMistypedLongOptionIsSaidOnStandardErrorWithStatusTwo)
{
    TempDir dir;
    dir.write("a.tga", testing_support::targaHeader(1, 1, 24, 0x20) + "\x11\x22\x33");
    // The unknown word stands first, after a file name, and before --version or --help, neither of
    // which may hide the error.
    const std::string arguments[] = {"--conv-all a.tga", "a.tga --conv-all --version",
                                     "--conv-all --help"};
    for (const std::string& words : arguments) {
        SCOPED_TRACE(words);
        int status = -1;
        EXPECT_EQ(run(dir, words, status, true),
                  "quarvix: unknown option '--conv-all'\n"
                  "Try 'quarvix --help' for the options and their long spellings.\n");
        EXPECT_EQ(status, 2);
        // A second run captures standard output alone, since the first one discarded it.
        EXPECT_EQ(run(dir, words, status), "") << "no screen";
        // The input is present, so a run that went on despite the error could have left this file
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/A.ORX"));
    }
}

TEST(CommandLine, TheCompletionOffersEveryLongSpellingAndNoOther)
{
    if (!testing_support::haveProgram("bash"))
        GTEST_SKIP() << "no bash";
    // The words the help shows, each cut behind its "=".
    std::set<std::string> shown;
    for (const LongSpelling& entry : longSpellings()) {
        std::istringstream words(entry.spelling);
        std::string word;
        while (std::getline(words, word, ',')) {
            word = word.substr(word.find_first_not_of(' '));
            // With "--info=x" the "=" is at 6 and the comparison adds 1, so 7 characters,
            // "--info=", are kept. Without "=", npos + 0 keeps the whole word; an unconditional +
            // 1 would wrap to 0 and leave nothing.
            shown.insert(word.substr(0, word.find('=') + (word.find('=') != std::string::npos)));
        }
    }
    // Outside an interactive shell nothing fills the COMP_ variables, so the script sets them as
    // for a Tab at the end of "quarvix --", with word 1 being completed, and prints the replies
    // one to a line.
    const std::string script = "source " +
                               shellQuoted(std::string(QUARVIX_SOURCE_DIR) + "/doc/quarvix.bash") +
                               "; COMP_LINE='quarvix --'; COMP_POINT=${#COMP_LINE};"
                               " COMP_WORDS=(quarvix --); COMP_CWORD=1; _quarvix;"
                               " printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::istringstream offered(runCommand("bash -c " + shellQuoted(script)));
    std::set<std::string> completed;
    for (std::string word; std::getline(offered, word);)
        completed.insert(word);
    // Comparing sets ignores order and repeats, but fails on a word missing from either side.
    EXPECT_EQ(completed, shown);
    for (const std::string& word : completed) {
        SCOPED_TRACE(word);
        // Fresh options for each word keep one word's error from showing up under the next.
        Options options;
        // A spelling that ends in "=" needs a value, so it is parsed with "1" behind it.
        const std::string arguments[] = {"quarvix", word.back() == '=' ? word + "1" : word};
        parseCommandLine(options, arguments);
        EXPECT_EQ(options.commandLineError, "");
    }
}

// tests/TerminalEndToEndTest.cpp
// The program in a real terminal (tmux at 80 x 25): what the screen shows, in
// which colours, and that the terminal is back in its normal mode afterwards;
// and the plain transcript when standard output is no terminal.
#include "tests/support/MachineFixture.h"
#include "tests/support/Shell.h"
#include "tests/support/Tmux.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::haveProgram;
using testing_support::runCommand;
using testing_support::shellQuoted;
using testing_support::TmuxPane;

// The SGR sequences right before the first `text` in a colour capture.
std::string coloursBefore(const std::string& capture, const std::string& text)
{
    const size_t at = capture.find(text);
    if (at == std::string::npos)
        return "";
    size_t start = at;
    while (start > 0) {
        const size_t escape = capture.rfind('\x1b', start - 1);
        if (escape == std::string::npos || capture.find('m', escape) + 1 != start)
            break;
        start = escape;
    }
    return capture.substr(start, at - start);
}

// After the program: the shell's terminal is in its normal mode again.
void expectTerminalRestored(TmuxPane& pane)
{
    // The marker is quoted apart so that the echo of the typed line does not hold it.
    pane.type("clear; stty -a | tr ' ' '\\n' | grep -E '^-?(icanon|echo|icrnl|isig)$' | tr '\\n' ' "
              "'; echo :do''ne");
    ASSERT_TRUE(pane.waitFor(":done"));
    const std::string screen = pane.screen();
    const std::string modes = screen.substr(0, screen.find(":done"));
    for (const char* mode : {"icanon", "echo", "icrnl", "isig"})
        EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
    EXPECT_EQ(modes.find('-'), std::string::npos) << modes;
    EXPECT_EQ(pane.show("#{cursor_flag}"), "1");
}

class TerminalEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveProgram("tmux"))
            GTEST_SKIP() << "tmux is not installed";
        // The shell starts in the directory, so the first prompt stands alone
        // at the top: no command and no clear before the test's own, whose
        // typed-ahead echo a later clear could wipe.
        pane_ = std::make_unique<TmuxPane>(directory_.path());
        ASSERT_TRUE(pane_->ready());
        ASSERT_TRUE(pane_->waitForScreen("$\n"));
    }

    void run(const std::string& arguments)
    {
        pane_->type(shellQuoted(QUARVIX_BINARY) + arguments + "; echo status=$?");
    }

    /// Clears the screen, waiting until it is clear.
    void clear()
    {
        pane_->type("clear");
        ASSERT_TRUE(pane_->waitForScreen("$\n"));
    }

    /// Runs the program under `env` with `settings` ("TERM=xterm", "-u TERM").
    void runWith(const std::string& settings, const std::string& arguments)
    {
        pane_->type("env " + settings + " " + shellQuoted(QUARVIX_BINARY) + arguments +
                    "; echo status=$?");
    }

    testing_support::TempDir directory_;
    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalEndToEnd, NoArgumentsShowsTheBannerAndTheMissingNameMessage)
{
    run("");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    const std::string screen = pane_->screen();
    // Drawn inline from where the terminal's cursor was: the command line
    // stays, the banner's line feed leaves one blank line, the box follows.
    EXPECT_EQ(screen.find("$ "), 0u) << screen;
    EXPECT_NE(screen.find("status=$?\n\n \u250C\u2500\u2500\u2500"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Quarvix v4.00 \u25A0 HiColor Viewing Utility"), std::string::npos);
    EXPECT_NE(
        screen.find("           Fatal Error: You must specify a filename or /H for HELP\nstatus=1"),
        std::string::npos)
        << screen;

    // tmux announces 256 colours: fixed entries of its palette, not the theme's.
    const std::string colours = pane_->screen(true);
    const std::string fatal = coloursBefore(colours, "Fatal Error: ");
    EXPECT_NE(fatal.find("\x1b[5m"), std::string::npos) << "blinks";
    EXPECT_NE(fatal.find("38;5;203m"), std::string::npos) << "light red";
    EXPECT_NE(coloursBefore(colours, "Compiled ").find("38;5;227m"), std::string::npos) << "yellow";
    EXPECT_NE(coloursBefore(colours, "HELP").find("38;5;124m"), std::string::npos) << "red";
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, TheEnvironmentChoosesTheColoursOrThePlainTranscript)
{
    // The sixteen ANSI colours for a terminal without 256; none with NO_COLOR.
    runWith("TERM=xterm", "");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    std::string colours = pane_->screen(true);
    EXPECT_NE(coloursBefore(colours, "Fatal Error: ").find("91m"), std::string::npos) << colours;
    EXPECT_NE(coloursBefore(colours, "HELP").find("31m"), std::string::npos);

    clear();
    runWith("NO_COLOR=1", "");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    colours = pane_->screen(true);
    EXPECT_EQ(colours.find("\x1b["), std::string::npos) << colours;
    EXPECT_NE(colours.find("Fatal Error: You must specify a filename or /H for HELP"),
              std::string::npos)
        << colours;

    // A dumb terminal gets the transcript: plain text, and no page waits for a key.
    for (const char* term : {"TERM=dumb", "-u TERM"}) {
        SCOPED_TRACE(term);
        clear();
        runWith(term, " /H");
        ASSERT_TRUE(pane_->waitFor("status=0"));
        colours = pane_->screen(true);
        EXPECT_EQ(colours.find("\x1b["), std::string::npos) << colours;
        EXPECT_NE(colours.find("Turns sound off (-) or on (+)"), std::string::npos) << colours;
    }
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, HelpPagesTheUsageTextAndScrollsIntoTheScrollback)
{
    run(" /H");
    ASSERT_TRUE(pane_->waitFor("Press [anykey] to continue..."));
    pane_->key("Space");
    ASSERT_TRUE(pane_->waitFor("status=0"));
    const std::string screen = pane_->screen();
    EXPECT_EQ(screen.find("Press [anykey]"), std::string::npos) << "the prompt line is blanked";
    EXPECT_NE(screen.find("    \u25A0 /SOUND:[ + | - ] Turns sound off (-) or on (+)"),
              std::string::npos)
        << screen;
    const std::string history = pane_->history();
    EXPECT_NE(history.find("HiColor Viewing Utility"), std::string::npos) << history;
    EXPECT_NE(history.find(" Usage: Quarvix.exe <filename> [options]"), std::string::npos);
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, UnmatchedSpecificationShowsItsMessage)
{
    run(" 'nothing*.xyz'");
    ASSERT_TRUE(pane_->waitFor("status=1"));
    const std::string screen = pane_->screen();
    EXPECT_NE(screen.find("Fatal Error: Could not locate any files matching NOTHING*.XYZ!"),
              std::string::npos)
        << screen;
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, CtrlZSuspendsAndFgDrawsTheScreenAgain)
{
    run(" /H");
    ASSERT_TRUE(pane_->waitFor("Press [anykey] to continue..."));
    const std::string before = pane_->screen();
    pane_->key("C-z");
    // The shell has the terminal back, in its own modes.
    ASSERT_TRUE(pane_->waitFor("Stopped"));
    pane_->type("stty -a | grep -o ' -\\?icanon'; echo :mo''des");
    ASSERT_TRUE(pane_->waitFor(":modes\n"));
    EXPECT_NE(pane_->screen().find(" icanon\n"), std::string::npos) << pane_->screen();

    // Every row the program drew comes back as it was (the user's rows above
    // the banner, which the shell's lines pushed away, are left blank).
    pane_->type("fg");
    const std::string drawn = before.substr(before.find(" \u250C"));
    ASSERT_TRUE(pane_->waitForEnding(drawn));
    // (The shell went on with the command line at the stop, so the run's
    // status is not printed again.)
    pane_->key("Space");
    ASSERT_TRUE(pane_->waitFor("Turns sound off (-) or on (+)\n\n$"));
    expectTerminalRestored(*pane_);
}

TEST_F(TerminalEndToEnd, CtrlCAtThePromptEndsTheRunWithStatus130AndTakesThePromptAway)
{
    run(" /H");
    ASSERT_TRUE(pane_->waitFor("Press [anykey] to continue..."));
    pane_->key("C-c");
    ASSERT_TRUE(pane_->waitFor("status=130"));
    const std::string screen = pane_->screen();
    EXPECT_EQ(screen.find("Press [anykey]"), std::string::npos) << screen;
    expectTerminalRestored(*pane_);
}

TEST(TerminalTranscript, StandardOutputNoTerminalGetsPlainText)
{
    int status = -1;
    const std::string text = runCommand(std::string(QUARVIX_BINARY) + " /H </dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find(" \n"), std::string::npos) << "no trailing blanks";
    EXPECT_EQ(text.find("continue..."), std::string::npos) << "the prompt line is blanked";
    EXPECT_EQ(text.substr(0, 5), "\n \u250C");
    EXPECT_NE(text.find("\n Usage: Quarvix.exe <filename> [options]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    \u25A0 /SOUND:[ + | - ] Turns sound off (-) or on (+)\n"),
              std::string::npos);

    const std::string missing = runCommand(std::string(QUARVIX_BINARY) + " </dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(
        missing.find("\n           Fatal Error: You must specify a filename or /H for HELP\n"),
        std::string::npos)
        << missing;
}

TEST(TerminalTranscript, HelpAndVersionAsLinuxProgramsGiveThem)
{
    const std::string program = shellQuoted(QUARVIX_BINARY);
    int status = -1;
    const std::string help = runCommand(program + " --help </dev/null", &status);
    EXPECT_EQ(status, 0);
    // The usage text as /H gives it, then the long spellings.
    const std::string usage = runCommand(program + " /H </dev/null");
    EXPECT_TRUE(help.starts_with(usage)) << help;
    EXPECT_NE(help.find("--pause, --no-pause", usage.size()), std::string::npos) << help;

    const std::string version = runCommand(program + " --version /H nothing.tga", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(version.starts_with("Quarvix 4.00 HiColor Viewing Utility, compiled ")) << version;
    EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line";
    EXPECT_EQ(version.find('\x1b'), std::string::npos);
}

TEST(TerminalTranscript, PagesDoNotWaitAndFatalErrorsReachStandardError)
{
    testing_support::TempDir dir;
    dir.write("keys", "xyz");
    const std::string program = shellQuoted(QUARVIX_BINARY);
    const std::string keys = shellQuoted(dir.path() + "/keys");

    // The usage text fills more than a page: no key is taken from the script,
    // which the next command reads whole.
    int status = -1;
    const std::string after = runCommand(
        "{ " + program + " /H >/dev/null 2>&1; echo status=$?; cat; } <" + keys, &status);
    EXPECT_EQ(after, "status=0\nxyz");

    // A fatal error: the screen in the transcript, one plain line on standard error.
    const std::string errors =
        runCommand("cd " + shellQuoted(dir.path()) + " && " + program +
                       " NOSUCH.TGA 2>&1 >transcript </dev/null; echo status=$?",
                   &status);
    EXPECT_EQ(errors, "quarvix: Could not locate any files matching NOSUCH.TGA!\nstatus=1\n");
    EXPECT_NE(runCommand("cat " + shellQuoted(dir.path() + "/transcript"))
                  .find("           Fatal Error: Could not locate any files matching NOSUCH.TGA!"),
              std::string::npos);
    // A run that ends well writes nothing there.
    EXPECT_EQ(runCommand(program + " /H 2>&1 >/dev/null </dev/null"), "");
}

} // namespace

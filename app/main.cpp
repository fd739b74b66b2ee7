// app/main.cpp
// Quarvix on the host: builds the emulated PC, shows it, runs the program.
#include "base/BuildStamp.h"
#include "base/Fatal.h"
#include "driver/Options.h"
#include "driver/Program.h"
#include "host/DisplaySettings.h"
#include "host/Frontend.h"
#include "host/PictureHost.h"
#include "host/Settings.h"
#include "host/Tty.h"
#include "pc/Machine.h"
#include "text/ErrorReporter.h"
#include "text/Screens.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

/// The run's status once its output is written: output that could not be
/// written is said on standard error and fails a run that had succeeded.
int statusAfterOutput(int status, bool hostFilesFailed = false)
{
    if (const int error = host::tty::outputError()) {
        std::fprintf(stderr, "quarvix: write error: %s\n", std::strerror(error));
        hostFilesFailed = true;
    }
    return status == 0 && hostFilesFailed ? 1 : status;
}

int runOnHost(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    Options asked;
    parseCommandLine(asked, arguments);
    if (!asked.commandLineError.empty()) {
        // A mistyped option ends the run before any screen, as other programs do.
        std::fputs(commandLineErrorText(asked).c_str(), stderr);
        return 2;
    }
    if (asked.version) {
        // One plain line, no screen: what a script or a package tool reads.
        host::tty::writeOut(std::string("Quarvix ") + VersionText +
                            " HiColor Viewing Utility, compiled " + BuildDate + " at " + BuildTime +
                            "\n");
        return statusAfterOutput(0);
    }
    // A fatal signal leaves no temporary file and no terminal in raw mode.
    // A file-size limit makes a write fail, which the program reports,
    // rather than end the process without a word.
    host::tty::installSignalHandlers();
    std::signal(SIGXFSZ, SIG_IGN);
    const host::Environment environment = [](const char* name) -> const char* {
        return std::getenv(name);
    };
    host::Frontend frontend(environment);
    const host::DisplaySettings settings = host::readDisplaySettings(environment);
    for (const std::string& problem : settings.problems)
        std::fprintf(stderr, "quarvix: %s\n", problem.c_str());
    // Only viewing shows the monochrome report.
    const bool monoReport = asked.monoInfo && !asked.help && !asked.info && !asked.convert;
    if (const std::string advice = host::monoReportAdvice(monoReport, settings); !advice.empty())
        std::fprintf(stderr, "quarvix: %s\n", advice.c_str());
    pc::MachineConfig config = frontend.machineConfig();
    config.monoAdapter = !settings.monoPath.empty();
    pc::Machine machine(config);
    // Graphics modes, snapshots, the monochrome screen and sound wrap the text display.
    host::PictureHost pictures(host::pictureSetup(settings), &frontend.display());
    machine.setHost(&pictures);
    const int status = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    pictures.finish(machine);
    frontend.finish(machine);
    return statusAfterOutput(status, pictures.failed());
}

} // namespace

int main(int argc, char** argv)
{
    // Memory that the host cannot get outside the program's run ends as the
    // program's own failed allocations do, with the terminal put back.
    try {
        return runOnHost(argc, argv);
    } catch (const std::bad_alloc&) {
        host::tty::restore();
        printFatalPlainly(FatalNoMemory, "MAIN", 0);
        return FatalNoMemory;
    }
}

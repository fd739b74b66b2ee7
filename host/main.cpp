// host/main.cpp
// Quarvix on the host: builds the emulated PC, shows it, runs the program.
#include "driver/Program.h"
#include "host/DisplaySettings.h"
#include "host/PictureHost.h"
#include "pc/Machine.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    const host::DisplaySettings settings = host::readDisplaySettings();
    for (const std::string& problem : settings.problems)
        std::fprintf(stderr, "quarvix: %s\n", problem.c_str());
    pc::MachineConfig config;
    config.monoAdapter = !settings.monoPath.empty();
    pc::Machine machine(config);
    host::PictureHost pictures(host::pictureSetup(settings), nullptr);
    machine.setHost(&pictures);
    const int status = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    pictures.finish(machine);
    // FIXME: a plain dump of the screen until the host terminal exists.
    for (uint8_t row = 0; row < machine.rows(); ++row)
        std::printf("%s\n", machine.rowText(row).c_str());
    return status;
}

// host/main.cpp
// Quarvix on the host: builds the emulated PC, shows it, runs the program.
#include "driver/Program.h"
#include "host/Frontend.h"
#include "pc/Machine.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    host::Frontend frontend([](const char* name) -> const char* { return std::getenv(name); });
    pc::MachineConfig config = frontend.machineConfig();
    // Display settings for the window and the monochrome screen join the configuration here.
    pc::Machine machine(config);
    frontend.attach(machine);
    const int status = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    frontend.finish(machine);
    return status;
}

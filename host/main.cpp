// host/main.cpp
// Quarvix on the host: builds the emulated PC, shows it, runs the program.
#include "driver/Program.h"
#include "host/HostSession.h"
#include "pc/Machine.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    host::HostSession session([](const char* name) -> const char* { return std::getenv(name); });
    pc::MachineConfig config = session.machineConfig();
    // The display settings of the graphics side are applied here.
    pc::Machine machine(config);
    session.attach(machine);
    const int status = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    session.finish(machine);
    return status;
}

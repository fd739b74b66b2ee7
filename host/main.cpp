// host/main.cpp
// Quarvix on the host: builds the emulated PC, shows it, runs the program.
#include "driver/Program.h"
#include "pc/Machine.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    pc::Machine machine;
    const int status = machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
    // FIXME: a plain dump of the screen until the host terminal exists.
    for (uint8_t row = 0; row < machine.rows(); ++row)
        std::printf("%s\n", machine.rowText(row).c_str());
    return status;
}

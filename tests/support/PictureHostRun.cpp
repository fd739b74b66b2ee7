// tests/support/PictureHostRun.cpp
// Runs the program behind the picture host on a fresh machine.
#include "tests/support/PictureHostRun.h"

#include "tests/support/MachineFixture.h"

#include <utility>

namespace testing_support {

int runWithPictureHost(host::PictureHost::Setup setup, const pc::MachineConfig& config,
                       std::vector<std::string> arguments, pc::MachineHost* inner)
{
    pc::Machine machine(config);
    host::PictureHost host(std::move(setup), inner);
    machine.setHost(&host);
    const int status = runQuarvix(machine, std::move(arguments));
    host.finish(machine);
    machine.setHost(nullptr);
    return status;
}

} // namespace testing_support

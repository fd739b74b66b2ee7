// host/Settings.cpp
// The machine settings the user gives through the environment.
#include "host/Settings.h"

namespace host {

void applyMachineSettings(pc::MachineConfig& config, const Environment& environment)
{
    // The run reports a board it does not know where it reports every setting.
    config.board = readDisplaySettings(environment).board;
    // The command processor for DESCRIBE, as DOS programs found it.
    const char* comspec = environment("COMSPEC");
    config.comspec = comspec ? comspec : "";
}

std::string monoReportAdvice(bool reportAsked, const DisplaySettings& settings)
{
    if (!reportAsked || !settings.monoPath.empty())
        return {};
    return "/MONO shows its report on a monochrome screen, and the PC has none: "
           "send it to a file or another window with QUARVIX_MONO=FILE or a tty "
           "(as `tty` prints it there)";
}

} // namespace host

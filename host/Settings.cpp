// host/Settings.cpp
// The machine settings the user gives through the environment.
#include "host/Settings.h"

#include <strings.h>

namespace host {

void applyMachineSettings(pc::MachineConfig& config, const Environment& environment)
{
    const char* board = environment("QUARVIX_BOARD");
    config.board = board && strcasecmp(board, "et4000") == 0 ? pc::BoardKind::Et4000
                                                             : pc::BoardKind::Et4000WithVesa;
    // The command processor for DESCRIBE, as DOS programs found it.
    const char* comspec = environment("COMSPEC");
    config.comspec = comspec ? comspec : "";
    // The display settings (QUARVIX_MONO, ...) join here.
}

} // namespace host

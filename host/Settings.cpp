// host/Settings.cpp
// The machine settings the user gives through the environment.
#include "host/Settings.h"

namespace host {

void applyMachineSettings(pc::MachineConfig& config, const Environment& environment)
{
    const char* board = environment("QUARVIX_BOARD");
    config.board =
        (board ? pc::boardKindNamed(board) : std::nullopt).value_or(pc::BoardKind::Et4000WithVesa);
    // The command processor for DESCRIBE, as DOS programs found it.
    const char* comspec = environment("COMSPEC");
    config.comspec = comspec ? comspec : "";
}

} // namespace host

// pc/CommandShell.cpp
// The machine's command processor.
#include "pc/CommandShell.h"

namespace pc {

CommandShell::CommandShell(const HostFileSystem& files, std::string comspec)
    : files_(files), comspec_(std::move(comspec))
{
}

int CommandShell::run(std::string_view)
{
    // FIXME: DESCRIBE and the COMSPEC program are not carried out yet.
    (void)files_;
    return 0;
}

} // namespace pc

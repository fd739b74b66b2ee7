// pc/CommandShell.h
// The machine's command processor: runs the COMSPEC program when one is
// named, otherwise carries out the commands it knows itself (DESCRIBE).
#pragma once

#include "pc/HostFileSystem.h"
#include "pc/Pc.h"

#include <string>

namespace pc {

class CommandShell final : public CommandProcessor {
public:
    /// `comspec` is a host executable, or empty for the built-in commands.
    CommandShell(const HostFileSystem& files, std::string comspec);

    /// Runs one command line; unknown built-in commands are ignored (status 0).
    int run(std::string_view commandLine) override;

private:
    const HostFileSystem& files_;
    std::string comspec_;
};

} // namespace pc

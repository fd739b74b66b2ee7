// pc/CommandShell.h
// The machine's command processor: runs the COMSPEC program when one is
// named, otherwise carries out the commands it knows itself (DESCRIBE).
#pragma once

#include "pc/HostFileSystem.h"
#include "pc/Pc.h"

#include <functional>
#include <string>

namespace pc {

class CommandShell final : public CommandProcessor {
public:
    /// `comspec` names the host program to run (a path, or a name looked up
    /// along PATH); when it names no executable file, or is empty, the
    /// built-in commands are carried out instead.
    CommandShell(DosDirectory& files, const std::string& comspec);

    /// Runs one command line; unknown built-in commands are ignored (status 0).
    /// Returns the command's status, or -1 when the COMSPEC program could not
    /// be started.
    int run(std::string_view commandLine) override;

    /// Where the built-in commands' messages go; standard error when unset.
    void setMessages(std::function<void(const std::string&)> messages)
    {
        messages_ = std::move(messages);
    }

private:
    /// Starts the COMSPEC program with "/C" and the command line, no shell in
    /// between, and waits for it.
    int runProgram(std::string_view commandLine);
    /// DESCRIBE: records `text` as the description of the file that `dosPath`
    /// names, in the DESCRIPT.ION file of its directory; an empty text removes
    /// it. False when the file does not exist or the description file cannot
    /// be replaced (a read-only one is not, with a message).
    bool describe(const std::string& dosPath, std::string text);

    void say(const std::string& message);

    DosDirectory& files_;
    std::string comspec_;
    std::function<void(const std::string&)> messages_;
};

} // namespace pc

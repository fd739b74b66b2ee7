// pc/CommandShell.h
// The machine's command processor: runs the COMSPEC program when one is
// named, otherwise carries out the commands it knows itself (DESCRIBE).
#pragma once

#include "pc/Descriptions.h"
#include "pc/Pc.h"

#include <functional>
#include <string>
#include <vector>

namespace pc {

class CommandShell final : public CommandProcessor {
public:
    /// `comspec` names the host program to run (a path, or a name looked up
    /// along PATH); when it names no executable file, or is empty, the
    /// built-in commands are carried out instead.
    CommandShell(DosDirectory& files, const std::string& comspec);
    /// Records the descriptions still held back, whatever ended the run.
    ~CommandShell() override;
    CommandShell(const CommandShell&) = delete;
    CommandShell& operator=(const CommandShell&) = delete;

    /// Runs one command line; unknown built-in commands are ignored (status 0).
    /// Returns the command's status, or -1 when the COMSPEC program could not
    /// be started. A DESCRIBE of the built-in processor answers 0 once its
    /// description is held back for the directory's next batch, 1 (with a
    /// message) when the file cannot be described.
    int run(std::string_view commandLine) override;

    /// Records the descriptions held back. False when a built-in command run
    /// since the last call recorded nothing: each such file has been named in
    /// a message, with the reason.
    [[nodiscard]] bool finish() override;

    /// Where the built-in commands' messages go; standard error when unset.
    void setMessages(std::function<void(const std::string&)> messages)
    {
        messages_ = std::move(messages);
    }

private:
    /// Starts the COMSPEC program with "/C" and the command line, no shell in
    /// between, and waits for it.
    int runProgram(std::string_view commandLine);
    /// DESCRIBE: holds `text` back as the description of the file that
    /// `dosPath` names, for the DESCRIPT.ION file of its directory; an empty
    /// text removes it. False, with a message, when the file does not exist.
    bool describe(const std::string& dosPath, std::string text);
    /// Rewrites the batch's DESCRIPT.ION with every description held back,
    /// under the directory's lock, by replacing it whole. False, naming each
    /// file of the batch in a message, when the description file is no
    /// regular file, is read-only, too large, or cannot be read or replaced:
    /// it is then left as it was.
    bool recordBatch();
    /// Says that no description was recorded for `name`, and why.
    void refuse(const std::string& name, const std::string& why);

    void say(const std::string& message);

    DosDirectory& files_;
    std::string comspec_;
    std::function<void(const std::string&)> messages_;
    /// The descriptions held back, all of files of one directory.
    std::string batchDirectory_;
    std::vector<DescriptionChange> batch_;
    /// Lines the batch's description file held when last written.
    size_t linesWritten_ = 0;
    /// A built-in command has failed since the last finish().
    bool failed_ = false;
};

} // namespace pc

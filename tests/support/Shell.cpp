// tests/support/Shell.cpp
// Runs shell commands for the tests and quotes their words.
#include "tests/support/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace testing_support {

// Builds on one pipe-reading call: commandLine and imageMagickRgb take its output, while the two
// program checks need just an exit status from std::system. Text placed in a command passes
// through shellQuoted first, so spaces and quotes stay in one word.
std::string runCommand(const std::string& command, int* status)
{
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[4096];
    // Reading to the end before pclose keeps a command with much output from stalling on a full
    // pipe.
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string commandLine(const std::string& command)
{
    std::string output = runCommand(command);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    // A quote cannot be escaped inside single quotes, so each one closes the word, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool haveProgram(const std::string& program)
{
    return std::system(("command -v " + shellQuoted(program) + " >/dev/null 2>&1").c_str()) == 0;
}

bool haveImageMagick()
{
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

std::string imageMagickRgb(const std::string& path)
{
    // Error text is dropped, so a failed decode does not mix messages into the pixel bytes.
    return runCommand("convert " + shellQuoted(path) + " -auto-orient -depth 8 rgb:- 2>/dev/null");
}

} // namespace testing_support

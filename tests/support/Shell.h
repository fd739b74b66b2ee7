// tests/support/Shell.h
// Shell commands for tests that drive outside programs: running one and
// reading its output, quoting, looking a program up, and waiting on a condition.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

/// Runs `command` through the shell and returns everything it wrote to
/// standard output; `status`, when given, gets its exit status (-1 when it
/// did not exit normally or could not be started).
std::string runCommand(const std::string& command, int* status = nullptr);

/// The output of `command` with its trailing newlines and carriage returns removed.
std::string commandLine(const std::string& command);

/// `text` as one single-quoted shell word.
std::string shellQuoted(const std::string& text);

/// True when `program` is found on the search path.
bool haveProgram(const std::string& program);

/// True when ImageMagick's `convert` runs.
bool haveImageMagick();

/// The pixels of a picture file as ImageMagick decodes it: 8-bit red, green,
/// blue, top row first whatever the file's origin; empty when it cannot.
std::string imageMagickRgb(const std::string& path);

/// Polls `done` every 25 ms until it returns true (then true) or `limit`
/// has passed (then the result of one last poll).
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

} // namespace testing_support

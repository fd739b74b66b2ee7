// tests/support/MachineFixture.h
// Runs the program on a fresh headless machine and reads its screens.
#pragma once

#include "pc/Machine.h"

#include <string>
#include <vector>

namespace testing_support {

/// Runs the program's entry with `arguments` (without the program name) on
/// `machine` and returns the exit status.
int runQuarvix(pc::Machine& machine, std::vector<std::string> arguments);

/// The colour screen's text from row 0 on, each row ended by a line feed.
std::string screenText(const pc::Machine& machine);

/// The whole content of a host file; empty when it cannot be read.
std::string readFile(const std::string& path);

/// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// Writes a file below the directory (creating subdirectories) and returns its host path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    /// The bytes of a file below the directory; empty when it cannot be read.
    std::string read(const std::string& relative) const;

private:
    std::string path_;
};

/// Settings of a machine whose current directory is `dir`; the rest are defaults.
pc::MachineConfig inDirectory(const TempDir& dir);

} // namespace testing_support

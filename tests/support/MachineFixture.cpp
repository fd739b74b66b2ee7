// tests/support/MachineFixture.cpp
// The program run on a headless machine, and the temporary directories and files tests use.
#include "tests/support/MachineFixture.h"

#include "driver/Program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

// Tests use these helpers to run the program on a headless machine, give it a host directory and
// read back the results. A TempDir lends its path to inDirectory, whose config builds the machine,
// so the directory has to outlive the run.
std::string screenText(const pc::Machine& machine)
{
    std::string text;
    for (uint8_t row = 0; row < machine.rows(); ++row)
        text += machine.rowText(row) + '\n';
    return text;
}

int runQuarvix(pc::Machine& machine, std::vector<std::string> arguments)
{
    // The entry expects the program name as its first argument; the list is a copy, so the
    // caller's stays unchanged.
    arguments.insert(arguments.begin(), "QUARVIX.EXE");
    return machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, arguments); });
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvix-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern now holds the real name; on failure path_
    // stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the semicolon, so the bytes are written out before the path
    // is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

pc::MachineConfig inDirectory(const TempDir& dir)
{
    pc::MachineConfig config;
    config.currentDirectory = dir.path();
    return config;
}

std::string TempDir::read(const std::string& relative) const
{
    return readFile((std::filesystem::path(path_) / relative).string());
}

} // namespace testing_support

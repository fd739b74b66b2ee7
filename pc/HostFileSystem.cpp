// pc/HostFileSystem.cpp
// The drive over the host's file system, and the word it gives of a wait.
#include "pc/HostFileSystem.h"

#include "pc/DosNames.h"
#include "pc/PosixVolume.h"

#include <unistd.h>

namespace pc {

HostFileSystem::HostFileSystem(std::string currentDirectory, std::string driveRoot)
    : DosDrive(std::make_unique<PosixVolume>(), std::move(currentDirectory), std::move(driveRoot))
{
    setLockWaitNotice([](const std::string& folder) {
        // A folder named from the current directory is named in full.
        std::string named = folder;
        if (named.empty() || named.front() != '/') {
            char here[4096];
            if (::getcwd(here, sizeof here))
                named = named == "." || named.empty() ? here : std::string(here) + "/" + named;
        }
        const std::string line =
            "quarvix: waiting for another run's lock on the folder " + named + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    });
}

bool HostFileSystem::matchesWildcard(std::string_view pattern, std::string_view name)
{
    return matchesDosWildcard(pattern, name);
}

bool HostFileSystem::sameName(std::string_view a, std::string_view b)
{
    return sameDosName(a, b);
}

std::string HostFileSystem::dosSpelling(std::string_view hostName)
{
    return pc::dosSpelling(hostName);
}

void HostFileSystem::setLockPatience(unsigned milliseconds)
{
    static_cast<PosixVolume&>(volume()).setLockPatience(milliseconds);
}

} // namespace pc

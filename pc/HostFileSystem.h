// pc/HostFileSystem.h
// The emulated DOS's drive over the host's file system.
#pragma once

#include "pc/DosDrive.h"

#include <string>
#include <string_view>

namespace pc {

/// The drive of the emulated DOS over the host's file system (see DosDrive
/// for its rules), through directory descriptors: paths of any length work,
/// and a folder costs the same however deep it lies. An exclusive lock is a
/// flock on the file's directory; while another run holds it, a line on
/// standard error says which folder the run waits for.
class HostFileSystem final : public DosDrive {
public:
    explicit HostFileSystem(std::string currentDirectory = ".", std::string driveRoot = "/");

    /// DOS long-name wildcard matching without regard to case: "*" matches any
    /// run of characters (dots included), "?" exactly one, and a closing ".*"
    /// also matches a name without an extension, so "*" and "*.*" both match
    /// every name and "A?.*" matches "AB" as well as "AB.TGA"; a closing "."
    /// matches a name without an extension, so "*." matches "README" only.
    static bool matchesWildcard(std::string_view pattern, std::string_view name);

    /// True when two names are the same to DOS: equal but for the case of
    /// ASCII letters, whatever the host's locale.
    static bool sameName(std::string_view a, std::string_view b);

    /// The DOS spelling of a host name (see DosDrive).
    static std::string dosSpelling(std::string_view hostName);

    /// How long a lock is waited for before the wait is told (milliseconds).
    void setLockPatience(unsigned milliseconds);
};

} // namespace pc

// pc/HostFileSystem.h
// Where DOS paths meet the host's file system: case-blind resolution of path
// components, DOS-style wildcard search in a fixed order.
#pragma once

#include "pc/Pc.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// Resolves DOS paths against the host file system.
///
/// Both "\" and "/" separate components. A relative path is taken from
/// `currentDirectory`. There is one drive whatever its letter: "C:\PICS"
/// and "\PICS" start at `driveRoot`, "C:PICS" (no separator after the colon)
/// at `currentDirectory`. Each component is matched
/// against the host directory without regard to case: an exact match first,
/// otherwise among names that differ only in case the one that sorts first
/// byte-wise.
class HostFileSystem {
public:
    explicit HostFileSystem(std::string currentDirectory = ".", std::string driveRoot = "/");

    /// The host path for a DOS path. Components that exist are resolved; the
    /// first one that does not exist and everything after it are kept as given.
    std::string resolve(std::string_view dosPath) const;

    /// All entries matching a file specification, sorted by name without
    /// regard to case (ties byte-wise). With attribute 0 only regular files
    /// that are not hidden match: no directories, devices, FIFOs or sockets,
    /// no name beginning with a dot, no DESCRIPT.ION, and no name holding a
    /// ":" or a "\" (no DOS path can spell it).
    std::vector<FindData> search(std::string_view fileSpec, uint8_t attributes) const;

    /// DOS long-name wildcard matching without regard to case: "*" matches any
    /// run of characters (dots included), "?" exactly one, and a closing ".*"
    /// also matches a name without an extension, so "*" and "*.*" both match
    /// every name and "A?.*" matches "AB" as well as "AB.TGA"; a closing "."
    /// matches a name without an extension, so "*." matches "README" only.
    static bool matchesWildcard(std::string_view pattern, std::string_view name);

    /// True when two names are the same to DOS: equal but for the case of
    /// ASCII letters, whatever the host's locale.
    static bool sameName(std::string_view a, std::string_view b);

private:
    std::string currentDirectory_;
    std::string driveRoot_;
};

} // namespace pc

// pc/HostFileSystem.h
// The emulated DOS over the host's file system: case-blind resolution of path
// components, DOS-style wildcard search in a fixed order, and file access,
// with one listing per directory per run.
#pragma once

#include "pc/DosNames.h"
#include "pc/Pc.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

/// The emulated DOS's drive over the host file system.
///
/// Both "\" and "/" separate components. A relative path is taken from
/// `currentDirectory`. There is one drive whatever its letter: "C:\PICS"
/// and "\PICS" start at `driveRoot`, "C:PICS" (no separator after the colon)
/// at `currentDirectory`. Each component is matched against the host directory
/// without regard to case: an exact match first, otherwise among names that
/// differ only in case the one that sorts first byte-wise.
///
/// Host names are seen by DOS in their DOS spelling: a UTF-8 name shows its
/// characters in code page 437 where the code page has the letter and "?"
/// where it has none; bytes that are not UTF-8 are kept as they are. Either
/// spelling opens the file.
///
/// Each directory is read once into a case-folded index that answers every
/// later search and lookup in it. The index follows the file system's own
/// creations, renames and removals; a directory whose modification time has
/// changed, or an indexed name that no longer opens, is read again.
/// Paths of any length work: long ones are reached through descriptors of
/// their directories.
///
/// Temporary files stay on the list of files a fatal signal removes until
/// they are renamed or removed. A replacement keeps what the user gave the
/// old file (permission bits, owner and group where permitted) and goes
/// through symbolic links to the file they lead to; hard links of the old
/// file keep the old contents, as a rename cannot carry them along. An
/// exclusive lock is a flock on the file's directory, so that it outlives
/// the rename that replaces the file; where none can be had, the caller goes
/// on unlocked.
class HostFileSystem final : public DosDirectory {
public:
    explicit HostFileSystem(std::string currentDirectory = ".", std::string driveRoot = "/");
    ~HostFileSystem() override;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;

    /// The host path for a DOS path. Components that exist are resolved; the
    /// first one that does not exist and everything after it are kept as given,
    /// but for a new last name that a sibling's was made from (the destination
    /// of a picture): where DOS spells the sibling's base name differently
    /// from the host, the new name takes the host's spelling of it.
    std::string resolve(std::string_view dosPath) const;

    /// All entries matching a file specification, sorted by name without
    /// regard to case, then the name spelled as the pattern first, then
    /// byte-wise. With attribute 0 only regular files that are not hidden
    /// match: no directories, devices, FIFOs or sockets, no name beginning
    /// with a dot, no DESCRIPT.ION, and no name holding a ":" or a "\" (no
    /// DOS path can spell it). Names are given in their DOS spelling. When the
    /// directory cannot be read for want of descriptors or memory, `error`
    /// is set to DOS error 4 or 8 and nothing is found.
    std::vector<FindData> search(std::string_view fileSpec, uint8_t attributes,
                                 uint8_t* error = nullptr) const;

    /// DOS long-name wildcard matching without regard to case: "*" matches any
    /// run of characters (dots included), "?" exactly one, and a closing ".*"
    /// also matches a name without an extension, so "*" and "*.*" both match
    /// every name and "A?.*" matches "AB" as well as "AB.TGA"; a closing "."
    /// matches a name without an extension, so "*." matches "README" only.
    static bool matchesWildcard(std::string_view pattern, std::string_view name);

    /// True when two names are the same to DOS: equal but for the case of
    /// ASCII letters, whatever the host's locale.
    static bool sameName(std::string_view a, std::string_view b);

    /// The DOS spelling of a host name (see the class comment).
    static std::string dosSpelling(std::string_view hostName);

    /// How many times a directory has been read (for benchmarks and tests).
    unsigned listings() const { return listings_; }

    // DosDirectory
    bool findFirst(std::string_view fileSpec, uint8_t attributes, DosSearch& search) override;
    DosFileHandle openFile(std::string_view dosPath, OpenMode mode) override;
    DosFileHandle createNew(std::string_view dosPath, uint32_t mode = 0666) override;
    DosFileHandle createTemporary(std::string_view directory, std::string& dosPath) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool remove(std::string_view dosPath) override;
    bool fileStatus(std::string_view dosPath, FileStatus& status) override;
    bool setAttributes(std::string_view dosPath, uint8_t attributes) override;
    bool setMode(std::string_view dosPath, uint32_t mode) override;
    bool sameFile(std::string_view first, std::string_view second) override;
    DosFileHandle createReplacement(std::string_view dosPath, std::string& temporaryPath) override;
    bool replace(std::string_view temporary, std::string_view dosPath) override;
    DosLockHandle lockExclusive(std::string_view dosPath) override;

private:
    struct Index;
    /// A DOS path resolved: the host directory, the host name of the last
    /// component, and whether the name was found in the directory's index.
    struct Resolved {
        std::string directory;
        std::string name;
        bool indexed = false;
        std::string path() const;
    };

    Resolved resolveParts(std::string_view dosPath) const;
    /// The index of a host directory, read when it is new or has changed;
    /// null when the directory cannot be read (errno tells why).
    Index* indexOf(const std::string& directory) const;
    /// Forgets what is known of a directory, so that it is read again.
    void forget(const std::string& directory) const;
    /// Runs `attempt` on the resolved path, and once more after reading the
    /// directory again when it failed on an indexed name that is gone.
    template <class Attempt>
    auto withFreshIndex(std::string_view dosPath, Attempt attempt) const
        -> decltype(attempt(std::declval<const Resolved&>()));
    /// Records in the directory's index a name the file system added or
    /// removed itself, and the directory's new modification time.
    void noteAdded(const std::string& directory, const std::string& name) const;
    void noteRemoved(const std::string& directory, const std::string& name) const;
    /// Forgets the temporary file at a host path once it is renamed or
    /// removed, so that a signal no longer removes it.
    void dropTemporary(const std::string& hostPath);

    std::string currentDirectory_;
    std::string driveRoot_;
    mutable std::unordered_map<std::string, std::unique_ptr<Index>> indexes_;
    mutable unsigned listings_ = 0;
    unsigned temporaries_ = 0;
    unsigned processId_ = 0; ///< names the temporary files of this run
    /// The live temporary files made here (host path) and their slots in
    /// the list a signal handler removes.
    std::unordered_map<std::string, int> temporarySlots_;
};

} // namespace pc

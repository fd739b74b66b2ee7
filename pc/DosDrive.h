// pc/DosDrive.h
// The emulated DOS's drive over a volume: case-blind resolution of DOS paths,
// one index per directory, wildcard search, temporaries and safe replacement,
// written once for every volume.
#pragma once

#include "pc/DosNames.h"
#include "pc/Pc.h"
#include "pc/Volume.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pc {

/// The emulated DOS's drive.
///
/// Both "\" and "/" separate components. A relative path is taken from
/// `currentDirectory`. There is one drive whatever its letter: "C:\PICS"
/// and "\PICS" start at `driveRoot`, "C:PICS" (no separator after the colon)
/// at `currentDirectory`; both are paths of the volume. Each component is
/// matched against its directory without regard to case: an exact match
/// first, otherwise among names that differ only in case the one that sorts
/// first byte-wise.
///
/// Names are seen by DOS in their DOS spelling: a UTF-8 name shows its
/// characters in code page 437 where the code page has the letter and "?"
/// where it has none; bytes that are not UTF-8 are kept as they are. Either
/// spelling opens the file. Such a "?" is no wildcard: a name or a pattern
/// typed with a character the code page lacks finds only names holding that
/// character, and only a "?" or "*" typed matches any.
///
/// Every directory the drive reaches is opened once and held for the run,
/// known by its identity on the volume whatever path led to it, so that no
/// operation costs more in a deep folder than at the top. Each is read once
/// into a case-folded index that answers every later search and lookup in
/// it; the index follows the drive's own creations, renames and removals,
/// and a directory whose contents have changed under the run (its change
/// stamp moved), or an indexed name that no longer opens, is read again. A
/// directory renamed under the run stays the one the run works in, as a
/// process's current directory does.
///
/// A symbolic link in a folder that everyone may write to and that keeps
/// each user's entries their own (sticky) is followed only when it belongs
/// to the user running or to the folder's owner, as a careful kernel does.
///
/// Temporary files stay on the list of files a fatal signal removes until
/// they are renamed or removed. Each is held open by the drive from the
/// moment it is made, so that it is given its mode and owner, checked and
/// renamed into its place through its own descriptor, never reopened by
/// name. A replacement keeps what the user gave the old file (permission
/// bits, owner and group where permitted) and goes through symbolic links
/// to the file they lead to; hard links of the old file keep the old
/// contents, as a rename cannot carry them along. An exclusive lock is a lock
/// on the file's directory, so that it outlives the rename that replaces the
/// file; where none can be had, the caller goes on unlocked.
class DosDrive : public DosDirectory {
public:
    DosDrive(std::unique_ptr<Volume> volume, std::string currentDirectory, std::string driveRoot);
    ~DosDrive() override;
    DosDrive(const DosDrive&) = delete;
    DosDrive& operator=(const DosDrive&) = delete;

    /// The volume's path for a DOS path, as the components lead to it.
    /// Components that exist are resolved; the first one that does not exist
    /// and everything after it are kept as given, but for a new last name
    /// that a sibling's was made from (the destination of a picture): where
    /// DOS spells the sibling's base name differently from the volume, the
    /// new name takes the volume's spelling of it.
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

    /// How many times a directory has been read (for benchmarks and tests).
    unsigned listings() const { return listings_; }

    /// Where relative DOS paths start from now on (a path of the volume).
    void setCurrentDirectory(std::string path);

    /// Who is told, with the volume's path of the folder, that a lock is
    /// waited for because another run holds it.
    void setLockWaitNotice(std::function<void(const std::string& folder)> notice)
    {
        lockWaitNotice_ = std::move(notice);
    }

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

protected:
    Volume& volume() const { return *volume_; }

private:
    struct Folder;
    struct Resolved;
    struct Target;
    struct Temporary;

    /// Where a path starts: the drive's root, the current directory, or the
    /// volume's top; null when it cannot be opened (errno tells why).
    Folder* start(bool fromRoot) const;
    Folder* top() const;
    /// Takes a newly opened directory into the drive's keeping, or closes it
    /// when the drive holds that directory already.
    Folder* hold(Volume::Directory handle, std::string path) const;
    /// The directory `name` (as stored, or "..") names in `at`, through a
    /// link only where links may be followed; null when none (errno).
    Folder* child(Folder& at, const std::string& name) const;
    /// The directory a DOS component names in `at`, looked up in its index.
    Folder* step(Folder& at, std::string_view component) const;
    /// Brings a directory's index up to date: read when it has never been
    /// or has changed since. False when it cannot be read (errno).
    bool fresh(Folder& folder) const;
    /// Resolves a DOS path. With `whole`, the last component too names a
    /// directory, which the result then holds, with no name.
    Resolved resolveParts(std::string_view dosPath, bool whole = false) const;
    /// Resolves a DOS path a component at a time, and gives the volume's
    /// path it leads to in `hostPath` when asked.
    Resolved walk(std::string_view dosPath, bool whole, std::string* hostPath) const;
    /// Looks the last component of a path up in the directory it is in.
    void nameIn(Folder* folder, std::string_view last, Resolved& resolved) const;
    /// Runs `attempt` on the resolved path, and once more after reading the
    /// directory again when it failed on an indexed name that is gone.
    template <class Attempt>
    auto withFreshIndex(std::string_view dosPath, Attempt attempt)
        -> decltype(attempt(std::declval<const Resolved&>()));

    /// Whether a link in `folder` may be followed (see the class comment).
    bool mayFollow(const Folder& folder, const EntryStatus& link) const;
    /// The facts of an entry through a link that may be followed; of the
    /// link itself, with `refused` set, when it may not.
    bool entryStatus(Folder& folder, const std::string& name, EntryStatus& status,
                     bool& refused) const;
    /// Opens an entry, through a link only where it may be followed.
    VolumeFileHandle openEntry(Folder& folder, const std::string& name, Volume::Access access);
    /// The regular file (or the free place for one) that a replacement of
    /// the entry `name` of `folder` is to take: through links that may be
    /// followed. False (errno) when something else stands there.
    bool targetOf(Folder& folder, const std::string& name, Target& target) const;

    /// Forgets what `name` led to in `folder` (a directory renamed or removed).
    void forgetChild(Folder& folder, const std::string& name) const;
    /// Takes the folder's new change stamp after the drive changed it
    /// itself; false (and the folder to be listed again) when it cannot.
    bool restamp(Folder& folder) const;
    void noteAdded(Folder& folder, const std::string& name) const;
    void noteRemoved(Folder& folder, const std::string& name) const;
    Temporary* temporaryAt(const Folder* folder, const std::string& name);
    void dropTemporary(const Folder* folder, const std::string& name);

    std::unique_ptr<Volume> volume_;
    std::string currentDirectory_;
    std::string driveRoot_;
    mutable std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<Folder>> folders_;
    mutable Folder* root_ = nullptr;
    mutable Folder* current_ = nullptr;
    mutable Folder* top_ = nullptr;
    mutable unsigned listings_ = 0;
    /// The directories that the directory parts of DOS paths led to, by
    /// their components as given (a leading "\" for the drive's root), so
    /// that a deep path is walked once; forgotten whenever a directory that
    /// was reached is renamed, removed or read again.
    struct SpellingHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>()(text);
        }
    };
    mutable std::unordered_map<std::string, Folder*, SpellingHash, std::equal_to<>> walks_;
    std::vector<Temporary> temporaries_;
    std::function<void(const std::string&)> lockWaitNotice_;
};

} // namespace pc

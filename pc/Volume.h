// pc/Volume.h
// The host-neutral door below the DOS drive: directories held open by handle,
// and the few operations the drive needs in them. The drive's rules (DOS
// names, the index, search, replace) are written once on top of it.
#pragma once

#include "pc/Pc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pc {

/// What a directory entry is.
enum class EntryKind : uint8_t {
    Unknown,   ///< not told by the listing: looked at when searched
    Regular,   ///< an ordinary file
    Link,      ///< a symbolic link, looked at when searched
    Directory, ///< never matches a search
    Other,     ///< a device, FIFO or socket: never matches a search
};

/// What a volume tells of one entry.
struct EntryStatus {
    EntryKind kind = EntryKind::Unknown;
    FileIdentity identity; ///< the same for every name of one file
    uint32_t mode = 0;     ///< permission bits (07777)
    uint32_t owner = 0;    ///< the owning user
    uint32_t group = 0;    ///< the owning group
    uint64_t size = 0;     ///< bytes
    uint16_t time = 0;     ///< DOS packed time of the last change of the data
    uint16_t date = 0;     ///< DOS packed date
    /// Changes whenever the entry's data does: for a directory, whenever a
    /// name is added to it or taken from it (and when someone sets its
    /// modification time).
    int64_t changeStamp = 0;
    bool removed = false; ///< a directory that no longer has a name
};

/// An open file of a volume: a DOS handle that can also tell and set its own
/// facts, without ever going back to the file by name.
class VolumeFile : public DosFile {
public:
    [[nodiscard]] virtual bool status(EntryStatus& status) = 0;
    /// Gives the file exactly the permission bits `mode` (07777).
    [[nodiscard]] virtual bool setMode(uint32_t mode) = 0;
    /// Gives the file an owner and a group; false when the program may not.
    [[nodiscard]] virtual bool setOwner(uint32_t owner, uint32_t group) = 0;
    /// Gives the file only a new group; false when the program may not.
    [[nodiscard]] virtual bool setGroup(uint32_t group) = 0;
    /// Records the hidden, system and archive attributes where the file
    /// system can keep them.
    [[nodiscard]] virtual bool setDosAttributes(uint8_t attributes) = 0;
    /// A second handle on the same open file, for reading whatever the first
    /// one was opened for; null when none can be had.
    virtual std::unique_ptr<VolumeFile> duplicate() = 0;
};

using VolumeFileHandle = std::unique_ptr<VolumeFile>;

/// A file system the DOS drive stands on. Every name is one entry of a
/// directory the volume holds open; no call takes a path of several names,
/// so that what a directory holds is never looked up again by a path that
/// someone could change on the way.
///
/// Calls that fail leave the reason in errno: ENOENT (nothing of that name),
/// EEXIST, ELOOP (a symbolic link where none is followed), ENOTDIR, EISDIR,
/// EACCES, EMFILE or ENFILE (no descriptor), ENOMEM, EXDEV (a rename to
/// another file system).
class Volume {
public:
    /// A directory the volume holds open; NoDirectory when there is none.
    using Directory = int;
    static constexpr Directory NoDirectory = -1;
    /// A list of names, each with its kind as far as the listing tells it.
    using Listing = std::vector<std::pair<std::string, EntryKind>>;
    enum class Access : uint8_t { Read, Write };

    virtual ~Volume() = default;

    /// Opens the directory a path of the host names (the drive's root and
    /// its current directory); links in it are followed.
    virtual Directory openPath(const std::string& path) = 0;
    /// Opens the directory `name` names in `at`; ".." is the one above
    /// (the top stays where it is). A symbolic link is followed only when
    /// `followLink` is set; otherwise opening one fails with ELOOP.
    virtual Directory openDirectory(Directory at, const std::string& name, bool followLink) = 0;
    virtual void close(Directory directory) = 0;

    /// Every name in the directory but "." and "..".
    [[nodiscard]] virtual bool list(Directory directory, Listing& names) = 0;
    /// The facts of the directory itself (an empty name) or of an entry in
    /// it, through a symbolic link when `followLink` is set.
    [[nodiscard]] virtual bool status(Directory directory, const std::string& name, bool followLink,
                                      EntryStatus& status) = 0;
    /// True when the entry could be opened for writing as it stands; a FIFO
    /// is tried without waiting for a reader.
    [[nodiscard]] virtual bool writable(Directory directory, const std::string& name) = 0;
    /// What a symbolic link holds; false when the entry is none.
    [[nodiscard]] virtual bool readLink(Directory directory, const std::string& name,
                                        std::string& target) = 0;

    /// Opens an existing regular file or device; a FIFO is never opened and
    /// nothing waits. Opened for writing, a regular file is emptied.
    virtual VolumeFileHandle open(Directory directory, const std::string& name, Access access,
                                  bool followLink) = 0;
    /// Creates a new regular file for writing with the bits of `mode` that
    /// the creation mask leaves; fails (EEXIST) when anything of that name
    /// exists, a symbolic link included. With `removalPlace`, the file goes
    /// on the list of files that a fatal signal removes in the same step, so
    /// that no signal can come between, and its place on the list (or -1
    /// when the list has no room) is stored there.
    virtual VolumeFileHandle create(Directory directory, const std::string& name, uint32_t mode,
                                    int* removalPlace = nullptr) = 0;
    /// Gives the entry `from` of `fromDirectory` the name `to` in
    /// `toDirectory`, in the place of any file of that name.
    [[nodiscard]] virtual bool rename(Directory fromDirectory, const std::string& from,
                                      Directory toDirectory, const std::string& to) = 0;
    /// Removes an entry that is no directory.
    [[nodiscard]] virtual bool remove(Directory directory, const std::string& name) = 0;
    /// Gives an entry exactly the permission bits `mode`, through a link.
    [[nodiscard]] virtual bool setMode(Directory directory, const std::string& name,
                                       uint32_t mode) = 0;
    /// An exclusive lock on a directory among all the processes that lock
    /// it, held until the handle is destroyed. When another holds it,
    /// `waiting` is called once after a short while, and the call waits on.
    /// Null when no lock can be had.
    virtual DosLockHandle lock(Directory directory, const std::function<void()>& waiting) = 0;

    /// Takes a file off the list that a fatal signal removes: it is in its
    /// place, or gone.
    virtual void dropFromRemoval(int place) = 0;

    /// The user the program runs as.
    virtual uint32_t user() const = 0;
    /// The permission bits a new file leaves out.
    virtual uint32_t creationMask() const = 0;
    /// A word that makes the names of new temporary files hard to foresee.
    virtual uint32_t randomWord() = 0;
};

} // namespace pc

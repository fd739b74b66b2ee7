// pc/DosDrive.cpp
// Case-blind DOS paths, wildcard search, temporaries and replacement over a
// volume, answered from one index per directory held open.
#include "pc/DosDrive.h"

#include "base/Path.h"

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {

/// Symbolic links followed at most, as the host does.
constexpr int LongestLinkChain = 40;
/// Names tried at most for one temporary file.
constexpr unsigned TemporaryAttempts = 200;
/// Bytes copied at once where a replacement must be copied into place.
constexpr size_t CopyBlock = 64 * 1024;

// An empty or "." directory adds no prefix, so relative results stay bare: "." and "PICS" give
// "PICS", "/" and "PICS" give "/PICS", and "/a" and "PICS" give "/a/PICS".
std::string join(const std::string& directory, std::string_view name)
{
    if (directory.empty() || directory == ".")
        return std::string(name);
    std::string whole = directory;
    if (whole.back() != '/')
        whole += '/';
    whole += name;
    return whole;
}

// A "?" counts as not plain because the DOS spelling of a name uses it for a character the code
// page lacks. The cast matters where `char` is signed: bytes from 0x80 up would otherwise be
// negative and pass the comparison.
bool isPlainAscii(std::string_view name)
{
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '?' || static_cast<unsigned char>(c) >= 0x80; });
}

// Tells a shortage of descriptors or memory from an ordinary miss; `search` reports the former as
// a DOS error and treats other failures as an empty result.
bool resourceFailure(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// Sizes past the 32-bit field saturate instead of wrapping: a file of exactly 4294967296 bytes
// shows as 4294967295, not as 0.
uint32_t clamped(uint64_t size)
{
    return size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(size);
}

/// A hidden name in upper case, so that it survives a program's own
/// upper-casing of paths; the leading dot keeps it out of searches.
std::string temporaryName(uint32_t word)
{
    static constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string letters;
    // Base 36 with the lowest digit first: 71 gives "Z" (71 % 36 = 35), then "1", hence
    // ".QVXZ1.TMP". The test at the end of the loop lets 0 still yield one digit. A 32-bit word
    // needs at most seven.
    do {
        letters += Digits[word % 36];
        word /= 36;
    } while (word != 0);
    return ".QVX" + letters + ".TMP";
}

} // namespace

/// One directory the drive holds open, and its index.
struct DosDrive::Folder {
    // A plain handle that `Folder` does not close itself; the drive's destructor does.
    Volume::Directory handle = Volume::NoDirectory;
    std::string path; ///< the volume's path it was first reached by
    // Mode and owner are what `mayFollow` judges links in this directory by; `fresh` renews them
    // even when the index is still good.
    uint32_t mode = 0;
    uint32_t owner = 0;
    // The directory's change stamp that the index corresponds to; it means something for the index
    // only while `listed` is true.
    int64_t stamp = 0;
    // Clearing this is how other methods force the next `fresh` to read the directory again.
    bool listed = false;
    DosNameIndex index;
    /// Directories reached from here, by stored name (".." included).
    std::map<std::string, Folder*, std::less<>> children;
};

/// A DOS path resolved: the directory of its last component (null when a
/// directory on the way does not exist), that component's stored name
/// (empty when the path names the directory itself), and whether the name
/// was found in the directory's index.
struct DosDrive::Resolved {
    Folder* folder = nullptr;
    std::string name;
    bool indexed = false;
};

/// Where a replacement goes: the entry that links lead to, and its facts
/// when it exists.
struct DosDrive::Target {
    Folder* folder = nullptr;
    std::string name;
    bool exists = false;
    EntryStatus old;
};

/// A temporary file the drive made and holds open.
struct DosDrive::Temporary {
    Folder* folder;
    std::string name;
    // The volume's ticket for this file on its removal list, filled in by `create` and handed back
    // through `dropFromRemoval`.
    int removalPlace;
    // A duplicate of the handle the caller received, so it stays usable after the caller closes
    // its own.
    VolumeFileHandle file;
};

// No directory is opened here; `start` does that on first use, so a bad path shows up as a failed
// operation later and not at construction.
DosDrive::DosDrive(std::unique_ptr<Volume> volume, std::string currentDirectory,
                   std::string driveRoot)
    : volume_(std::move(volume)), currentDirectory_(std::move(currentDirectory)),
      driveRoot_(std::move(driveRoot))
{
    if (driveRoot_.empty())
        driveRoot_ = "/";
}

// Temporaries still listed are taken off the removal list but not deleted. Their files are closed
// before the directories, and the directory handles must be closed here by hand while `volume_`
// still exists.
DosDrive::~DosDrive()
{
    for (const Temporary& temporary : temporaries_)
        volume_->dropFromRemoval(temporary.removalPlace);
    temporaries_.clear();
    for (const auto& [identity, folder] : folders_)
        volume_->close(folder->handle);
}

// Cached walks of relative paths began at the old directory, so they must go together with
// `current_`. The new path is opened at the next `start`; directories already held stay in
// `folders_`.
void DosDrive::setCurrentDirectory(std::string path)
{
    currentDirectory_ = std::move(path);
    current_ = nullptr;
    walks_.clear();
}

// Takes over `handle` in every case: it is kept, or closed on failure or when the directory is
// already known. One directory therefore has one `Folder`, which lets other code compare folders
// by pointer. Entries are never erased from `folders_`, so a `Folder*` stays valid as long as the
// drive.
DosDrive::Folder* DosDrive::hold(Volume::Directory handle, std::string path) const
{
    EntryStatus facts;
    if (!volume_->status(handle, "", false, facts)) {
        // Closing may overwrite errno, and callers read the reason from it.
        const int error = errno;
        volume_->close(handle);
        errno = error;
        return nullptr;
    }
    // Device and inode together, as an inode number is unique only within its own file system.
    const auto key = std::make_pair(facts.identity.device, facts.identity.inode);
    if (const auto known = folders_.find(key); known != folders_.end()) {
        volume_->close(handle);
        return known->second.get();
    }
    auto folder = std::make_unique<Folder>();
    folder->handle = handle;
    folder->path = std::move(path);
    folder->mode = facts.mode;
    folder->owner = facts.owner;
    folder->stamp = facts.changeStamp;
    Folder* held = folder.get();
    folders_.emplace(key, std::move(folder));
    return held;
}

DosDrive::Folder* DosDrive::start(bool fromRoot) const
{
    // A reference to the cached member, so that the assignment below fills the cache. A failed
    // open leaves it null and the next call tries again.
    Folder*& start = fromRoot ? root_ : current_;
    if (!start) {
        const std::string& path = fromRoot ? driveRoot_ : currentDirectory_;
        const Volume::Directory handle = volume_->openPath(path);
        if (handle == Volume::NoDirectory)
            return nullptr;
        start = hold(handle, path);
    }
    return start;
}

// Absolute targets of symbolic links start here, not at `driveRoot_`, since a link is written in
// the volume's terms. When the drive's root is "/" too, `hold` gives both the same folder.
DosDrive::Folder* DosDrive::top() const
{
    if (!top_) {
        const Volume::Directory handle = volume_->openPath("/");
        if (handle == Volume::NoDirectory)
            return nullptr;
        top_ = hold(handle, "/");
    }
    return top_;
}

bool DosDrive::mayFollow(const Folder& folder, const EntryStatus& link) const
{
    // 01000 is the sticky bit and 0002 write permission for others. A folder of mode 01777 is
    // shared, so a third user's link in it is refused; in one of mode 0755 any link may be
    // followed.
    const bool shared = (folder.mode & 01000) != 0 && (folder.mode & 0002) != 0;
    return !shared || link.owner == volume_->user() || link.owner == folder.owner;
}

DosDrive::Folder* DosDrive::child(Folder& at, const std::string& name) const
{
    if (const auto known = at.children.find(name); known != at.children.end())
        return known->second;
    // The first open does not follow links; ELOOP is the sign that the name may be one. Its owner
    // is then checked before the second open follows it. A link that may not be followed is
    // reported as EACCES.
    Volume::Directory handle = volume_->openDirectory(at.handle, name, false);
    if (handle == Volume::NoDirectory && errno == ELOOP) {
        EntryStatus link;
        if (volume_->status(at.handle, name, false, link) && link.kind == EntryKind::Link &&
            mayFollow(at, link))
            handle = volume_->openDirectory(at.handle, name, true);
        else
            errno = EACCES;
    }
    if (handle == Volume::NoDirectory)
        return nullptr;
    // Failures are not remembered, so a directory created later is found by the next call.
    Folder* folder = hold(handle, join(at.path, name));
    if (folder)
        at.children[name] = folder;
    return folder;
}

bool DosDrive::fresh(Folder& folder) const
{
    // The status is asked for on every call, but the costly listing is repeated only when the
    // index is missing or the stamp has moved.
    EntryStatus facts;
    if (!volume_->status(folder.handle, "", false, facts))
        return false;
    if (facts.removed) {
        // Gone under the run: the next walk looks for its name again.
        for (const auto& [identity, held] : folders_)
            held->children.clear();
        walks_.clear();
        errno = ENOENT;
        return false;
    }
    folder.mode = facts.mode;
    folder.owner = facts.owner;
    if (folder.listed && facts.changeStamp == folder.stamp)
        return true;
    Volume::Listing names;
    // Cleared before reading, so that a listing that fails halfway is not taken for a valid index
    // next time.
    folder.listed = false;
    if (!volume_->list(folder.handle, names))
        return false;
    ++listings_;
    folder.index = DosNameIndex();
    for (const auto& [name, kind] : names)
        folder.index.add(name, kind);
    // A cached walk through this folder went through `child` and left an entry in `children`; with
    // none there, no walk needs forgetting.
    if (!folder.children.empty())
        walks_.clear();
    folder.children.clear();
    // This stamp was taken before the listing. A change made while the names were being read then
    // shows as a different stamp at the next call, where a stamp taken afterwards would hide it.
    folder.stamp = facts.changeStamp;
    folder.listed = true;
    return true;
}

DosDrive::Folder* DosDrive::step(Folder& at, std::string_view component) const
{
    // The parent is opened directly by name, without consulting the index.
    if (component == "..")
        return child(at, "..");
    // A name the index knows needs no look at the directory itself; one it
    // does not know may be new.
    const DosNameIndex::Name* match = at.listed ? at.index.lookup(component) : nullptr;
    if (!match) {
        if (!fresh(at))
            return nullptr;
        // The lookup is repeated because `fresh` may have replaced the index.
        match = at.index.lookup(component);
    }
    if (!match) {
        errno = ENOENT;
        return nullptr;
    }
    return child(at, match->stored);
}

void DosDrive::nameIn(Folder* folder, std::string_view last, Resolved& resolved) const
{
    // The name as given is the fallback: it stands when the folder is missing or unreadable, and
    // when nothing in the index matches, so that a caller can create it. `indexed` stays false in
    // these cases.
    resolved.folder = folder;
    resolved.name = std::string(last);
    if (last == "..") {
        // The directory above, named as a directory.
        resolved.folder = folder ? child(*folder, "..") : nullptr;
        // An empty name tells callers that the path means the folder itself; those that need a
        // file refuse it.
        resolved.name.clear();
        return;
    }
    if (!folder || !fresh(*folder))
        return;
    if (const DosNameIndex::Name* match = folder->index.lookup(last)) {
        resolved.name = match->stored;
        resolved.indexed = true;
    } else if (!isPlainAscii(last)) {
        // A new name made from a sibling's (the destination of a picture)
        // takes the volume's spelling of the sibling's base name where DOS
        // spells it differently.
        resolved.name = folder->index.storedSpellingBeside(last);
    }
}

// Once a component cannot be reached, `folder` stays null for the rest of the loop, but the host
// path goes on growing from the spelling given. Resolving the folder and spelling the path are
// thus independent.
DosDrive::Resolved DosDrive::walk(std::string_view dosPath, bool whole, std::string* hostPath) const
{
    const DosPathParts parts = splitDosPath(dosPath);
    const std::vector<std::string_view>& components = parts.components;
    Folder* folder = start(parts.fromRoot);
    std::string host;
    if (hostPath)
        host = parts.fromRoot ? driveRoot_ : (currentDirectory_ == "." ? "" : currentDirectory_);
    // For "A\B\C.TXT", `whole` walks all three components; otherwise two are walked and "C.TXT"
    // goes to `nameIn`. The empty case is separate because size() - 1 would wrap around.
    const size_t walked = whole                ? components.size()
                          : components.empty() ? 0
                                               : components.size() - 1;
    for (size_t i = 0; i < walked; ++i) {
        Folder* next = folder ? step(*folder, components[i]) : nullptr;
        if (hostPath) {
            std::string_view name = components[i];
            // `step` returns the directory but not its stored name, so the index is asked again
            // for the volume's spelling. ".." is kept as it is.
            if (next && folder && name != "..")
                if (const DosNameIndex::Name* match = folder->index.lookup(name))
                    name = match->stored;
            host = join(host, name);
        }
        folder = next;
    }
    Resolved resolved;
    resolved.folder = folder;
    if (walked < components.size()) {
        nameIn(folder, components.back(), resolved);
        if (hostPath)
            host = join(host, resolved.name.empty() ? components.back() : resolved.name);
    }
    // "." was turned into an empty string at the start so that joined names carry no prefix; it is
    // restored if nothing was added.
    if (hostPath)
        *hostPath = host.empty() ? "." : host;
    return resolved;
}

DosDrive::Resolved DosDrive::resolveParts(std::string_view dosPath, bool whole) const
{
    // The directory part as given, up to its last separator (or a drive's
    // colon): a deep path is walked once, then found by its spelling. A last
    // component that steps ("." or "..") takes the long way.
    size_t cut = dosPath.find_last_of("\\/");
    // "C:A.TXT" splits after the colon into "C:" and "A.TXT", so the drive letter stays with the
    // directory part. "C:\PICS\A.TXT" splits into "C:\PICS\" and "A.TXT"; a bare "A.TXT" has an
    // empty directory part, which leads to the current directory.
    if (cut == std::string_view::npos && dosPath.size() >= 2 && dosPath[1] == ':')
        cut = 1;
    const std::string_view last = cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
    if (!whole && (last.empty() || last == "." || last == ".."))
        return walk(dosPath, whole, nullptr);
    const std::string_view directory =
        whole ? dosPath : dosPath.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
    Folder* folder = nullptr;
    // The key is the exact spelling, so "\PICS\" and "\pics\" are two entries that lead to the
    // same folder.
    if (const auto known = walks_.find(directory); known != walks_.end()) {
        folder = known->second;
    } else {
        // A walk that fails is not stored, so a directory that appears later is found.
        folder = walk(directory, true, nullptr).folder;
        if (folder)
            walks_.emplace(std::string(directory), folder);
    }
    Resolved resolved;
    resolved.folder = folder;
    // Runs even when the directory came from the cache, so the last name is checked against an
    // index that `fresh` has just confirmed or renewed.
    if (!whole)
        nameIn(folder, last, resolved);
    return resolved;
}

std::string DosDrive::resolve(std::string_view dosPath) const
{
    // Takes the component-by-component way, since `walks_` holds folders and not the host spelling
    // wanted here.
    std::string host;
    (void)walk(dosPath, false, &host);
    return host;
}

bool DosDrive::entryStatus(Folder& folder, const std::string& name, EntryStatus& status,
                           bool& refused) const
{
    // On a true result callers must look at `refused` too, as the facts are then those of the link
    // and not of a file. A link that leads nowhere makes the last status call fail, and the result
    // is false.
    refused = false;
    if (!volume_->status(folder.handle, name, false, status))
        return false;
    if (status.kind != EntryKind::Link)
        return true;
    if (!mayFollow(folder, status)) {
        refused = true;
        return true;
    }
    return volume_->status(folder.handle, name, true, status);
}

std::vector<FindData> DosDrive::search(std::string_view fileSpec, uint8_t attributes,
                                       uint8_t* error) const
{
    (void)attributes; // only ordinary files are ever asked for
    if (error)
        *error = 0;
    std::string_view directoryPart, pattern;
    splitFileSpec(fileSpec, directoryPart, pattern);
    if (pattern.empty())
        return {};
    Folder* folder = resolveParts(directoryPart, true).folder;
    // A directory that does not exist gives no matches and leaves `error` at 0; just the shortages
    // named by `resourceFailure` are reported.
    if (!folder || !fresh(*folder)) {
        if (error && resourceFailure(errno))
            *error = errno == EMFILE || errno == ENFILE ? 4 : 8;
        return {};
    }
    // The index knows names but not sizes or times, so a candidate's facts are read from the
    // volume here. Returning false leaves out entries that have vanished, links that may not be
    // followed, and whatever is not a regular file.
    return folder->index.search(pattern, [&](const DosNameIndex::Name& name, FindData& data) {
        EntryStatus facts;
        bool refused = false;
        if (!entryStatus(*folder, name.stored, facts, refused) || refused ||
            facts.kind != EntryKind::Regular)
            return false;
        data.size = clamped(facts.size);
        data.time = facts.time;
        data.date = facts.date;
        data.attributes = AttributeArchive;
        return true;
    });
}

bool DosDrive::findFirst(std::string_view fileSpec, uint8_t attributes, DosSearch& search)
{
    // The whole result is gathered at once, so files created or removed during the search do not
    // shift its position.
    search.matches = this->search(fileSpec, attributes, &search.error);
    search.next = 0;
    return findNext(search);
}

// `attempt` may run twice, so it must leave nothing behind when it fails, and must leave errno as
// the failing call set it. Although `nameIn` checks the stamp, an entry can still vanish between
// that check and the open. If "a.txt" has become "A.TXT" by then, the second resolution finds the
// new spelling.
template <class Attempt>
auto DosDrive::withFreshIndex(std::string_view dosPath, Attempt attempt)
    -> decltype(attempt(std::declval<const Resolved&>()))
{
    const Resolved resolved = resolveParts(dosPath);
    if (auto result = attempt(resolved); result || !(resolved.indexed && errno == ENOENT))
        return result;
    // An indexed name that no longer opens: the directory has changed under
    // the index, which is read again once.
    resolved.folder->listed = false;
    return attempt(resolveParts(dosPath));
}

VolumeFileHandle DosDrive::openEntry(Folder& folder, const std::string& name, Volume::Access access)
{
    // Opened without following first, as in `child`: ELOOP leads to the check of the link's owner,
    // and a second open follows it if allowed.
    VolumeFileHandle file = volume_->open(folder.handle, name, access, false);
    if (!file && errno == ELOOP) {
        EntryStatus link;
        if (volume_->status(folder.handle, name, false, link) && link.kind == EntryKind::Link &&
            mayFollow(folder, link))
            return volume_->open(folder.handle, name, access, true);
        errno = EACCES;
    }
    return file;
}

DosFileHandle DosDrive::openFile(std::string_view dosPath, OpenMode mode)
{
    const bool writing = mode == OpenMode::Write;
    return withFreshIndex(dosPath, [&](const Resolved& resolved) -> DosFileHandle {
        if (!resolved.folder) {
            return nullptr;
        }
        if (resolved.name.empty()) {
            errno = EISDIR;
            return nullptr;
        }
        Folder& folder = *resolved.folder;
        if (VolumeFileHandle file = openEntry(
                folder, resolved.name, writing ? Volume::Access::Write : Volume::Access::Read))
            return file;
        // A file is created only when writing, and only for a name the index did not know. An
        // indexed name that is gone returns null with ENOENT instead, so `withFreshIndex` reads
        // the directory again; the second attempt may then create it.
        if (!writing || errno != ENOENT || resolved.indexed)
            return nullptr;
        VolumeFileHandle file = volume_->create(folder.handle, resolved.name, 0666);
        if (file)
            noteAdded(folder, resolved.name);
        return file;
    });
}

DosFileHandle DosDrive::createNew(std::string_view dosPath, uint32_t mode)
{
    const Resolved resolved = resolveParts(dosPath);
    if (!resolved.folder || resolved.name.empty())
        return nullptr;
    // Existence is judged without regard to case: with "readme.txt" present, "README.TXT" is
    // refused even on a volume that could hold both.
    if (resolved.indexed) {
        errno = EEXIST;
        return nullptr;
    }
    VolumeFileHandle file = volume_->create(resolved.folder->handle, resolved.name, mode);
    if (file)
        noteAdded(*resolved.folder, resolved.name);
    return file;
}

DosFileHandle DosDrive::createTemporary(std::string_view directory, std::string& dosPath)
{
    // `directory` must be empty or end in a separator or a drive's colon, because the name is
    // appended to it as it stands to form `dosPath`.
    Folder* folder = resolveParts(directory, true).folder;
    if (!folder || !fresh(*folder))
        return nullptr;
    // As mkstemp does: names that cannot be foreseen, and another one for
    // each that is taken, whatever stands there (a file, a link, a FIFO, a
    // folder, a name that differs only in case).
    for (unsigned attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const std::string name = temporaryName(volume_->randomWord());
        // The volume itself might accept a name that differs from an existing one only in case, so
        // the index is asked first.
        if (folder->index.lookup(name))
            continue;
        int removalPlace = -1;
        // Mode 0600 keeps the contents to the user while the file is being filled; `replace` sets
        // the final mode.
        VolumeFileHandle file = volume_->create(folder->handle, name, 0600, &removalPlace);
        if (!file) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        noteAdded(*folder, name);
        // Without a handle of its own the drive could not finish the file later, so a failed
        // duplicate undoes everything: the removal list, the file and the index entry.
        VolumeFileHandle kept = file->duplicate();
        if (!kept) {
            volume_->dropFromRemoval(removalPlace);
            (void)volume_->remove(folder->handle, name);
            noteRemoved(*folder, name);
            return nullptr;
        }
        temporaries_.push_back(Temporary{folder, name, removalPlace, std::move(kept)});
        dosPath = std::string(directory) + name;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

// Comparing folder pointers is enough because `hold` keeps one `Folder` per directory. The result
// points into `temporaries_`, so adding or dropping a temporary invalidates it.
DosDrive::Temporary* DosDrive::temporaryAt(const Folder* folder, const std::string& name)
{
    const auto found = std::find_if(temporaries_.begin(), temporaries_.end(), [&](const auto& t) {
        return t.folder == folder && t.name == name;
    });
    return found == temporaries_.end() ? nullptr : &*found;
}

void DosDrive::dropTemporary(const Folder* folder, const std::string& name)
{
    const auto found = std::find_if(temporaries_.begin(), temporaries_.end(), [&](const auto& t) {
        return t.folder == folder && t.name == name;
    });
    // Names the drive did not make are ignored, so callers may call this after any rename or
    // removal.
    if (found == temporaries_.end())
        return;
    volume_->dropFromRemoval(found->removalPlace);
    // Erasing the entry also closes the drive's own handle to the file.
    temporaries_.erase(found);
}

void DosDrive::forgetChild(Folder& folder, const std::string& name) const
{
    // `walks_` is keyed by spelling and cannot tell which paths pass through this child, so all of
    // it is dropped.
    if (folder.children.erase(name) != 0)
        walks_.clear();
}

bool DosDrive::restamp(Folder& folder) const
{
    EntryStatus facts;
    if (!volume_->status(folder.handle, "", false, facts)) {
        folder.listed = false;
        return false;
    }
    folder.stamp = facts.changeStamp;
    return true;
}

void DosDrive::noteAdded(Folder& folder, const std::string& name) const
{
    // What the name stood for before (a folder replaced by a rename) is gone.
    forgetChild(folder, name);
    // A folder not yet listed needs no entry, as its first listing will include the name.
    // Otherwise the new stamp is taken along with the new name, which spares a full reading after
    // the drive's own change.
    if (folder.listed && restamp(folder))
        folder.index.add(name, EntryKind::Unknown);
}

void DosDrive::noteRemoved(Folder& folder, const std::string& name) const
{
    forgetChild(folder, name);
    if (folder.listed && restamp(folder))
        folder.index.erase(name);
}

bool DosDrive::rename(std::string_view from, std::string_view to)
{
    const Resolved source = resolveParts(from);
    const Resolved target = resolveParts(to);
    if (!source.folder || !target.folder || source.name.empty() || target.name.empty())
        return false;
    if (!volume_->rename(source.folder->handle, source.name, target.folder->handle, target.name))
        return false;
    // Once renamed, the file is no temporary any more and must not be removed by a fatal signal.
    dropTemporary(source.folder, source.name);
    // Removal is noted before the addition. When both paths resolve to the same stored name, as
    // for "A.TXT" and "a.txt", the reverse order would leave the file out of the index.
    noteRemoved(*source.folder, source.name);
    noteAdded(*target.folder, target.name);
    return true;
}

bool DosDrive::remove(std::string_view dosPath)
{
    const Resolved resolved = resolveParts(dosPath);
    if (!resolved.folder || resolved.name.empty() ||
        !volume_->remove(resolved.folder->handle, resolved.name))
        return false;
    // Done after the removal has succeeded, so a temporary that could not be removed stays on the
    // removal list.
    dropTemporary(resolved.folder, resolved.name);
    noteRemoved(*resolved.folder, resolved.name);
    return true;
}

bool DosDrive::fileStatus(std::string_view dosPath, FileStatus& status)
{
    return withFreshIndex(dosPath, [&](const Resolved& resolved) {
        if (!resolved.folder)
            return false;
        EntryStatus facts;
        bool refused = false;
        // An empty name means the path led to a directory, whose status is taken through its own
        // handle.
        if (resolved.name.empty()) {
            if (!volume_->status(resolved.folder->handle, "", false, facts))
                return false;
        } else if (!entryStatus(*resolved.folder, resolved.name, facts, refused)) {
            return false;
        }
        status = FileStatus();
        status.size = clamped(facts.size);
        status.time = facts.time;
        status.date = facts.date;
        status.mode = facts.mode;
        status.identity = facts.identity;
        // A link that may not be followed is never reported as regular, whatever it leads to; the
        // other facts are then those of the link.
        status.regular = !refused && facts.kind == EntryKind::Regular;
        status.attributes =
            facts.kind == EntryKind::Directory ? AttributeDirectory : AttributeArchive;
        // Read-only unless the entry could be opened for writing as it
        // stands; a link that is not followed is never written through.
        if (refused || resolved.name.empty() ||
            !volume_->writable(resolved.folder->handle, resolved.name))
            status.attributes |= AttributeReadOnly;
        return true;
    });
}

bool DosDrive::setAttributes(std::string_view dosPath, uint8_t attributes)
{
    const Resolved resolved = resolveParts(dosPath);
    if (!resolved.folder || resolved.name.empty())
        return false;
    // A temporary is changed through the handle held since its creation, so whatever stands under
    // its name now is not touched.
    if (Temporary* temporary = temporaryAt(resolved.folder, resolved.name))
        return temporary->file->setDosAttributes(attributes);
    const VolumeFileHandle file = openEntry(*resolved.folder, resolved.name, Volume::Access::Read);
    return file && file->setDosAttributes(attributes);
}

bool DosDrive::setMode(std::string_view dosPath, uint32_t mode)
{
    const Resolved resolved = resolveParts(dosPath);
    if (!resolved.folder || resolved.name.empty())
        return false;
    if (Temporary* temporary = temporaryAt(resolved.folder, resolved.name))
        return temporary->file->setMode(mode);
    EntryStatus facts;
    bool refused = false;
    // The status is read just for its verdict: the entry must exist, and must not be a link that
    // may not be followed.
    return entryStatus(*resolved.folder, resolved.name, facts, refused) && !refused &&
           volume_->setMode(resolved.folder->handle, resolved.name, mode);
}

bool DosDrive::sameFile(std::string_view first, std::string_view second)
{
    FileStatus a, b;
    // Identity is compared, not spelling, so different cases, hard links and followed links to one
    // file count as the same. If either path has no status the answer is false.
    return fileStatus(first, a) && fileStatus(second, b) && a.identity == b.identity;
}

bool DosDrive::targetOf(Folder& start, const std::string& startName, Target& target) const
{
    Folder* folder = &start;
    std::string name = startName;
    // The bound is inclusive because the last round looks at what the last link led to: 40 links
    // followed by a file succeed in the 41st round, while a 41st link ends in ELOOP.
    for (int hop = 0; hop <= LongestLinkChain; ++hop) {
        EntryStatus facts;
        if (!volume_->status(folder->handle, name, false, facts)) {
            if (errno != ENOENT)
                return false;
            // A missing entry is a valid target, including one at the end of a link: the
            // replacement is created where the link points.
            target = Target{folder, name, false, {}};
            return true;
        }
        if (facts.kind == EntryKind::Regular) {
            target = Target{folder, name, true, facts};
            return true;
        }
        if (facts.kind != EntryKind::Link) {
            errno = facts.kind == EntryKind::Directory ? EISDIR : EPERM;
            return false;
        }
        if (!mayFollow(*folder, facts)) {
            errno = EACCES;
            return false;
        }
        std::string link;
        if (!volume_->readLink(folder->handle, name, link) || link.empty())
            return false;
        // The link's own path, a name at a time from where it starts.
        Folder* at = link.front() == '/' ? top() : folder;
        std::vector<std::string> components;
        // Empty and "." components are skipped: "../pics//a.pcx" gives "..", "pics" and "a.pcx".
        // When no further "/" is found, `end` becomes the length and `from` moves past it, which
        // ends the loop.
        for (size_t from = 0; from <= link.size();) {
            const size_t end = std::min(link.find('/', from), link.size());
            if (end > from && link.compare(from, end - from, ".") != 0)
                components.push_back(link.substr(from, end - from));
            from = end + 1;
        }
        // These forms can only name a directory, which a file cannot replace.
        if (components.empty() || link.back() == '/' || components.back() == "..") {
            errno = EISDIR;
            return false;
        }
        // All but the last component are opened with `child`, so links on the way obey the same
        // rule, and names are taken exactly as written, without the case-blind lookup. The last
        // one is examined by the next round.
        for (size_t i = 0; at && i + 1 < components.size(); ++i)
            at = child(*at, components[i]);
        if (!at)
            return false;
        folder = at;
        name = components.back();
    }
    errno = ELOOP;
    return false;
}

DosFileHandle DosDrive::createReplacement(std::string_view dosPath, std::string& temporaryPath)
{
    // The target is worked out here just to fail before the caller writes anything; `replace`
    // determines it again. The temporary goes beside `dosPath`, not beside the file a link leads
    // to, which is why `replace` may have to cross file systems.
    const Resolved destination = resolveParts(dosPath);
    Target target;
    if (!destination.folder || destination.name.empty() ||
        !targetOf(*destination.folder, destination.name, target))
        return nullptr;
    return createTemporary(directoryOf(dosPath), temporaryPath);
}

bool DosDrive::replace(std::string_view temporary, std::string_view dosPath)
{
    const Resolved source = resolveParts(temporary);
    const Resolved destination = resolveParts(dosPath);
    Target target;
    if (!source.folder || source.name.empty() || !destination.folder || destination.name.empty() ||
        !targetOf(*destination.folder, destination.name, target))
        return false;
    // Null when the source was not made by this drive; it is then simply renamed, with its mode
    // and owner left alone.
    Temporary* made = temporaryAt(source.folder, source.name);
    if (made) {
        VolumeFile& file = *made->file;
        // Owner and group where the program may give them; a user who may
        // not give the file away can often still give it the old group. The
        // mode comes last, as a change of owner clears the set-user and
        // set-group bits.
        if (target.exists && !file.setOwner(target.old.owner, target.old.group))
            (void)file.setGroup(target.old.group);
        (void)file.setMode(target.exists ? target.old.mode : 0666 & ~volume_->creationMask());
        // The name must still be the file the drive made and filled.
        EntryStatus mine, there;
        // Compares the held file with what now stands under its name, so that a different file put
        // there is not moved into place.
        if (!file.status(mine) ||
            !volume_->status(source.folder->handle, source.name, false, there) ||
            !(there.identity == mine.identity)) {
            errno = EEXIST;
            return false;
        }
    }
    if (!volume_->rename(source.folder->handle, source.name, target.folder->handle, target.name)) {
        // A link to another file system: the contents are copied over, from
        // the file the drive holds.
        if (errno != EXDEV || !made)
            return false;
        // `targetOf` has already followed the links, so this open does not. A new file gets 0666
        // less the creation mask: a mask of 022 gives 0644.
        VolumeFileHandle out = target.exists ? volume_->open(target.folder->handle, target.name,
                                                             Volume::Access::Write, false)
                                             : volume_->create(target.folder->handle, target.name,
                                                               0666 & ~volume_->creationMask());
        VolumeFile& in = *made->file;
        // The held handle may stand at the end of what was written, so reading starts again from
        // the beginning.
        bool ok = out && in.seek(0);
        std::vector<char> block(CopyBlock);
        for (size_t got; ok && (got = in.read(block.data(), block.size())) > 0;)
            ok = out->write(block.data(), got);
        // A read of 0 bytes means the end or a failure, and `failed` tells which. Closing counts
        // as well, since a write error may appear only then.
        ok = ok && !in.failed() && out->close();
        if (!ok)
            return false;
        (void)volume_->remove(source.folder->handle, source.name);
    }
    // This destroys the entry `made` points to, so it must come after the copy that reads through
    // it.
    dropTemporary(source.folder, source.name);
    noteRemoved(*source.folder, source.name);
    noteAdded(*target.folder, target.name);
    return true;
}

DosLockHandle DosDrive::lockExclusive(std::string_view dosPath)
{
    Folder* folder = resolveParts(dosPath).folder;
    // An empty lock object stands for "no lock", so the caller gets a non-null handle even when
    // the folder cannot be found.
    if (!folder)
        return std::make_unique<DosLock>();
    // The file itself need not exist, as the lock is on its folder; two files in one folder
    // therefore share a lock.
    return volume_->lock(folder->handle, [&] {
        if (lockWaitNotice_)
            lockWaitNotice_(folder->path);
    });
}

} // namespace pc

// pc/MemoryFileSystem.cpp
// The emulated DOS's drive in memory.
#include "pc/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Keeps a DOS drive as a tree of nodes under one root. Set-up calls find their place with
// placeStored, which takes slash-separated paths in their exact stored spelling, while the
// program's DOS paths go through resolve and each directory's name index. Both yield a Place: the
// directory, the name in it and the entry, if there is one. File bytes live in a shared Data, held
// by names and open handles alike, and one Budget counts them until the last holder lets go.
// Entries come and go through makeEntry and dropEntry, which keep the map and the index in step.
bool isPlainAscii(std::string_view name)
{
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '?' || static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

/// How many bytes the drive holds and may hold, shared with every file so
/// that a file kept alive by an open handle still counts.
struct MemoryFileSystem::Budget {
    // Equals the sum of the byte lengths of all living Data, so every change of a file's length
    // must be booked here too.
    size_t used = 0;
    size_t capacity = size_t(1) << 30;
};

/// The bytes and facts of one file, shared by its names and open handles.
struct MemoryFileSystem::Data {
    std::string bytes;
    uint32_t mode = 0644;
    uint8_t attributes = AttributeArchive;
    uint16_t time = 0;
    uint16_t date = 0;
    std::shared_ptr<Budget> budget;

    // Runs when the last name or handle lets go, and only then is the room given back. The budget
    // must be set right after a Data is made, as it is used here without a test.
    ~Data() { budget->used -= bytes.size(); }

    /// Sets the file's length; false when the drive has no room for it.
    bool resize(size_t length)
    {
        // Only growth is checked. With capacity 100, 90 used and a file of 10 bytes, a length of
        // 25 needs 15 more where 10 are free and is refused. Set-up may push the use past the
        // capacity, so that is tested first; otherwise the last subtraction would wrap round.
        if (length > bytes.size() && (budget->used > budget->capacity ||
                                      length - bytes.size() > budget->capacity - budget->used))
            return false;
        // The old length is taken off before the new one is added, which keeps the unsigned sum
        // from going below zero: 90 - 10 + 15 = 95.
        budget->used = budget->used - bytes.size() + length;
        bytes.resize(length);
        return true;
    }
};

// A default node is an empty directory. Regular files have data; directories and devices have
// none, so code must look at the kind or test the pointer before using it.
struct MemoryFileSystem::Node {
    EntryKind kind = EntryKind::Directory;
    // Does not own. The parent owns its children through the map, and only the root has no parent.
    Node* parent = nullptr;
    std::shared_ptr<Data> data; ///< a file's
    DosNameIndex index;         ///< a directory's names
    std::map<std::string, std::unique_ptr<Node>> children;
};

namespace {

/// An open handle on a file held in memory.
class MemoryFile final : public DosFile {
public:
    // The handle shares the bytes, so a file that is removed or replaced while open can still be
    // used through it until it is closed.
    MemoryFile(std::shared_ptr<MemoryFileSystem::Data> data, bool writing)
        : data_(std::move(data)), writing_(writing)
    {
    }

    size_t read(void* into, size_t count) override
    {
        if (!data_ || writing_) {
            failed_ = true;
            return 0;
        }
        const std::string& bytes = data_->bytes;
        // A seek may have gone past the end. Clamping to the length makes such a read return
        // nothing and keeps the next subtraction from wrapping round.
        const size_t at = position_ < int64_t(bytes.size()) ? size_t(position_) : bytes.size();
        const size_t take = std::min(count, bytes.size() - at);
        if (take > 0)
            std::memcpy(into, bytes.data() + at, take);
        position_ += int64_t(take);
        // Only a short read marks the end: taking exactly 6 bytes of a 6-byte file leaves the mark
        // unset until the next read.
        if (take < count)
            atEnd_ = true;
        return take;
    }

    bool write(const void* from, size_t count) override
    {
        if (!data_ || !writing_) {
            failed_ = true;
            return false;
        }
        if (count == 0)
            return true;
        // Writing past the end fills the gap with zeros: 3 bytes at position 10 of a 4-byte file
        // give end = 13, and bytes 4 to 9 become zero. A write that does not fit stores nothing
        // and leaves the position alone.
        const uint64_t end = uint64_t(position_) + count;
        if (end > data_->bytes.max_size() ||
            (end > data_->bytes.size() && !data_->resize(size_t(end)))) {
            failed_ = true;
            return false;
        }
        // The pointer is fetched only now because resize may have moved the bytes.
        std::memcpy(data_->bytes.data() + position_, from, count);
        position_ = int64_t(end);
        return true;
    }

    bool seek(int64_t position) override
    {
        if (position < 0 || !data_)
            return false;
        // Positions past the end are allowed. The end mark is cleared, but an earlier failure
        // stays recorded.
        position_ = position;
        atEnd_ = false;
        return true;
    }

    int64_t tell() const override { return position_; }
    int64_t size() override { return data_ ? int64_t(data_->bytes.size()) : 0; }
    bool atEnd() const override { return atEnd_; }
    bool failed() const override { return failed_; }
    bool flush() override { return data_ && !failed_; }

    // Letting go of the bytes may free them if the file has no name left. Afterwards reads, writes
    // and seeks fail, the size is 0, and a second close returns false.
    bool close() override
    {
        if (!data_)
            return false;
        data_.reset();
        return true;
    }

private:
    std::shared_ptr<MemoryFileSystem::Data> data_;
    bool writing_;
    int64_t position_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

/// The stored path's components, empty ones dropped.
std::vector<std::string_view> storedComponents(std::string_view path)
{
    // The pieces are views into the path, so the path must outlive them. "/SUB//X" gives "SUB" and
    // "X".
    std::vector<std::string_view> components;
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            components.push_back(path.substr(at, end - at));
        // Steps over the slash. After the last piece this lands beyond the path's size, which ends
        // the loop.
        at = end + 1;
    }
    return components;
}

bool writable(const MemoryFileSystem::Data& data)
{
    // One write bit is enough, whether for owner, group or others.
    return (data.mode & 0222) != 0;
}

} // namespace

// DOS packs the hour from bit 11 up, giving 24576 for noon. A date has the years since 1980 from
// bit 9, the month from bit 5 and the day below: 14 * 512 + 6 * 32 + 1 = 7361.
MemoryFileSystem::MemoryFileSystem()
    : root_(std::make_unique<Node>()), current_(root_.get()), budget_(std::make_shared<Budget>())
{
    // 1 June 1994, noon, until a test sets another clock.
    setClock(12 << 11, ((1994 - 1980) << 9) | (6 << 5) | 1);
}

MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::setCapacity(size_t bytes)
{
    // Never set below what is already used, so a smaller limit stops growth but takes nothing from
    // existing files.
    budget_->capacity = std::max(bytes, budget_->used);
}

size_t MemoryFileSystem::used() const
{
    return budget_->used;
}

void MemoryFileSystem::setClock(uint16_t time, uint16_t date)
{
    time_ = time;
    date_ = date;
}

// The name must be free in the directory, since the assignment would destroy a node already there.
// The kind must be set beforehand because the index records it. The returned pointer stays valid
// while other entries come and go, as the map holds only the owning pointer.
MemoryFileSystem::Node* MemoryFileSystem::makeEntry(Node& directory, const std::string& name,
                                                    std::unique_ptr<Node> node)
{
    node->parent = &directory;
    Node* made = node.get();
    directory.children[name] = std::move(node);
    directory.index.add(name, made->kind);
    return made;
}

// The name is used again after the map entry is gone, so it must not refer to the map's own key.
// Unless the node was moved out first, it is destroyed here.
void MemoryFileSystem::dropEntry(Node& directory, const std::string& name)
{
    directory.children.erase(name);
    directory.index.erase(name);
}

// No directory in the result means the path is empty or blocked; a directory without an entry
// means the name is free. With makeDirectories, "SUB/X" on an empty drive creates SUB and returns
// it with the name X and no entry. Directories made on the way remain even if the caller then
// gives up.
MemoryFileSystem::Place MemoryFileSystem::placeStored(std::string_view path, bool makeDirectories)
{
    Place place;
    Node* directory = root_.get();
    const std::vector<std::string_view> components = storedComponents(path);
    if (components.empty())
        return place;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string name(components[i]);
        const auto found = directory->children.find(name);
        if (found == directory->children.end()) {
            if (!makeDirectories)
                return place;
            directory = makeEntry(*directory, name, std::make_unique<Node>());
        } else if (found->second->kind != EntryKind::Directory) {
            return place;
        } else {
            directory = found->second.get();
        }
    }
    place.directory = directory;
    place.name = std::string(components.back());
    const auto found = directory->children.find(place.name);
    place.entry = found == directory->children.end() ? nullptr : found->second.get();
    return place;
}

bool MemoryFileSystem::addDirectory(std::string_view path)
{
    const Place place = placeStored(path, true);
    if (!place.directory)
        return false;
    if (place.entry)
        return place.entry->kind == EntryKind::Directory;
    makeEntry(*place.directory, place.name, std::make_unique<Node>());
    return true;
}

bool MemoryFileSystem::addFile(std::string_view path, std::string bytes, uint32_t mode)
{
    const Place place = placeStored(path, true);
    if (!place.directory || (place.entry && place.entry->kind != EntryKind::Regular))
        return false;
    // The old entry is dropped and a new Data made, so other links and open handles keep the old
    // bytes.
    if (place.entry)
        dropEntry(*place.directory, place.name);
    auto data = std::make_shared<Data>();
    data->budget = budget_;
    data->mode = mode & 07777;
    data->time = time_;
    data->date = date_;
    // Set-up is not bound by the capacity, but counts against it.
    budget_->used += bytes.size();
    // Moved only after its size was counted, since the string's length cannot be relied on after
    // the move.
    data->bytes = std::move(bytes);
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    node->data = std::move(data);
    makeEntry(*place.directory, place.name, std::move(node));
    return true;
}

bool MemoryFileSystem::addDevice(std::string_view path)
{
    const Place place = placeStored(path, true);
    if (!place.directory || place.entry)
        return false;
    auto node = std::make_unique<Node>();
    // A device has no data. It cannot be opened and is left out of searches, but it occupies its
    // name.
    node->kind = EntryKind::Other;
    makeEntry(*place.directory, place.name, std::move(node));
    return true;
}

bool MemoryFileSystem::addLink(std::string_view existing, std::string_view path)
{
    const Place from = placeStored(existing, false);
    const Place to = placeStored(path, true);
    if (!from.entry || from.entry->kind != EntryKind::Regular || !to.directory || to.entry)
        return false;
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    // Both names share one Data: a write through either shows in both, and the bytes count once
    // against the capacity.
    node->data = from.entry->data;
    makeEntry(*to.directory, to.name, std::move(node));
    return true;
}

bool MemoryFileSystem::setCurrentDirectory(std::string_view path)
{
    // The root has no name in a parent, so placeStored cannot return it as an entry.
    if (storedComponents(path).empty()) {
        current_ = root_.get();
        return true;
    }
    const Place place = placeStored(path, false);
    if (!place.entry || place.entry->kind != EntryKind::Directory)
        return false;
    // A plain pointer is enough because directories are never destroyed while the drive exists:
    // remove and addFile refuse them, and rename moves the node itself.
    current_ = place.entry;
    return true;
}

const std::string* MemoryFileSystem::contents(std::string_view path) const
{
    // Casting const away is harmless here because the lookup creates nothing when makeDirectories
    // is false.
    const Place place = const_cast<MemoryFileSystem*>(this)->placeStored(path, false);
    return place.entry && place.entry->data ? &place.entry->data->bytes : nullptr;
}

std::vector<std::string> MemoryFileSystem::list(std::string_view path) const
{
    const Node* directory = root_.get();
    if (!storedComponents(path).empty()) {
        const Place place = const_cast<MemoryFileSystem*>(this)->placeStored(path, false);
        directory = place.entry;
    }
    std::vector<std::string> names;
    if (directory && directory->kind == EntryKind::Directory)
        for (const auto& [name, node] : directory->children)
            names.push_back(name);
    return names;
}

// Follows a DOS path from the root or the current directory. An empty Place means a directory on
// the way is missing. A directory with a name but no entry means the last name can be created
// there. An entry with an empty name means the path names a directory by position, as "..", "." or
// an empty path do, and callers refuse to open, rename or remove that.
MemoryFileSystem::Place MemoryFileSystem::resolve(std::string_view dosPath) const
{
    const DosPathParts parts = splitDosPath(dosPath);
    Node* directory = parts.fromRoot ? root_.get() : current_;
    Place place;
    if (parts.components.empty()) {
        place.directory = directory;
        place.entry = directory;
        return place;
    }
    for (size_t i = 0; i < parts.components.size(); ++i) {
        const std::string_view component = parts.components[i];
        const bool last = i + 1 == parts.components.size();
        Node* entry = nullptr;
        std::string name(component);
        if (component == ".") {
            entry = directory;
        } else if (component == "..") {
            // The root is its own parent, so ".." cannot climb out of the drive.
            entry = directory->parent ? directory->parent : directory;
        } else if (const DosNameIndex::Name* match = directory->index.lookup(component)) {
            // The map is keyed by the stored spelling, which may differ from the one asked for, so
            // the match's own name is used for the lookup and for later changes.
            name = match->stored;
            entry = directory->children.at(name).get();
        } else if (last && !isPlainAscii(component)) {
            // A new name made from a sibling's (the destination of a picture)
            // takes the stored spelling of the sibling's base name where DOS
            // spells it differently.
            name = directory->index.storedSpellingBeside(component);
        }
        if (last) {
            place.directory = directory;
            place.name = name;
            place.entry = entry;
            if (component == "." || component == "..")
                place.name.clear(); // the directory itself, no name in one
            return place;
        }
        if (!entry || entry->kind != EntryKind::Directory)
            return Place();
        directory = entry;
    }
    return place;
}

bool MemoryFileSystem::findFirst(std::string_view fileSpec, uint8_t /*attributes*/,
                                 DosSearch& search)
{
    // Only ordinary files are ever asked for, as on the host's drive.
    search = DosSearch();
    std::string_view directoryPart, pattern;
    splitFileSpec(fileSpec, directoryPart, pattern);
    const Place place = resolve(directoryPart);
    const Node* directory = place.entry;
    if (!directory || directory->kind != EntryKind::Directory)
        return false;
    // All matches are gathered in this one pass, with sizes and times as they stand now. Returning
    // false leaves an entry out.
    search.matches =
        directory->index.search(pattern, [&](const DosNameIndex::Name& name, FindData& data) {
            const Node& node = *directory->children.at(name.stored);
            if (node.kind != EntryKind::Regular)
                return false;
            const Data& file = *node.data;
            // The size field has 32 bits, so a file of 5 GiB is reported as FFFFFFFFh and not as
            // the remainder.
            data.size = file.bytes.size() > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(file.bytes.size());
            data.time = file.time;
            data.date = file.date;
            data.attributes = AttributeArchive;
            return true;
        });
    return findNext(search);
}

DosFileHandle MemoryFileSystem::openData(const std::shared_ptr<Data>& data, bool writing)
{
    return std::make_unique<MemoryFile>(data, writing);
}

DosFileHandle MemoryFileSystem::openFile(std::string_view dosPath, OpenMode mode)
{
    const bool writing = mode == OpenMode::Write;
    const Place place = resolve(dosPath);
    if (!place.directory || place.name.empty())
        return nullptr;
    if (place.entry) {
        if (place.entry->kind != EntryKind::Regular)
            return nullptr;
        Data& data = *place.entry->data;
        // Opening for writing empties the file at once, for all its names and open readers, since
        // they share the bytes. Shrinking needs no room, so the result of resize can be ignored.
        if (writing) {
            if (!writable(data))
                return nullptr;
            (void)data.resize(0);
            data.time = time_;
            data.date = date_;
        }
        return openData(place.entry->data, writing);
    }
    if (!writing)
        return nullptr;
    return createNew(dosPath);
}

DosFileHandle MemoryFileSystem::createNew(std::string_view dosPath, uint32_t mode)
{
    const Place place = resolve(dosPath);
    // Unlike openFile, this refuses a name already taken and so never empties an existing file.
    if (!place.directory || place.name.empty() || place.entry)
        return nullptr;
    auto data = std::make_shared<Data>();
    data->budget = budget_;
    // Write permission for group and others is removed: 0666 becomes 0644. The mode does not limit
    // the returned handle, which can write even when no write bit is set.
    data->mode = mode & 07777 & ~uint32_t(022); // under the usual creation mask
    data->time = time_;
    data->date = date_;
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    node->data = data;
    makeEntry(*place.directory, place.name, std::move(node));
    return openData(data, true);
}

// The directory is put before the name as it stands, so it must be empty or end in a separator.
// The counter rises with each attempt, and dosPath is set only on success.
DosFileHandle MemoryFileSystem::createTemporary(std::string_view directory, std::string& dosPath)
{
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate =
            std::string(directory) + ".QVX0_" + std::to_string(temporaries_++) + ".TMP";
        const Place place = resolve(candidate);
        if (!place.directory)
            return nullptr;
        if (place.entry)
            continue;
        if (DosFileHandle file = createNew(candidate)) {
            dosPath = candidate;
            return file;
        }
        return nullptr;
    }
    return nullptr;
}

bool MemoryFileSystem::rename(std::string_view from, std::string_view to)
{
    const Place source = resolve(from);
    const Place target = resolve(to);
    if (!source.entry || source.name.empty() || !target.directory || target.name.empty())
        return false;
    if (source.entry == target.entry)
        return true;
    // The kind is tested first because two devices both have null data and would otherwise pass
    // for one file.
    if (source.entry->kind == EntryKind::Regular && target.entry &&
        target.entry->data == source.entry->data)
        return true; // two names of one file: nothing changes, as on POSIX
    // An existing file or device may be replaced, but a directory neither replaces anything nor is
    // replaced.
    if (target.entry &&
        (target.entry->kind == EntryKind::Directory || source.entry->kind == EntryKind::Directory))
        return false;
    // A directory cannot move into itself.
    for (const Node* above = target.directory; above; above = above->parent)
        if (above == source.entry)
            return false;
    // The node is moved out before its old entry is dropped, so its contents and pointers to it
    // survive. makeEntry then sets the new parent.
    std::unique_ptr<Node> node = std::move(source.directory->children.at(source.name));
    dropEntry(*source.directory, source.name);
    if (target.entry)
        dropEntry(*target.directory, target.name);
    makeEntry(*target.directory, target.name, std::move(node));
    return true;
}

bool MemoryFileSystem::remove(std::string_view dosPath)
{
    const Place place = resolve(dosPath);
    if (!place.entry || place.name.empty() || place.entry->kind == EntryKind::Directory)
        return false;
    // Only the name goes. The bytes stay while another link or an open handle holds them.
    dropEntry(*place.directory, place.name);
    return true;
}

bool MemoryFileSystem::fileStatus(std::string_view dosPath, FileStatus& status)
{
    const Place place = resolve(dosPath);
    if (!place.entry)
        return false;
    status = FileStatus();
    const Node& node = *place.entry;
    if (node.kind == EntryKind::Directory) {
        status.attributes = AttributeDirectory;
        status.mode = 0755;
        // Directories keep no times of their own, so the drive's current clock is reported.
        status.time = time_;
        status.date = date_;
        return true;
    }
    if (node.kind != EntryKind::Regular) {
        status.attributes = AttributeArchive;
        status.mode = 0666;
        return true;
    }
    const Data& data = *node.data;
    // Read-only is worked out from the mode: 0444 has no write bit and reports it, 0644 does not.
    status.attributes = AttributeArchive | (writable(data) ? 0 : AttributeReadOnly);
    status.mode = data.mode;
    status.size = data.bytes.size() > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(data.bytes.size());
    status.time = data.time;
    status.date = data.date;
    status.regular = true;
    return true;
}

bool MemoryFileSystem::setAttributes(std::string_view dosPath, uint8_t attributes)
{
    const Place place = resolve(dosPath);
    if (!place.entry || place.entry->kind != EntryKind::Regular)
        return false;
    place.entry->data->attributes =
        attributes & (AttributeHidden | AttributeSystem | AttributeArchive);
    return true;
}

bool MemoryFileSystem::setMode(std::string_view dosPath, uint32_t mode)
{
    const Place place = resolve(dosPath);
    if (!place.entry || place.entry->kind != EntryKind::Regular)
        return false;
    // Changes the mode for all names of the file. Handles already open for writing go on, as the
    // mode is checked only when a file is opened.
    place.entry->data->mode = mode & 07777;
    return true;
}

bool MemoryFileSystem::sameFile(std::string_view first, std::string_view second)
{
    const Place a = resolve(first);
    const Place b = resolve(second);
    if (!a.entry || !b.entry)
        return false;
    // Different entries are one file when they share their data. The null test keeps two
    // directories or devices, which have none, from comparing equal.
    return a.entry == b.entry || (a.entry->data && a.entry->data == b.entry->data);
}

} // namespace pc

// pc/MemoryVolume.cpp
// A volume in memory: a tree of nodes, directories held by handle.
#include "pc/MemoryVolume.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {

/// How many bytes the volume holds and may hold, shared with every file so
/// that a file kept alive by an open handle still counts.
struct MemoryVolume::Budget {
    // Sum of the lengths of all live Data objects. resize, addFile and the destructor of Data keep
    // it in step, and a file with several names counts once.
    size_t used = 0;
    size_t capacity = size_t(1) << 30;
};

/// The bytes and facts of one file, shared by its names and open handles.
struct MemoryVolume::Data {
    std::string bytes;
    uint32_t mode = 0644;
    uint16_t time = 0;
    uint16_t date = 0;
    // Belongs to the bytes and not to a name, so two hard links report the same identity.
    uint64_t inode = 0;
    // Goes up with each successful resize, even one to the same length.
    int64_t stamp = 0;
    std::shared_ptr<Budget> budget;

    // Runs when the last name and the last open handle are gone, so a removed file that is still
    // open keeps its share until that handle closes. It needs budget set, which newData does right
    // after making the object.
    ~Data() { budget->used -= bytes.size(); }

    /// Sets the file's length; false when the volume has no room for it.
    bool resize(size_t length)
    {
        // Shrinking passes at once. Growth is compared by subtraction so that no sum can wrap, and
        // used is tested against capacity first because addFile may have pushed it past the limit,
        // where capacity - used would wrap to a huge number. With capacity 100 and used 90,
        // growing a file from 5 to 20 bytes needs 15, has 10, and fails.
        if (length > bytes.size() && (budget->used > budget->capacity ||
                                      length - bytes.size() > budget->capacity - budget->used))
            return false;
        budget->used = budget->used - bytes.size() + length;
        // Growth fills with zero bytes; a write after a seek past the end relies on this for the
        // gap.
        bytes.resize(length);
        ++stamp;
        return true;
    }
};

// One entry of the tree, owned by the children map of its directory. A regular file keeps its
// facts in data, which its hard links share; for a directory or device data stays null and the
// node's own fields count.
struct MemoryVolume::Node {
    EntryKind kind = EntryKind::Directory;
    // Null for the root and for a directory that rename replaced. ".." and the loop check in
    // rename follow it upwards.
    Node* parent = nullptr;
    std::shared_ptr<Data> data; ///< a file's
    uint64_t inode = 0;         ///< a directory's or a device's
    uint32_t mode = 0755;       ///< a directory's or a device's
    bool removed = false;       ///< a directory that lost its name while held
    int64_t stamp = 0;          ///< a directory's: counts the changes of its names
    // The map keeps names sorted, which both list methods pass on without sorting.
    std::map<std::string, std::unique_ptr<Node>> children;
};

namespace {

/// An open handle on a file held in memory.
class MemoryFile final : public VolumeFile {
public:
    MemoryFile(std::shared_ptr<MemoryVolume::Data> data, bool writing)
        : data_(std::move(data)), writing_(writing)
    {
    }

    // Serves handles opened for reading; a closed or writing handle fails and reads nothing.
    size_t read(void* into, size_t count) override
    {
        if (!data_ || writing_) {
            failed_ = true;
            return 0;
        }
        const std::string& bytes = data_->bytes;
        // A position past the end is pulled back to it, so the subtraction below cannot wrap: with
        // 10 bytes and position 12, at is 10 and take is 0.
        const size_t at = position_ < int64_t(bytes.size()) ? size_t(position_) : bytes.size();
        const size_t take = std::min(count, bytes.size() - at);
        if (take > 0)
            std::memcpy(into, bytes.data() + at, take);
        position_ += int64_t(take);
        // Set by a read that falls short, not by reaching the end: taking exactly the last 10
        // bytes leaves it false, and the next read sets it.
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
        // Returns before the length is touched, so an empty write after a seek past the end does
        // not grow the file.
        if (count == 0)
            return true;
        // A write past the end fills the gap: in a 10-byte file at position 15, writing 5 bytes
        // makes end 20, and bytes 10 to 14 become zero.
        const uint64_t end = uint64_t(position_) + count;
        // The max_size test comes first so that the string's resize is not asked for a length it
        // would throw on. When the budget refuses, neither bytes nor position change, so no
        // partial write happens.
        if (end > data_->bytes.max_size() ||
            (end > data_->bytes.size() && !data_->resize(size_t(end)))) {
            failed_ = true;
            return false;
        }
        std::memcpy(data_->bytes.data() + position_, from, count);
        position_ = int64_t(end);
        return true;
    }

    // Any position from 0 up is accepted, also past the end. The end flag is cleared, while an
    // earlier failure stays recorded.
    bool seek(int64_t position) override
    {
        if (position < 0 || !data_)
            return false;
        position_ = position;
        atEnd_ = false;
        return true;
    }

    int64_t tell() const override { return position_; }
    int64_t size() override { return data_ ? int64_t(data_->bytes.size()) : 0; }
    bool atEnd() const override { return atEnd_; }
    bool failed() const override { return failed_; }
    // Writes reach the shared bytes at once, so there is nothing to push out; the answer tells
    // whether the handle is open and has had no failure.
    bool flush() override { return data_ && !failed_; }

    bool close() override
    {
        if (!data_)
            return false;
        // Lets go of the shared bytes. If the file has lost all its names and this was the last
        // handle, they are freed here and leave the budget. A second close returns false.
        data_.reset();
        return true;
    }

    bool status(EntryStatus& status) override
    {
        if (!data_)
            return false;
        status = EntryStatus();
        status.kind = EntryKind::Regular;
        status.identity = {1, data_->inode};
        status.mode = data_->mode;
        status.size = data_->bytes.size();
        status.time = data_->time;
        status.date = data_->date;
        status.changeStamp = data_->stamp;
        return true;
    }

    bool setMode(uint32_t mode) override
    {
        if (data_)
            data_->mode = mode & 07777;
        return data_ != nullptr;
    }
    // One user owns everything: giving a file to that user always works.
    bool setOwner(uint32_t owner, uint32_t group) override
    {
        return data_ && owner == 0 && group == 0;
    }
    bool setGroup(uint32_t group) override { return data_ && group == 0; }
    bool setDosAttributes(uint8_t /*attributes*/) override { return data_ != nullptr; }

    // The copy is a reader starting at position 0, whatever the mode and position of this handle.
    // It shares the bytes, so it sees later writes made through this one.
    VolumeFileHandle duplicate() override
    {
        return data_ ? std::make_unique<MemoryFile>(data_, false) : nullptr;
    }

private:
    std::shared_ptr<MemoryVolume::Data> data_;
    bool writing_;
    int64_t position_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

/// The stored path's components, empty ones dropped.
std::vector<std::string_view> storedComponents(std::string_view path)
{
    // The views point into path, so the caller's text must outlive them. "/a//b/" gives "a" and
    // "b"; "/" and an empty path give nothing, which nodeAt takes as the root. "." and ".." get no
    // special treatment here.
    std::vector<std::string_view> components;
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            components.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return components;
}

// Sets errno and yields false, so a refusal fits in one return statement.
bool failWith(int error)
{
    errno = error;
    return false;
}

} // namespace

// The root takes the first inode number, 1. Its parent stays null, which marks the top for ".."
// and for upward walks.
MemoryVolume::MemoryVolume() : root_(std::make_unique<Node>()), budget_(std::make_shared<Budget>())
{
    root_->inode = nextInode_++;
    // 1 June 1994, noon, until a test sets another clock.
    setClock(12 << 11, ((1994 - 1980) << 9) | (6 << 5) | 1);
}

// Defined here, where Node is complete, because the unique_ptr members need that to delete it.
// File handles may outlive the volume, as each Data shares ownership of the budget.
MemoryVolume::~MemoryVolume() = default;

void MemoryVolume::setCapacity(size_t bytes)
{
    // The limit is not set below what is held: with 500 bytes used, asking for 100 gives 500.
    // Files can then shrink but not grow until space is freed.
    budget_->capacity = std::max(bytes, budget_->used);
}

size_t MemoryVolume::used() const
{
    return budget_->used;
}

// Affects files made or opened for writing from now on; other files keep their stamps. The
// constructor's noon is 12 << 11 = 24576, and its date is 14 << 9 plus 6 << 5 plus 1 = 7361.
void MemoryVolume::setClock(uint16_t time, uint16_t date)
{
    time_ = time;
    date_ = date;
}

// Takes ownership and links the node both ways. An entry already under this name would be
// destroyed by the assignment, so callers first make sure the name is free.
MemoryVolume::Node* MemoryVolume::attach(Node& directory, const std::string& name,
                                         std::unique_ptr<Node> node)
{
    node->parent = &directory;
    Node* made = node.get();
    directory.children[name] = std::move(node);
    ++directory.stamp;
    return made;
}

// Hands the entry to the caller, who destroys it by dropping the result. The parent pointer is
// left as it was; attach sets it anew, and rename clears it for a replaced directory.
std::unique_ptr<MemoryVolume::Node> MemoryVolume::detach(Node& directory, const std::string& name)
{
    const auto found = directory.children.find(name);
    if (found == directory.children.end())
        return nullptr;
    std::unique_ptr<Node> node = std::move(found->second);
    directory.children.erase(found);
    ++directory.stamp;
    return node;
}

std::shared_ptr<MemoryVolume::Data> MemoryVolume::newData(uint32_t mode)
{
    auto data = std::make_shared<Data>();
    data->budget = budget_;
    data->mode = mode & 07777;
    data->time = time_;
    data->date = date_;
    // Files, directories and devices draw from one counter, so no file shares a number with a
    // directory.
    data->inode = nextInode_++;
    return data;
}

// Walks down from the root and returns null for a missing name or a path leading through something
// that is no directory. It leaves errno and the call count alone, so set-up calls do not disturb
// them.
MemoryVolume::Node* MemoryVolume::nodeAt(std::string_view path) const
{
    Node* node = root_.get();
    for (const std::string_view component : storedComponents(path)) {
        if (node->kind != EntryKind::Directory)
            return nullptr;
        const auto found = node->children.find(std::string(component));
        if (found == node->children.end())
            return nullptr;
        node = found->second.get();
    }
    return node;
}

// Walks all components but the last. An obstacle can turn up only among existing entries, before
// anything is made, since below a new directory all is new; a null result therefore leaves no
// half-made path. A path without components also gives null, as the root has no name of its own.
MemoryVolume::Node* MemoryVolume::parentFor(std::string_view path, bool make, std::string& name)
{
    const std::vector<std::string_view> components = storedComponents(path);
    if (components.empty())
        return nullptr;
    Node* directory = root_.get();
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string part(components[i]);
        const auto found = directory->children.find(part);
        if (found == directory->children.end()) {
            if (!make)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->inode = nextInode_++;
            directory = attach(*directory, part, std::move(node));
        } else if (found->second->kind != EntryKind::Directory) {
            return nullptr;
        } else {
            directory = found->second.get();
        }
    }
    name = std::string(components.back());
    return directory;
}

bool MemoryVolume::addDirectory(std::string_view path)
{
    std::string name;
    Node* directory = parentFor(path, true, name);
    if (!directory)
        return false;
    // A directory that already exists counts as success; a file or device of that name does not.
    if (const auto found = directory->children.find(name); found != directory->children.end())
        return found->second->kind == EntryKind::Directory;
    auto node = std::make_unique<Node>();
    node->inode = nextInode_++;
    attach(*directory, name, std::move(node));
    return true;
}

bool MemoryVolume::addFile(std::string_view path, std::string bytes, uint32_t mode)
{
    std::string name;
    Node* directory = parentFor(path, true, name);
    if (!directory)
        return false;
    // The old file is detached, not overwritten: open handles and other hard links keep the old
    // bytes, and the new file gets its own inode number.
    if (const auto found = directory->children.find(name); found != directory->children.end()) {
        if (found->second->kind != EntryKind::Regular)
            return false;
        (void)detach(*directory, name);
    }
    std::shared_ptr<Data> data = newData(mode);
    // Set-up is not bound by the capacity, but counts against it.
    budget_->used += bytes.size();
    // The length is added to the budget before this move, which may empty the parameter. The count
    // is raised by hand because resize, with its capacity check, is bypassed; the destructor of
    // Data takes the same amount off again.
    data->bytes = std::move(bytes);
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    node->data = std::move(data);
    attach(*directory, name, std::move(node));
    return true;
}

bool MemoryVolume::addDevice(std::string_view path)
{
    std::string name;
    Node* directory = parentFor(path, true, name);
    if (!directory || directory->children.count(name))
        return false;
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Other;
    node->inode = nextInode_++;
    node->mode = 0666;
    attach(*directory, name, std::move(node));
    return true;
}

bool MemoryVolume::addLink(std::string_view existing, std::string_view path)
{
    const Node* from = nodeAt(existing);
    std::string name;
    Node* directory = parentFor(path, true, name);
    if (!from || from->kind != EntryKind::Regular || !directory || directory->children.count(name))
        return false;
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    // Sharing the Data makes this a hard link: both names show the same bytes, mode and inode, and
    // removing one leaves the other whole.
    node->data = from->data;
    attach(*directory, name, std::move(node));
    return true;
}

// The pointer refers to the live string, so it shows later writes and is valid only while the
// file's bytes exist.
const std::string* MemoryVolume::contents(std::string_view path) const
{
    const Node* node = nodeAt(path);
    return node && node->data ? &node->data->bytes : nullptr;
}

std::vector<std::string> MemoryVolume::list(std::string_view path) const
{
    const Node* directory = nodeAt(path);
    std::vector<std::string> names;
    if (directory && directory->kind == EntryKind::Directory)
        for (const auto& [name, node] : directory->children)
            names.push_back(name);
    return names;
}

bool MemoryVolume::isDirectory(std::string_view path) const
{
    const Node* node = nodeAt(path);
    return node && node->kind == EntryKind::Directory;
}

// A handle is an index into held_, and a null slot is a closed one. Negative, too large and closed
// handles all give null with EBADF, so callers just return.
MemoryVolume::Node* MemoryVolume::directoryOf(Directory directory) const
{
    if (directory < 0 || size_t(directory) >= held_.size() || !held_[size_t(directory)]) {
        errno = EBADF;
        return nullptr;
    }
    return held_[size_t(directory)];
}

// Reuses the lowest free slot: with 0, 1 and 2 open, closing 1 makes the next handle 1 again. An
// old handle kept after close may thus name another directory. One directory can be held by
// several handles.
Volume::Directory MemoryVolume::hold(Node* node)
{
    const auto free = std::find(held_.begin(), held_.end(), nullptr);
    if (free != held_.end()) {
        *free = node;
        return Directory(free - held_.begin());
    }
    held_.push_back(node);
    return Directory(held_.size() - 1);
}

Volume::Directory MemoryVolume::openPath(const std::string& path)
{
    // Counted before any check, so failed calls count too.
    ++calls_;
    Node* node = nodeAt(path);
    if (!node || node->kind != EntryKind::Directory) {
        errno = node ? ENOTDIR : ENOENT;
        return NoDirectory;
    }
    return hold(node);
}

Volume::Directory MemoryVolume::openDirectory(Directory at, const std::string& name,
                                              bool /*followLink*/)
{
    ++calls_;
    Node* directory = directoryOf(at);
    if (!directory)
        return NoDirectory;
    Node* node = nullptr;
    if (name == "..") {
        // At the root, and in a directory that rename has replaced, there is no parent and ".."
        // stays where it is.
        node = directory->parent ? directory->parent : directory;
    } else if (const auto found = directory->children.find(name);
               found != directory->children.end()) {
        node = found->second.get();
    }
    if (!node || node->kind != EntryKind::Directory) {
        errno = node ? ENOTDIR : ENOENT;
        return NoDirectory;
    }
    return hold(node);
}

// Frees the slot and leaves the directory itself alone. A handle out of range is ignored, and the
// call is not counted.
void MemoryVolume::close(Directory directory)
{
    if (directory >= 0 && size_t(directory) < held_.size())
        held_[size_t(directory)] = nullptr;
}

bool MemoryVolume::list(Directory directory, Listing& names)
{
    ++calls_;
    const Node* node = directoryOf(directory);
    if (!node)
        return false;
    // Cleared once the handle has proved good, so a failed call leaves the caller's list as it
    // was.
    names.clear();
    for (const auto& [name, child] : node->children)
        names.emplace_back(name, child->kind);
    return true;
}

bool MemoryVolume::status(Directory directory, const std::string& name, bool /*followLink*/,
                          EntryStatus& status)
{
    ++calls_;
    Node* node = directoryOf(directory);
    if (!node)
        return false;
    // Without a name the question is about the held directory itself, which works even after it
    // has lost its place in the tree.
    if (!name.empty()) {
        const auto found = node->children.find(name);
        if (found == node->children.end())
            return failWith(ENOENT);
        node = found->second.get();
    }
    status = EntryStatus();
    status.kind = node->kind;
    // Regular files answer from the shared Data; directories and devices go on to the node's own
    // fields.
    if (node->data) {
        const Data& data = *node->data;
        status.identity = {1, data.inode};
        status.mode = data.mode;
        status.size = data.bytes.size();
        status.time = data.time;
        status.date = data.date;
        status.changeStamp = data.stamp;
        return true;
    }
    status.identity = {1, node->inode};
    status.mode = node->mode;
    status.removed = node->removed;
    // Directories and devices store no time of their own, so they report the current clock and
    // change with setClock.
    status.time = time_;
    status.date = date_;
    status.changeStamp = node->stamp;
    return true;
}

bool MemoryVolume::writable(Directory directory, const std::string& name)
{
    ++calls_;
    EntryStatus facts;
    // This goes through the public status, so one call here with a good handle adds two to the
    // count. Any one of the three write bits is enough.
    return status(directory, name, true, facts) && facts.kind == EntryKind::Regular &&
           (facts.mode & 0222) != 0;
}

bool MemoryVolume::readLink(Directory /*directory*/, const std::string& /*name*/,
                            std::string& /*target*/)
{
    ++calls_;
    // There are no symbolic links here, and EINVAL is what POSIX readlink gives for an entry that
    // is not one.
    return failWith(EINVAL);
}

VolumeFileHandle MemoryVolume::open(Directory directory, const std::string& name, Access access,
                                    bool /*followLink*/)
{
    ++calls_;
    Node* parent = directoryOf(directory);
    if (!parent)
        return nullptr;
    const auto found = parent->children.find(name);
    if (found == parent->children.end()) {
        errno = ENOENT;
        return nullptr;
    }
    const Node& node = *found->second;
    // Devices are refused with the same error as directories.
    if (node.kind != EntryKind::Regular) {
        errno = EISDIR;
        return nullptr;
    }
    Data& data = *node.data;
    const bool writing = access == Access::Write;
    // Opening for writing empties the file at once, for all its names and for readers already
    // open. The mode is tested first, so a refused file keeps its bytes. Cutting to zero cannot
    // fail for lack of room, which is why that result is dropped.
    if (writing) {
        if ((data.mode & 0222) == 0) {
            errno = EACCES;
            return nullptr;
        }
        (void)data.resize(0);
        data.time = time_;
        data.date = date_;
    }
    return std::make_unique<MemoryFile>(node.data, writing);
}

VolumeFileHandle MemoryVolume::create(Directory directory, const std::string& name, uint32_t mode,
                                      int* removalPlace)
{
    ++calls_;
    Node* parent = directoryOf(directory);
    if (!parent)
        return nullptr;
    // Set even when the call then fails with EEXIST. No removal list is kept, and dropFromRemoval
    // does nothing.
    if (removalPlace)
        *removalPlace = -1;
    if (parent->children.count(name)) {
        errno = EEXIST;
        return nullptr;
    }
    // The mask 022 takes write permission from group and others: 0666 becomes 0644.
    std::shared_ptr<Data> data = newData(mode & ~creationMask());
    auto node = std::make_unique<Node>();
    node->kind = EntryKind::Regular;
    node->data = data;
    attach(*parent, name, std::move(node));
    // Node and handle share the Data, so the file can be removed while being written. The mode is
    // not tested here, so even a file created read-only can be filled through this handle.
    return std::make_unique<MemoryFile>(std::move(data), true);
}

// All refusals come before the first detach, so a failed rename leaves the tree unchanged. The
// upward walk from the target stops a cycle: moving "a" to "a/b/c" starts at "b", meets "a" and
// gives EINVAL.
bool MemoryVolume::rename(Directory fromDirectory, const std::string& from, Directory toDirectory,
                          const std::string& to)
{
    ++calls_;
    Node* source = directoryOf(fromDirectory);
    Node* target = directoryOf(toDirectory);
    if (!source || !target)
        return false;
    const auto moving = source->children.find(from);
    if (moving == source->children.end())
        return failWith(ENOENT);
    Node* node = moving->second.get();
    const auto there = target->children.find(to);
    Node* replaced = there == target->children.end() ? nullptr : there->second.get();
    // Same directory and same name. Going on would detach the entry as the source and then find
    // nothing to detach as the target.
    if (replaced == node)
        return true;
    if (replaced && node->data && replaced->data == node->data)
        return true; // two names of one file: nothing changes
    // A directory takes only the place of an empty one.
    if (replaced && replaced->kind == EntryKind::Directory &&
        (node->kind != EntryKind::Directory || !replaced->children.empty()))
        return failWith(node->kind == EntryKind::Directory ? ENOTEMPTY : EISDIR);
    if (replaced && replaced->kind != EntryKind::Directory && node->kind == EntryKind::Directory)
        return failWith(ENOTDIR);
    // A directory cannot move into itself.
    for (const Node* above = target; above; above = above->parent)
        if (above == node)
            return failWith(EINVAL);
    std::unique_ptr<Node> taken = detach(*source, from);
    if (replaced) {
        // A directory replaced stays for whoever holds it, as one without a name.
        std::unique_ptr<Node> gone = detach(*target, to);
        // held_ has plain pointers, so destroying the directory here would leave open handles
        // dangling. It is kept in removed_ until the volume goes. A replaced file needs no such
        // care, as its open handles share its Data.
        if (gone->kind == EntryKind::Directory) {
            gone->removed = true;
            gone->parent = nullptr;
            removed_.push_back(std::move(gone));
        }
    }
    // Comes last, when the name is free. Moving a directory carries its whole subtree along, and
    // handles on it stay valid because the node itself stays in place in memory.
    attach(*target, to, std::move(taken));
    return true;
}

bool MemoryVolume::remove(Directory directory, const std::string& name)
{
    ++calls_;
    Node* parent = directoryOf(directory);
    if (!parent)
        return false;
    const auto found = parent->children.find(name);
    if (found == parent->children.end())
        return failWith(ENOENT);
    // Directories are refused, even empty ones. For a file this takes away one name; the bytes
    // live on while another name or an open handle shares them.
    if (found->second->kind == EntryKind::Directory)
        return failWith(EISDIR);
    (void)detach(*parent, name);
    return true;
}

bool MemoryVolume::setMode(Directory directory, const std::string& name, uint32_t mode)
{
    ++calls_;
    Node* parent = directoryOf(directory);
    if (!parent)
        return false;
    const auto found = parent->children.find(name);
    if (found == parent->children.end())
        return failWith(ENOENT);
    // For a file the mode lies in the shared Data, so all its hard links change together. Handles
    // already open for writing go on working, as the mode is tested in open.
    if (found->second->data)
        found->second->data->mode = mode & 07777;
    else
        found->second->mode = mode & 07777;
    return true;
}

// Grants the lock at once, without calling waiting.
DosLockHandle MemoryVolume::lock(Directory /*directory*/, const std::function<void()>& /*waiting*/)
{
    // One program alone reaches the volume: nobody else can hold the lock.
    return std::make_unique<DosLock>();
}

} // namespace pc

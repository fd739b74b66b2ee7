// pc/MemoryVolume.h
// A volume held wholly in memory, behind the same interface as the host's,
// for unit tests, fuzz targets and the differential test of the two.
#pragma once

#include "pc/Volume.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// Directories and files in memory under names kept as given. It answers as
/// the host's file system does for one user who owns everything: a file
/// whose permission bits allow no writing cannot be opened for writing, a
/// device stands for a FIFO (listed, never opened), and new files leave out
/// the bits of a creation mask of 022. It has no symbolic links; a second
/// name of a file is a hard link.
///
/// Set-up calls take paths as stored, "/"-separated from the top.
class MemoryVolume final : public Volume {
public:
    MemoryVolume();
    ~MemoryVolume() override;
    MemoryVolume(const MemoryVolume&) = delete;
    MemoryVolume& operator=(const MemoryVolume&) = delete;

    /// Makes a directory and any missing ones above it; false when a file
    /// stands in the way.
    bool addDirectory(std::string_view path);
    /// Stores a file (making its directories); a file of that name is
    /// replaced. False when a directory or device stands in the way.
    bool addFile(std::string_view path, std::string bytes, uint32_t mode = 0644);
    /// Stores an entry that is no file (a device, a FIFO).
    bool addDevice(std::string_view path);
    /// A second name for an existing file, as a hard link gives it.
    bool addLink(std::string_view existing, std::string_view path);
    /// No file may grow the volume past this many bytes in all.
    void setCapacity(size_t bytes);
    /// The time and date every new file gets (DOS packed).
    void setClock(uint16_t time, uint16_t date);
    /// The bytes of a stored file, or null when there is none.
    const std::string* contents(std::string_view path) const;
    /// The stored names of a directory, byte-wise sorted; empty when no such directory.
    std::vector<std::string> list(std::string_view path) const;
    /// Bytes held by all files.
    size_t used() const;
    /// True when a stored path names a directory.
    bool isDirectory(std::string_view path) const;
    /// How many calls the drive has made of the volume so far.
    unsigned calls() const { return calls_; }

    Directory openPath(const std::string& path) override;
    Directory openDirectory(Directory at, const std::string& name, bool followLink) override;
    void close(Directory directory) override;
    bool list(Directory directory, Listing& names) override;
    bool status(Directory directory, const std::string& name, bool followLink,
                EntryStatus& status) override;
    bool writable(Directory directory, const std::string& name) override;
    bool readLink(Directory directory, const std::string& name, std::string& target) override;
    VolumeFileHandle open(Directory directory, const std::string& name, Access access,
                          bool followLink) override;
    VolumeFileHandle create(Directory directory, const std::string& name, uint32_t mode,
                            int* removalPlace = nullptr) override;
    bool rename(Directory fromDirectory, const std::string& from, Directory toDirectory,
                const std::string& to) override;
    bool remove(Directory directory, const std::string& name) override;
    bool setMode(Directory directory, const std::string& name, uint32_t mode) override;
    DosLockHandle lock(Directory directory, const std::function<void()>& waiting) override;
    void dropFromRemoval(int /*place*/) override {}
    uint32_t user() const override { return 0; }
    uint32_t creationMask() const override { return 022; }
    uint32_t randomWord() override { return nextWord_++; }

    struct Budget;
    struct Data;
    struct Node;

private:
    Node* nodeAt(std::string_view path) const;
    Node* directoryOf(Directory directory) const;
    /// A handle that holds the directory `node`.
    Directory hold(Node* node);
    /// The directory that holds a stored path's last name (made when
    /// `make`), and that name; null when a file stands in the way.
    Node* parentFor(std::string_view path, bool make, std::string& name);
    Node* attach(Node& directory, const std::string& name, std::unique_ptr<Node> node);
    std::unique_ptr<Node> detach(Node& directory, const std::string& name);
    std::shared_ptr<Data> newData(uint32_t mode);

    std::unique_ptr<Node> root_;
    std::shared_ptr<Budget> budget_;
    std::vector<Node*> held_;                    ///< open directories by handle
    std::vector<std::unique_ptr<Node>> removed_; ///< directories replaced while perhaps held
    uint64_t nextInode_ = 1;
    uint16_t time_ = 0;
    uint16_t date_ = 0;
    uint32_t nextWord_ = 0;
    unsigned calls_ = 0;
};

} // namespace pc

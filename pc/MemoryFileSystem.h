// pc/MemoryFileSystem.h
// A drive of the emulated DOS held wholly in memory: directories and files
// under names kept as given, searched and matched by the same rules as the
// host's drive.
#pragma once

#include "pc/DosNames.h"
#include "pc/Pc.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pc {

/// The emulated DOS's drive in memory.
///
/// Paths are resolved as on the host's drive: "\" and "/" separate
/// components, a relative path starts in the current directory, each
/// component is matched without regard to case (the name spelled exactly
/// first, otherwise the first of its case-blind group byte-wise), and names
/// are seen by DOS in their DOS spelling. "." and ".." step as on DOS; ".."
/// at the root stays there.
///
/// Set-up calls take names as stored, "/"-separated from the root.
class MemoryFileSystem final : public DosDirectory {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    /// Makes a directory and any missing ones above it; false when a file
    /// stands in the way.
    bool addDirectory(std::string_view path);
    /// Stores a file (making its directories); a file of that name is
    /// replaced. False when a directory or device stands in the way.
    bool addFile(std::string_view path, std::string bytes, uint32_t mode = 0644);
    /// Stores an entry that is no file (a device, a FIFO): it is listed but
    /// never matches a search and never opens.
    bool addDevice(std::string_view path);
    /// A second name for an existing file, as a hard link gives it.
    bool addLink(std::string_view existing, std::string_view path);
    /// Where relative DOS paths start (a stored path); false when no such directory.
    bool setCurrentDirectory(std::string_view path);
    /// No file may grow the drive past this many bytes in all: a write that
    /// would fails, as on a full disk.
    void setCapacity(size_t bytes);
    /// The time and date every new file gets (DOS packed).
    void setClock(uint16_t time, uint16_t date);

    /// The bytes of a stored file, or null when there is none.
    const std::string* contents(std::string_view path) const;
    /// The stored names of a directory, byte-wise sorted; empty when no such directory.
    std::vector<std::string> list(std::string_view path) const;
    /// Bytes held by all files.
    size_t used() const;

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

    struct Budget;
    struct Data;
    struct Node;

private:
    /// A DOS path resolved: the directory holding the last component, its
    /// stored name, and the entry when it exists.
    struct Place {
        Node* directory = nullptr;
        std::string name;
        Node* entry = nullptr;
    };
    Place resolve(std::string_view dosPath) const;
    Place placeStored(std::string_view path, bool makeDirectories);
    Node* makeEntry(Node& directory, const std::string& name, std::unique_ptr<Node> node);
    void dropEntry(Node& directory, const std::string& name);
    DosFileHandle openData(const std::shared_ptr<Data>& data, bool writing);

    std::unique_ptr<Node> root_;
    Node* current_;
    std::shared_ptr<Budget> budget_;
    uint16_t time_;
    uint16_t date_;
    unsigned temporaries_ = 0;
};

} // namespace pc

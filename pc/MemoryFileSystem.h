// pc/MemoryFileSystem.h
// A drive of the emulated DOS held wholly in memory: the same drive as the
// host's over a volume in memory, with calls to set it up and look into it.
#pragma once

#include "pc/DosDrive.h"
#include "pc/MemoryVolume.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// The emulated DOS's drive in memory, by the host drive's rules (see
/// DosDrive) over a MemoryVolume. ".." at the top stays there.
///
/// Set-up calls take names as stored, "/"-separated from the root.
class MemoryFileSystem final : public DosDrive {
public:
    MemoryFileSystem();

    /// Makes a directory and any missing ones above it; false when a file
    /// stands in the way.
    bool addDirectory(std::string_view path) { return memory_.addDirectory(path); }
    /// Stores a file (making its directories); a file of that name is
    /// replaced. False when a directory or device stands in the way.
    bool addFile(std::string_view path, std::string bytes, uint32_t mode = 0644)
    {
        return memory_.addFile(path, std::move(bytes), mode);
    }
    /// Stores an entry that is no file (a device, a FIFO): it is listed but
    /// never matches a search and never opens.
    bool addDevice(std::string_view path) { return memory_.addDevice(path); }
    /// A second name for an existing file, as a hard link gives it.
    bool addLink(std::string_view existing, std::string_view path)
    {
        return memory_.addLink(existing, path);
    }
    /// Where relative DOS paths start (a stored path); false when no such directory.
    bool setCurrentDirectory(std::string_view path);
    /// No file may grow the drive past this many bytes in all: a write that
    /// would fails, as on a full disk.
    void setCapacity(size_t bytes) { memory_.setCapacity(bytes); }
    /// The time and date every new file gets (DOS packed).
    void setClock(uint16_t time, uint16_t date) { memory_.setClock(time, date); }

    /// The bytes of a stored file, or null when there is none.
    const std::string* contents(std::string_view path) const { return memory_.contents(path); }
    /// The stored names of a directory, byte-wise sorted; empty when no such directory.
    std::vector<std::string> list(std::string_view path) const { return memory_.list(path); }
    /// Bytes held by all files.
    size_t used() const { return memory_.used(); }
    /// True when a stored path names a directory.
    bool isDirectory(std::string_view path) const { return memory_.isDirectory(path); }
    /// How many calls the drive has made of its volume so far.
    unsigned volumeCalls() const { return memory_.calls(); }

private:
    explicit MemoryFileSystem(std::unique_ptr<MemoryVolume> volume);
    MemoryVolume& memory_;
};

} // namespace pc

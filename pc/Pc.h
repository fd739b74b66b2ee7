// pc/Pc.h
// The services of the emulated PC that the program calls: one small interface
// per hardware block or BIOS/DOS service group, and the bundle that hands them
// to the program.
#pragma once

#include "base/Path.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// The two text screens of the machine.
enum class TextScreen : uint8_t { Colour, Mono };

/// The monochrome screen's fixed size in cells.
inline constexpr uint8_t MonoColumns = 80;
inline constexpr uint8_t MonoRows = 25;

/// Text video memory: colour text at B800:0000 (rows x columns cells) and
/// monochrome text at B000:0000 (80 x 25 cells). A cell is two bytes, the
/// character and then its attribute; cells run row after row.
class TextMemory {
public:
    virtual ~TextMemory() = default;
    virtual std::span<uint8_t> colourText() = 0;
    virtual std::span<uint8_t> monoText() = 0;
    /// Block copy inside one screen's memory (memmove semantics, offsets in
    /// bytes, clipped to the screen). The console scrolls with it, which lets
    /// the host follow scrolling.
    virtual void copyWithin(TextScreen screen, size_t to, size_t from, size_t bytes) = 0;
};

/// The BIOS data area at segment 0040h.
class BiosData {
public:
    virtual ~BiosData() = default;
    /// The byte at 0040:offset; 0 for bytes the machine does not keep.
    virtual uint8_t readByte(uint16_t offset) const = 0;
};

/// Result of the VESA controller information call: the 256-byte block.
using VesaInfoBlock = std::array<uint8_t, 256>;

/// Interrupt 10h, the video BIOS with its ET-4000 and VESA extensions.
class VideoBios {
public:
    virtual ~VideoBios() = default;
    /// Function 02h: places the hardware cursor of a display page.
    virtual void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) = 0;
    /// Function 03h: reads the hardware cursor of a display page.
    virtual void readCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) = 0;
    /// Function 1A00h: the active and the alternate display combination codes
    /// (BL and BH); 01h is a monochrome adapter with a monochrome display.
    virtual void readDisplayCombination(uint8_t& active, uint8_t& alternate) = 0;
    /// Function 0Fh: the current video mode (AL).
    virtual uint8_t getMode() = 0;
    /// Function 00h: sets a standard mode (03h colour text) or one of the
    /// ET-4000's own 256-colour modes. Clears video memory.
    virtual void setMode(uint8_t mode) = 0;
    /// Function 1010h: sets one DAC register to 6-bit red, green, blue.
    virtual void setDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) = 0;
    /// Function 10F0h of the ET-4000 BIOS: sets a HiColor (15-bit) mode.
    virtual void setHiColorMode(uint8_t mode) = 0;
    /// Function 4F00h: fills the controller information block; returns AX.
    virtual uint16_t vesaControllerInfo(VesaInfoBlock& block) = 0;
    /// Function 4F02h: sets a VESA mode (bit 15 clear clears memory); returns AX.
    virtual uint16_t vesaSetMode(uint16_t mode) = 0;
    /// Function 4F05h, BH = 0: positions a memory window; returns AX.
    virtual uint16_t vesaSetWindow(uint8_t window, uint16_t position) = 0;
};

/// The ET-4000 segment select register, I/O port 3CDh: the write bank in the
/// low four bits, the read bank in the high four.
class BankPort {
public:
    virtual ~BankPort() = default;
    virtual void writeSegmentSelect(uint8_t value) = 0;
};

/// The 64 KB graphics window at A000:0000 over the bank of video memory that
/// is selected for writing.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    /// The window's 65536 bytes. Valid until the next bank switch or mode set.
    virtual std::span<uint8_t> graphicsWindow() = 0;
};

/// DOS keyboard services.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    /// Function 0Bh: true when a character is waiting.
    virtual bool keyWaiting() = 0;
    /// Function 07h: waits for one character and returns it, without echo. An
    /// extended key arrives as two characters, 0 and then its scan code.
    virtual uint8_t readCharNoEcho() = 0;

    /// Waits for one whole key, the way a wait for "any key" takes it: the
    /// character, or 0 for an extended key, whose scan code is taken too.
    uint8_t readKey()
    {
        const uint8_t character = readCharNoEcho();
        if (character == 0)
            (void)readCharNoEcho();
        return character;
    }
};

/// One directory entry found by a DOS search.
struct FindData {
    std::string name;       ///< the host's name of the entry, whole
    uint32_t size = 0;      ///< bytes, clamped to 32 bits
    uint16_t time = 0;      ///< DOS packed time
    uint16_t date = 0;      ///< DOS packed date
    uint8_t attributes = 0; ///< DOS attribute byte
};

/// State of one directory search (find first / find next).
struct DosSearch {
    std::vector<FindData> matches;
    size_t next = 0;
    FindData found; ///< the entry the last successful call returned
    /// Why the directory could not be searched: 0 when it could (a search
    /// that finds nothing), DOS error 4 (too many open files) or 8 (not
    /// enough memory) when the machine ran short.
    uint8_t error = 0;
};

/// DOS attribute bits.
enum : uint8_t {
    AttributeReadOnly = 0x01,
    AttributeHidden = 0x02,
    AttributeSystem = 0x04,
    AttributeDirectory = 0x10,
    AttributeArchive = 0x20,
};

/// Which file an entry is: the same for every name and every spelling of
/// one file, different for files that are two.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// What function 4300h and a search tell of one existing entry.
struct FileStatus {
    /// DOS attribute byte: read-only when the entry cannot be opened for
    /// writing as it stands, directory for a directory.
    uint8_t attributes = 0;
    uint32_t mode = 0;    ///< the permission bits the entry has (07777)
    uint32_t size = 0;    ///< bytes, clamped to 32 bits
    uint16_t time = 0;    ///< DOS packed time
    uint16_t date = 0;    ///< DOS packed date
    bool regular = false; ///< an ordinary file (no directory, device, FIFO or socket)
    FileIdentity identity;
};

/// An open file of the emulated DOS: a handle of functions 3Fh, 40h and 42h.
/// Reads and writes go through a large buffer; a seek to where the handle
/// already stands keeps it.
class DosFile {
public:
    virtual ~DosFile() = default;
    /// Reads up to `count` bytes and returns how many it read; fewer than
    /// asked at the end of the file (then atEnd()) or on an error (failed()).
    virtual size_t read(void* into, size_t count) = 0;
    /// Writes `count` bytes; false when not all of them could be written.
    [[nodiscard]] virtual bool write(const void* from, size_t count) = 0;
    /// Moves to `position` bytes from the start and clears atEnd(); false
    /// when the handle cannot go there (a negative position).
    [[nodiscard]] virtual bool seek(int64_t position) = 0;
    /// Where the handle stands, in bytes from the start.
    virtual int64_t tell() const = 0;
    /// The file's size in bytes, data still buffered included.
    virtual int64_t size() = 0;
    /// True when a read has met the end of the file since the last seek.
    [[nodiscard]] virtual bool atEnd() const = 0;
    /// True when a read or a write has failed.
    [[nodiscard]] virtual bool failed() const = 0;
    /// Hands buffered data to the file; false when it cannot be written.
    [[nodiscard]] virtual bool flush() = 0;
    /// Writes out what is buffered and closes the handle; false when data
    /// was lost. Later calls fail.
    [[nodiscard]] virtual bool close() = 0;

    /// One byte, or -1 at the end of the file or on an error.
    int readByte()
    {
        uint8_t byte;
        return read(&byte, 1) == 1 ? byte : -1;
    }
};

using DosFileHandle = std::unique_ptr<DosFile>;

/// A lock held on a file of the emulated DOS until the handle is destroyed.
class DosLock {
public:
    virtual ~DosLock() = default;
};

using DosLockHandle = std::unique_ptr<DosLock>;

/// How function 3Dh / 3Ch opens a file.
enum class OpenMode : uint8_t {
    Read,  ///< an existing file, for reading
    Write, ///< created, or emptied when it exists, for writing
};

/// DOS directory search and file access by DOS path. Paths may use "\" or "/",
/// may begin with a drive letter and colon, and are matched against the
/// directory's names without regard to case: a name spelled exactly as it
/// stands is found first, otherwise the one among those that differ only in
/// case that sorts first byte-wise. A last component that names nothing is
/// created as it is spelled.
class DosDirectory {
public:
    virtual ~DosDirectory() = default;
    /// Functions 4Eh and 4Fh. With attribute 0 only regular, visible files
    /// match. False when there is no (further) match. The first call finds
    /// every match; the next ones step through them.
    [[nodiscard]] virtual bool findFirst(std::string_view fileSpec, uint8_t attributes,
                                         DosSearch& search) = 0;
    [[nodiscard]] bool findNext(DosSearch& search)
    {
        if (search.next >= search.matches.size())
            return false;
        search.found = search.matches[search.next++];
        return true;
    }
    /// Functions 3Dh and 3Ch: opens a regular file (or a device); null when it
    /// cannot be opened. A FIFO or a directory is never opened.
    [[nodiscard]] virtual DosFileHandle openFile(std::string_view dosPath, OpenMode mode) = 0;
    /// Function 5Bh: creates a new, empty file for writing with the
    /// permissions `mode` leaves under the process's file-creation mask; null
    /// when anything of that name exists already or it cannot be made.
    [[nodiscard]] virtual DosFileHandle createNew(std::string_view dosPath,
                                                  uint32_t mode = 0666) = 0;
    /// Function 5Ah: creates a new, empty file for writing in `directory` (a
    /// DOS path ending in a separator or a drive colon, or empty for the
    /// current directory) under a hidden name that no other file has, and
    /// gives its DOS path in `dosPath`; null when none can be made.
    [[nodiscard]] virtual DosFileHandle createTemporary(std::string_view directory,
                                                        std::string& dosPath) = 0;
    /// Function 56h, replacing: gives the file `from` names the name `to`,
    /// in place of any file `to` names already. False when it cannot.
    [[nodiscard]] virtual bool rename(std::string_view from, std::string_view to) = 0;
    /// Function 41h: removes a file; false when it cannot.
    [[nodiscard]] virtual bool remove(std::string_view dosPath) = 0;
    /// Function 4300h: the facts of an existing entry; false when nothing of
    /// that name exists.
    [[nodiscard]] virtual bool fileStatus(std::string_view dosPath, FileStatus& status) = 0;
    /// Function 4301h: sets the hidden, system and archive attributes of a
    /// file where the file system can keep them; false when it cannot.
    [[nodiscard]] virtual bool setAttributes(std::string_view dosPath, uint8_t attributes) = 0;
    /// Gives an existing file exactly the permission bits `mode` (07777);
    /// false when it cannot.
    [[nodiscard]] virtual bool setMode(std::string_view dosPath, uint32_t mode) = 0;
    /// True when two paths name one and the same existing file.
    [[nodiscard]] virtual bool sameFile(std::string_view first, std::string_view second) = 0;

    /// A temporary file (as createTemporary makes it, in the directory of
    /// `dosPath`) that is to take the place of the file `dosPath` names.
    /// Null when that place can take no file: something that is not a
    /// regular file stands there, or a symbolic link that the program does
    /// not follow (see replace).
    [[nodiscard]] virtual DosFileHandle createReplacement(std::string_view dosPath,
                                                          std::string& temporaryPath) = 0;
    /// Puts the file `temporary` in the place of the file `dosPath` names.
    /// The new file gets the permission bits of the file it replaces and,
    /// where the program may give them, its owner and group. Where `dosPath`
    /// is a symbolic link, the file it leads to is replaced and the link
    /// stays; but in a folder that everyone may write to and that keeps
    /// each user's entries their own (a sticky one), a link is followed only
    /// when it belongs to the user running or to the folder's owner. False,
    /// changing nothing, when it cannot, or when what stands in the place is
    /// not a regular file.
    [[nodiscard]] virtual bool replace(std::string_view temporary, std::string_view dosPath) = 0;
    /// An exclusive lock, among all runs of the program, on the file `dosPath`
    /// names (which need not exist): waits while another run holds it. Null
    /// when no lock can be had.
    virtual DosLockHandle lockExclusive(std::string_view dosPath) = 0;
};

/// The PC speaker on timer channel 2, and the millisecond delay.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void tone(uint16_t hertz) = 0;
    virtual void silence() = 0;
    virtual void delay(uint16_t milliseconds) = 0;
};

/// The command processor that COMSPEC names: runs one command line.
class CommandProcessor {
public:
    virtual ~CommandProcessor() = default;
    /// Returns the command's exit status, or -1 when it could not be run.
    virtual int run(std::string_view commandLine) = 0;
    /// Completes what the commands run so far have left undone (the built-in
    /// DESCRIBE records descriptions in batches). False when a command the
    /// processor carried out itself since the last call failed; it has said
    /// so. A program COMSPEC names says its own failures.
    [[nodiscard]] virtual bool finish() = 0;
};

/// Ending the program.
class Process {
public:
    virtual ~Process() = default;
    /// Ends the program with a status. Objects of the running program are
    /// destroyed on the way out, innermost first.
    [[noreturn]] void exit(uint8_t status)
    {
        end(status);
        std::abort(); // end() never returns
    }

protected:
    /// Ends the program; must not return.
    virtual void end(uint8_t status) = 0;
};

/// What the viewing job tells the machine about the pictures it shows, so that
/// whoever watches the machine can name them and keep them. Nothing on the
/// emulated screens changes.
class ViewerStatus {
public:
    virtual ~ViewerStatus() = default;
    /// A table entry is about to be shown: its DOS path and its place in the
    /// run, `place` of `count` (counted from 1).
    virtual void pictureStarted(std::string_view dosPath, unsigned place, unsigned count) = 0;
    /// A picture or an animation has been drawn: its after-picture sequence begins.
    virtual void pictureDrawn() = 0;
    /// An animation has drawn one whole frame. Playback polls no keyboard, so
    /// this is the moment the host can show each frame.
    virtual void frameDrawn() = 0;
};

/// Everything the program can reach of the machine.
struct Pc {
    TextMemory& text;
    BiosData& biosData;
    VideoBios& bios;
    BankPort& bankPort;
    VideoWindow& window;
    Keyboard& keyboard;
    DosDirectory& dos;
    Speaker& speaker;
    CommandProcessor& shell;
    Process& process;
    ViewerStatus& viewer;
};

} // namespace pc

// host/Mono.cpp
// Drawing the monochrome screen on a terminal and writing it to a file.
#include "host/Mono.h"

#include "base/Cp437.h"
#include "host/OutputFile.h"
#include "pc/Pc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace host {

namespace {

// Turns character-and-attribute cell pairs into output for one path. The constructor opens a
// character device and keeps it in terminal_; with a null terminal_ the path is treated as a file.
// update compares the cells with shown_, the copy last drawn, and sends escape codes for the rows
// that differ, while for a file it returns at once. record passes a terminal on to update and
// otherwise rewrites the file as plain text without attributes.
constexpr unsigned Columns = pc::MonoColumns;
constexpr unsigned Rows = pc::MonoRows;

/// The SGR parameters of a monochrome attribute: bright, underline (foreground
/// 1), reverse (background 7, foreground 0), blink, and hidden (0 on 0).
std::string monoAttribute(uint8_t attribute)
{
    // Starting with parameter 0 resets the previous cell's attribute, so each string stands alone.
    // 0x70 gives 0;7 and 0x09 gives 0;1;4.
    std::string out = "\x1b[0";
    const uint8_t fore = attribute & 0x07;
    const uint8_t back = attribute >> 4 & 0x07;
    if (attribute & 0x08)
        out += ";1";
    if (fore == 1)
        out += ";4";
    // Foreground 0 is visible only on background 7; on other backgrounds it is hidden, so 0x00
    // gives 0;8.
    if (back == 7 && fore == 0)
        out += ";7";
    else if (fore == 0)
        out += ";8";
    if (attribute & 0x80)
        out += ";5";
    return out + "m";
}

} // namespace

std::string monoRowText(std::span<const uint8_t> cells)
{
    return rowToUtf8(cells, TrailingBlanks::NulAndSpace);
}

MonoDisplay::MonoDisplay(std::string path) : path_(std::move(path))
{
    // NOTE: only a device named itself is drawn on; a link is a file's name,
    // replaced like a file (never followed). The device is opened without
    // waiting for a line and without becoming the controlling terminal.
    struct stat status {};
    if (lstat(path_.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    const bool device = fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
                        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    terminal_ = device ? fdopen(fd, "w") : nullptr;
    if (!terminal_) {
        ::close(fd);
        return;
    }
    std::fputs("\x1b[0m\x1b[H\x1b[2J", terminal_);
}

MonoDisplay::~MonoDisplay()
{
    if (terminal_) {
        std::fputs("\x1b[0m", terminal_);
        std::fclose(terminal_);
    }
}

void MonoDisplay::update(std::span<const uint8_t> cells)
{
    constexpr size_t ScreenBytes = Columns * Rows * 2;
    if (!terminal_ || cells.size() < ScreenBytes)
        return;
    // Called at every key poll: an unchanged screen costs one comparison.
    const bool drawn = shown_.size() == ScreenBytes;
    // Before the first drawing shown_ is empty, so the comparison is skipped and all rows are
    // sent.
    if (drawn && std::memcmp(shown_.data(), cells.data(), ScreenBytes) == 0)
        return;
    const std::string now(reinterpret_cast<const char*>(cells.data()), ScreenBytes);
    std::string out;
    for (unsigned row = 0; row < Rows; ++row) {
        const size_t at = size_t(row) * Columns * 2;
        if (drawn && std::memcmp(&shown_[at], &now[at], Columns * 2) == 0)
            continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        // No uint8_t equals -1, so the first cell of a row sends its attribute even if the row
        // above ended with the same one.
        int attribute = -1;
        for (unsigned column = 0; column < Columns; ++column) {
            const uint8_t c = uint8_t(now[at + column * 2]);
            const uint8_t a = uint8_t(now[at + column * 2 + 1]);
            if (a != attribute) {
                out += monoAttribute(a);
                attribute = a;
            }
            appendUtf8(out, cp437ToUnicode(c));
        }
    }
    out += "\x1b[0m";
    std::fputs(out.c_str(), terminal_);
    std::fflush(terminal_);
    shown_ = now;
}

void MonoDisplay::record(std::span<const uint8_t> cells)
{
    if (terminal_) {
        update(cells);
        return;
    }
    if (cells.size() < Columns * Rows * 2)
        return;
    std::string text;
    for (unsigned row = 0; row < Rows; ++row) {
        text += monoRowText(cells.subspan(size_t(row) * Columns * 2, Columns * 2));
        text += '\n';
    }
    std::string error;
    if (replaceFile(path_, text, error))
        return;
    // Said once: the file is written again after every picture.
    if (!failed_)
        sayCannotWrite(path_, error);
    failed_ = true;
}

} // namespace host

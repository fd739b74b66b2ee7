// host/Mono.h
// The monochrome display of the emulated PC on the host: a terminal device
// drawn as its screen changes, or a text file rewritten with the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace host {

/// One row of 80 monochrome cells as UTF-8 text (code page 437 glyphs, NUL
/// and blanks as spaces), trailing blanks removed.
std::string monoRowText(std::span<const uint8_t> cells);

/// Where the monochrome screen is shown.
class MonoDisplay {
public:
    /// Shows the screen at `path`: a character device (a terminal) named
    /// itself is drawn with escape codes; anything else is a file put in
    /// place whole as 25 lines each time (replaceFile).
    explicit MonoDisplay(std::string path);
    ~MonoDisplay();
    MonoDisplay(const MonoDisplay&) = delete;
    MonoDisplay& operator=(const MonoDisplay&) = delete;

    bool isTerminal() const { return terminal_ != nullptr; }

    /// The screen may have changed (80 x 25 cells of character and
    /// attribute): a terminal draws the rows that differ.
    void update(std::span<const uint8_t> cells);
    /// A picture has been drawn, or the run ends: a file is rewritten.
    void record(std::span<const uint8_t> cells);
    /// True once the file could not be written (said on standard error).
    bool failed() const { return failed_; }

private:
    std::string path_;
    std::FILE* terminal_ = nullptr;
    std::string shown_; ///< the cells last drawn on the terminal
    bool failed_ = false;
};

} // namespace host

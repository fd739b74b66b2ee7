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
    /// Shows the screen at `path`: a terminal (character device) is drawn
    /// with escape codes, anything else is a file rewritten as 25 lines.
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

private:
    std::string path_;
    std::FILE* terminal_ = nullptr;
    std::string shown_; ///< the cells last drawn on the terminal
};

} // namespace host

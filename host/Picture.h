// host/Picture.h
// Pictures of the board's graphics screen in a terminal: the choice of
// output, fitting the picture into the terminal, a half-block renderer of our
// own and, when built with it, libchafa's symbols, sixels and kitty images.
#pragma once

#include "host/DisplaySettings.h"
#include "host/Sgr.h"
#include "pc/SvgaBoard.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace host {

/// What terminal pictures are made of.
struct PictureOutput {
    PixelKind pixels = PixelKind::HalfBlocks; ///< never Auto
    /// The colours of symbols and half blocks, those of the text: 24-bit,
    /// the entries 16 to 255 of the 256-colour palette, or the sixteen ANSI
    /// colours in front of the eight ANSI backgrounds (also for None).
    TextColours colours = TextColours::TrueColour;
    bool operator==(const PictureOutput&) const = default;
};

/// True when the program was built with libchafa.
bool haveChafa();

/// Resolves QUARVIX_PIXELS against what the environment says of the terminal:
/// the colours the text screen takes (textColoursFor COLORTERM and TERM; a
/// picture keeps its colours under NO_COLOR), and for Auto pixels kitty, then
/// sixel, else symbols, as libchafa's terminal database knows the terminal.
/// Symbols, sixel and kitty become half blocks without libchafa.
PictureOutput choosePictureOutput(PixelKind setting, const Environment& environment = {});

/// The terminal's size in cells and the size of one cell in pixels.
struct CellArea {
    unsigned columns = 80;
    unsigned rows = 24;
    unsigned cellWidth = 10;
    unsigned cellHeight = 20;
};

/// The size of the terminal on `fd` (TIOCGWINSZ); 80 x 24 cells of 10 x 20
/// pixels for what it does not tell.
CellArea terminalArea(int fd);

/// Where a picture goes, in cells (0-based from the top left).
struct PicturePlace {
    unsigned left = 0;
    unsigned top = 0;
    unsigned columns = 0;
    unsigned rows = 0;
    bool operator==(const PicturePlace&) const = default;
};

/// The largest place of `area` (less `spareRows` at the bottom) that shows a
/// `width` x `height` picture with its aspect kept, centred. At least one cell.
PicturePlace fitPicture(unsigned width, unsigned height, const CellArea& area,
                        unsigned spareRows = 0);

/// Like fitPicture, but no larger than `maxWidth` x `maxHeight` pixels (the
/// most a terminal shows of one sixel image), still centred in the area.
PicturePlace fitPictureWithin(unsigned width, unsigned height, const CellArea& area,
                              unsigned spareRows, unsigned maxWidth, unsigned maxHeight);

/// Draws 8-bit RGB pixels into `place` with upper-half-block characters,
/// two picture rows per cell row, each half the average of its pixels.
std::string renderHalfBlocks(std::span<const uint8_t> rgb, unsigned width, unsigned height,
                             const PicturePlace& place, TextColours colours);

/// Draws the picture with libchafa in the output's pixel form; empty without
/// libchafa or for half blocks.
std::string renderWithChafa(std::span<const uint8_t> rgb, unsigned width, unsigned height,
                            const PicturePlace& place, const CellArea& area,
                            const PictureOutput& output);

/// The terminal while the board is in a graphics mode: the alternate screen
/// with the picture, and the terminal's title.
class TerminalPicture {
public:
    using Writer = std::function<void(std::string_view)>;

    /// Switches to the alternate screen or back; empty: by writing the escape codes.
    using Switch = std::function<void()>;

    /// Output goes through `write`; the terminal's size is asked of `fd`
    /// (-1: the default size) at every presentation.
    TerminalPicture(PictureOutput output, Writer write, int fd = -1, Switch enterAlternate = {},
                    Switch leaveAlternate = {});

    /// Enters the alternate screen (saving the title); nothing when already in it.
    void enter();
    /// Leaves it: the text screen and the title come back as they were.
    void leave();
    bool active() const { return active_; }
    /// Draws the board's graphics screen (nothing outside the alternate screen).
    void present(const pc::SvgaBoard& board);
    /// True when the terminal's size changed since the last presentation, so
    /// that the board's screen would be placed anew.
    bool placeChanged(const pc::SvgaBoard& board) const;
    /// Sets the terminal's title.
    void setTitle(std::string_view title);
    /// The largest sixel image the terminal shows, in pixels (1000 x 1000
    /// unless the terminal says otherwise).
    void setSixelLimit(unsigned width, unsigned height);

private:
    /// What clears the screen to black, whatever the user's theme.
    std::string blackScreen() const;
    /// True once after the process was stopped and continued.
    bool resumed() const;

    PicturePlace placeFor(const pc::DisplayMode& mode, const CellArea& area) const;

    PictureOutput output_;
    Writer write_;
    int fd_;
    Switch enterAlternate_;
    Switch leaveAlternate_;
    bool active_ = false;
    PicturePlace lastPlace_;
    unsigned sixelWidth_ = 1000;
    unsigned sixelHeight_ = 1000;
    unsigned resumes_ = 0;
};

} // namespace host

// host/Picture.cpp
// Terminal pictures: choice, fitting, half blocks and libchafa output.
#include "host/Picture.h"

#include "host/LoadedLibraries.h"
#include "host/Tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef QUARVIX_HAVE_CHAFA
#include <chafa.h>
#endif

namespace host {

namespace {

// Turns an RGB picture into escape codes for a terminal. choosePictureOutput() settles the kind of
// output and the colours once; after that each picture is fitted into the terminal's cells and
// encoded by libchafa, or as half blocks when libchafa yields nothing. TerminalPicture holds the
// state between pictures: whether it is active, the last place drawn and the resume count. enter()
// has to come before present(), which otherwise draws nothing, and leave() undoes what enter()
// switched. The terminal is measured anew for each picture, so a resize is noticed without any
// notification.
constexpr std::string_view UpperHalfBlock = "\xE2\x96\x80";

// Rows and columns count from 0 here but from 1 in the escape code: cursorTo(0, 0) gives ESC[1;1H.
std::string cursorTo(unsigned row, unsigned column)
{
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

/// Nearest entry of the 6 x 6 x 6 colour cube (indices 16 to 231).
unsigned cubeIndex(const uint8_t* rgb)
{
    // The cube's levels are 0, 95, 135, 175, 215 and 255. The limits 48 and 115 lie midway between
    // the first three; from there on the steps are even, so 154 gives 2, 155 gives 3 and 255 gives
    // 5.
    auto level = [](uint8_t v) { return v < 48 ? 0u : v < 115 ? 1u : (unsigned(v) - 35) / 40; };
    // Red 255, green 128, blue 0 have levels 5, 2 and 0: 16 + 180 + 12 + 0 = 208.
    return 16 + 36 * level(rgb[0]) + 6 * level(rgb[1]) + level(rgb[2]);
}

/// The VGA text colour nearest to `rgb` among the first `count` (8 or 16).
uint8_t nearestVgaColour(const uint8_t* rgb, uint8_t count)
{
    uint8_t best = 0;
    int bestDistance = 0;
    for (uint8_t colour = 0; colour < count; ++colour) {
        const uint32_t vga = vgaColour(colour);
        const int dr = int(vga >> 16) - rgb[0];
        const int dg = int((vga >> 8) & 0xFF) - rgb[1];
        const int db = int(vga & 0xFF) - rgb[2];
        const int distance = dr * dr + dg * dg + db * db;
        // Colour 0 is always taken first, so the initial bestDistance is never compared. On a tie
        // the lower index stays.
        if (colour == 0 || distance < bestDistance) {
            best = colour;
            bestDistance = distance;
        }
    }
    return best;
}

void appendColour(std::string& out, bool background, const uint8_t* rgb, TextColours colours)
{
    switch (colours) {
    case TextColours::TrueColour:
        out += background ? "\x1b[48;2;" : "\x1b[38;2;";
        out += std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" +
               std::to_string(rgb[2]) + "m";
        break;
    case TextColours::Fixed256:
        out += background ? "\x1b[48;5;" : "\x1b[38;5;";
        out += std::to_string(cubeIndex(rgb)) + "m";
        break;
    default: {
        // As the text: sixteen colours in front (the bright ones 90-97),
        // eight behind.
        const uint8_t colour = nearestVgaColour(rgb, background ? 8 : 16);
        // Backgrounds were searched among eight colours only, so the bright base of 90 can arise
        // just for the foreground.
        const unsigned code = (background ? 40u : colour >= 8 ? 90u : 30u) + ansiColour(colour);
        out += "\x1b[" + std::to_string(code) + "m";
        break;
    }
    }
}

/// Average colour of the pixels [x0, x1) x [y0, y1) (at least one pixel).
void average(std::span<const uint8_t> rgb, unsigned width, unsigned x0, unsigned x1, unsigned y0,
             unsigned y1, uint8_t* out)
{
    // A picture with fewer pixels than cells gives empty ranges: 40 pixels over 80 columns make
    // column 0 the range [0, 0). Widening it to one pixel repeats that pixel and keeps the count
    // below from being zero.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    uint64_t sum[3] = {0, 0, 0};
    for (unsigned y = y0; y < y1; ++y) {
        const uint8_t* p = rgb.data() + (size_t(y) * width + x0) * 3;
        for (unsigned x = x0; x < x1; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    // Adding half the count rounds to the nearest value: a sum of 3 over 2 pixels gives (3 + 1) /
    // 2 = 2.
    const uint64_t count = uint64_t(x1 - x0) * (y1 - y0);
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t((sum[c] + count / 2) / count);
}

} // namespace

bool haveChafa()
{
    return chafaLoaded();
}

// A null `environment` means that of the process itself. Detection matters only for Auto: a kind
// set explicitly is kept even if the terminal does not seem to support it, and gives way to half
// blocks only when libchafa is not loaded.
PictureOutput choosePictureOutput(PixelKind setting, const Environment& environment)
{
    PictureOutput output;
    bool kitty = false;
    bool sixel = false;
#ifdef QUARVIX_HAVE_CHAFA
    if (haveChafa()) {
        // libchafa tells kitty and sixel terminals from the environment alone.
        std::vector<std::string> entries;
        if (environment) {
            for (const char* name :
                 {"TERM", "COLORTERM", "TERM_PROGRAM", "VTE_VERSION", "KITTY_WINDOW_ID",
                  "WT_SESSION", "TMUX", "MLTERM", "KONSOLE_VERSION", "WEZTERM_EXECUTABLE"})
                if (const char* value = environment(name))
                    entries.push_back(std::string(name) + "=" + value);
        }
        // These pointers lead into the strings of `entries`, which therefore has to be complete
        // first: a later push_back could move the strings. The list ends with a null pointer, as
        // an environment block does.
        std::vector<gchar*> envp;
        envp.reserve(entries.size() + 1);
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        // g_get_environ() returns a copy that the caller owns. With a given environment the
        // pointer stays null, which g_strfreev() accepts.
        gchar** ownEnvironment = environment ? nullptr : g_get_environ();
        ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(),
                                                   environment ? envp.data() : ownEnvironment);
        kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
        sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        chafa_term_info_unref(info);
        g_strfreev(ownEnvironment);
    }
#endif
    // NOTE: the colours are the text's, not those of libchafa's terminal
    // database, which gives many a 256-colour terminal 24-bit colour.
    const Environment get =
        environment ? environment : [](const char* name) { return std::getenv(name); };
    output.colours = textColoursFor(get("COLORTERM"), get("TERM"));
    switch (setting) {
    case PixelKind::Auto:
        // When several kinds are possible, kitty goes before sixel and sixel before symbols.
        output.pixels = !haveChafa() ? PixelKind::HalfBlocks
                        : kitty      ? PixelKind::Kitty
                        : sixel      ? PixelKind::Sixel
                                     : PixelKind::Symbols;
        break;
    case PixelKind::HalfBlocks:
        output.pixels = PixelKind::HalfBlocks;
        break;
    default:
        output.pixels = haveChafa() ? setting : PixelKind::HalfBlocks;
        break;
    }
    return output;
}

// The defaults of CellArea stand when `fd` is negative, the ioctl fails or the terminal reports no
// columns or rows.
CellArea terminalArea(int fd)
{
    CellArea area;
    winsize size{};
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0) {
        if (size.ws_col > 0 && size.ws_row > 0) {
            area.columns = size.ws_col;
            area.rows = size.ws_row;
            // Many terminals report a pixel size of zero; the default cell size then stays. The
            // comparison also keeps both quotients at 1 or more, and fitPicture() divides by them.
            // For example, 640 pixels over 80 columns give cells 8 wide.
            if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
                area.cellWidth = size.ws_xpixel / size.ws_col;
                area.cellHeight = size.ws_ypixel / size.ws_row;
            }
        }
    }
    return area;
}

// Scales to the full width first and falls back to the full height when that is too tall, then
// centres the result. A 320 x 200 picture on 80 x 25 cells of 8 x 16 with one spare row has 640 x
// 384 pixels: the full width would need a height of 400, so the height becomes 384 and the width
// 614, which is 76 columns by 24 rows with left 2 and top 0.
PicturePlace fitPicture(unsigned width, unsigned height, const CellArea& area, unsigned spareRows)
{
    // The comparison keeps the unsigned subtraction from wrapping on a terminal with no more rows
    // than are to be spared.
    const unsigned rows = area.rows > spareRows ? area.rows - spareRows : 1;
    PicturePlace place{0, 0, 1, 1};
    if (width == 0 || height == 0 || area.columns == 0 || rows == 0)
        return place;
    const uint64_t areaWidth = uint64_t(area.columns) * area.cellWidth;
    const uint64_t areaHeight = uint64_t(rows) * area.cellHeight;
    // The picture's pixel size once scaled to fit: limited by the width or by the height.
    uint64_t fitWidth = areaWidth;
    uint64_t fitHeight = areaWidth * height / width;
    if (fitHeight > areaHeight) {
        fitHeight = areaHeight;
        fitWidth = areaHeight * width / height;
    }
    // Rounding down can give 0 for a very flat or narrow picture, so at least one cell is kept.
    // The cell sizes must not be zero here.
    place.columns = unsigned(std::clamp<uint64_t>(fitWidth / area.cellWidth, 1, area.columns));
    place.rows = unsigned(std::clamp<uint64_t>(fitHeight / area.cellHeight, 1, rows));
    place.left = (area.columns - place.columns) / 2;
    place.top = (rows - place.rows) / 2;
    return place;
}

// Fits the picture into an area cut down to the pixel limit, then centres it in the whole one.
// With 200 x 50 cells of 10 x 20, one spare row and a limit of 1000 x 1000, a 640 x 480 picture
// gets 100 x 37 cells at left 50, top 6. `area.columns` must be at least 1, as std::clamp needs
// ordered bounds.
PicturePlace fitPictureWithin(unsigned width, unsigned height, const CellArea& area,
                              unsigned spareRows, unsigned maxWidth, unsigned maxHeight)
{
    const unsigned rows = area.rows > spareRows ? area.rows - spareRows : 1;
    CellArea limited = area;
    limited.columns = std::clamp(maxWidth / std::max(area.cellWidth, 1u), 1u, area.columns);
    // fitPicture() takes the spare rows off again, so they are added back here.
    limited.rows = std::clamp(maxHeight / std::max(area.cellHeight, 1u), 1u, rows) + spareRows;
    PicturePlace place = fitPicture(width, height, limited, spareRows);
    place.left = (area.columns - place.columns) / 2;
    place.top = (rows - place.rows) / 2;
    return place;
}

std::string renderHalfBlocks(std::span<const uint8_t> rgb, unsigned width, unsigned height,
                             const PicturePlace& place, TextColours colours)
{
    std::string out;
    if (width == 0 || height == 0 || rgb.size() < size_t(width) * height * 3 ||
        place.columns == 0 || place.rows == 0)
        return out;
    // Each cell shows two pixels, one above the other: the glyph's foreground is the upper half
    // and its background the lower. A height of 200 on 25 rows makes 50 halves of 4 pixel rows
    // each.
    const unsigned halves = place.rows * 2;
    for (unsigned row = 0; row < place.rows; ++row) {
        out += cursorTo(place.top + row, place.left);
        uint8_t lastTop[3] = {0, 0, 0};
        uint8_t lastBottom[3] = {0, 0, 0};
        for (unsigned column = 0; column < place.columns; ++column) {
            // The end of one column is computed just as the start of the next, so when shrinking
            // no pixel is skipped or counted twice. The products are 64-bit so that they cannot
            // overflow.
            const unsigned x0 = unsigned(uint64_t(column) * width / place.columns);
            const unsigned x1 = unsigned(uint64_t(column + 1) * width / place.columns);
            uint8_t top[3];
            uint8_t bottom[3];
            average(rgb, width, x0, x1, unsigned(uint64_t(2 * row) * height / halves),
                    unsigned(uint64_t(2 * row + 1) * height / halves), top);
            average(rgb, width, x0, x1, unsigned(uint64_t(2 * row + 1) * height / halves),
                    unsigned(uint64_t(2 * row + 2) * height / halves), bottom);
            // A colour is sent only when it differs from the cell to the left, which keeps the
            // output short. Column 0 always sends both, because the previous row ended with a
            // reset.
            if (column == 0 || !std::equal(top, top + 3, lastTop))
                appendColour(out, false, top, colours);
            if (column == 0 || !std::equal(bottom, bottom + 3, lastBottom))
                appendColour(out, true, bottom, colours);
            std::copy(top, top + 3, lastTop);
            std::copy(bottom, bottom + 3, lastBottom);
            out += UpperHalfBlock;
        }
        out += "\x1b[0m";
    }
    return out;
}

// An empty result means that libchafa cannot draw this picture; present() then falls back to half
// blocks.
std::string renderWithChafa(std::span<const uint8_t> rgb, unsigned width, unsigned height,
                            const PicturePlace& place, const CellArea& area,
                            const PictureOutput& output)
{
#ifdef QUARVIX_HAVE_CHAFA
    if (!haveChafa() || output.pixels == PixelKind::HalfBlocks ||
        output.pixels == PixelKind::Auto || width == 0 || height == 0 ||
        rgb.size() < size_t(width) * height * 3)
        return {};
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbols,
        ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE));
    // A wide symbol takes two cells and would push the rest of its row out of place.
    chafa_symbol_map_remove_by_tags(symbols, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, int(place.columns), int(place.rows));
    chafa_canvas_config_set_cell_geometry(config, int(area.cellWidth), int(area.cellHeight));
    chafa_canvas_config_set_symbol_map(config, symbols);
    // The colours of the text: 24-bit, the palette entries 16 to 255, or
    // sixteen in front of eight.
    chafa_canvas_config_set_canvas_mode(
        config, output.colours == TextColours::TrueColour ? CHAFA_CANVAS_MODE_TRUECOLOR
                : output.colours == TextColours::Fixed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                          : CHAFA_CANVAS_MODE_INDEXED_16_8);
    chafa_canvas_config_set_pixel_mode(
        config, output.pixels == PixelKind::Kitty   ? CHAFA_PIXEL_MODE_KITTY
                : output.pixels == PixelKind::Sixel ? CHAFA_PIXEL_MODE_SIXELS
                                                    : CHAFA_PIXEL_MODE_SYMBOLS);
    // The canvas is made from the configuration as it stands now, so every setting has to come
    // before this.
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), int(width), int(height),
                                 int(width * 3));
    // The settings chose the output: print with every sequence available, as
    // nothing can be detected over SSH or inside a multiplexer.
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GString* printed = chafa_canvas_print(canvas, info);
    // A view into `printed`, so the text has to be copied to `out` before g_string_free().
    const std::string_view text(printed->str, printed->len);
    std::string out;
    if (output.pixels == PixelKind::Symbols) {
        // One cursor move per row, so that the rows stay in their columns.
        unsigned row = 0;
        size_t start = 0;
        // The last row may lack a newline; its end is then the end of the text, and the next start
        // lies beyond it, which ends the loop. Rows beyond the place are dropped.
        while (start < text.size() && row < place.rows) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            out += cursorTo(place.top + row, place.left);
            out += text.substr(start, end - start);
            start = end + 1;
            ++row;
        }
        out += "\x1b[0m";
    } else {
        // An image is one sequence drawn from the cursor's position, so it is passed on unaltered
        // after a single move.
        out = cursorTo(place.top, place.left);
        out += text;
    }
    g_string_free(printed, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    return out;
#else
    (void)rgb, (void)width, (void)height, (void)place, (void)area, (void)output;
    return {};
#endif
}

// --- the terminal in graphics -----------------------------------------------------

TerminalPicture::TerminalPicture(PictureOutput output, Writer write, int fd, Switch enterAlternate,
                                 Switch leaveAlternate)
    : output_(output), write_(std::move(write)), fd_(fd),
      enterAlternate_(std::move(enterAlternate)), leaveAlternate_(std::move(leaveAlternate))
{
}

void TerminalPicture::enter()
{
    if (active_)
        return;
    active_ = true;
    lastPlace_ = {};
    // Save the title, switch to the alternate screen, hide the cursor, clear.
    write_("\x1b[22;2t");
    // A switch function given to the constructor replaces the escape code; leave() has the same
    // choice, so the two should be given as a pair.
    if (enterAlternate_)
        enterAlternate_();
    else
        write_("\x1b[?1049h");
    write_("\x1b[?25l" + blackScreen());
    // The count at entry is the baseline: only a later stop and resume makes resumed() true.
    resumes_ = tty::resumeCount();
}

std::string TerminalPicture::blackScreen() const
{
    // The rows and columns around the picture are black, as on the board.
    const char* black = output_.colours == TextColours::TrueColour ? "\x1b[48;2;0;0;0m"
                        : output_.colours == TextColours::Fixed256 ? "\x1b[48;5;16m"
                                                                   : "\x1b[40m";
    // The background is set before the erase, as terminals that erase with the current colour then
    // fill the screen with it. The final reset keeps it from colouring later text.
    return std::string("\x1b[0m") + black + "\x1b[H\x1b[2J\x1b[0m";
}

// Stays true until present() takes over the new count, so asking does not use up the event.
bool TerminalPicture::resumed() const
{
    return resumes_ != tty::resumeCount();
}

void TerminalPicture::setSixelLimit(unsigned width, unsigned height)
{
    sixelWidth_ = width;
    sixelHeight_ = height;
}

// Undoes enter() in reverse order, the title last. Does nothing when not active, so it may be
// called twice.
void TerminalPicture::leave()
{
    if (!active_)
        return;
    active_ = false;
    std::string out;
    if (output_.pixels == PixelKind::Kitty)
        out += "\x1b_Ga=d\x1b\\"; // kitty: delete every image shown
    // The alternate screen is cleared and the cursor shown again before switching back to the
    // normal screen.
    out += "\x1b[0m\x1b[2J\x1b[?25h";
    write_(out);
    if (leaveAlternate_)
        leaveAlternate_();
    else
        write_("\x1b[?1049l");
    write_("\x1b[23;2t");
}

// Used by both placeChanged() and present(), so that the two agree on where a picture belongs.
PicturePlace TerminalPicture::placeFor(const pc::DisplayMode& mode, const CellArea& area) const
{
    // Sixel and kitty pictures keep off the last row, so that the terminal does not scroll.
    const bool pixels = output_.pixels == PixelKind::Sixel || output_.pixels == PixelKind::Kitty;
    if (output_.pixels == PixelKind::Sixel)
        return fitPictureWithin(mode.width, mode.height, area, 1, sixelWidth_, sixelHeight_);
    return fitPicture(mode.width, mode.height, area, pixels ? 1 : 0);
}

// Tells whether the picture must be drawn again although its pixels may be the same: after a
// resize, a new mode size, a changed sixel limit or a resume. It changes no state; present() does.
bool TerminalPicture::placeChanged(const pc::SvgaBoard& board) const
{
    const pc::DisplayMode& mode = board.mode();
    if (!active_ || !mode.graphics)
        return false;
    return resumed() || !(placeFor(mode, terminalArea(fd_)) == lastPlace_);
}

void TerminalPicture::present(const pc::SvgaBoard& board)
{
    const pc::DisplayMode& mode = board.mode();
    if (!active_ || !mode.graphics)
        return;
    const CellArea area = terminalArea(fd_);
    const PicturePlace place = placeFor(mode, area);
    std::string out;
    // Tested before the place, since a resume also needs the cursor hidden again, even when the
    // size is unchanged.
    if (resumed()) {
        // The process was stopped meanwhile: the shell's lines are on the screen.
        resumes_ = tty::resumeCount();
        out += "\x1b[?25l" + blackScreen();
    } else if (!(place == lastPlace_)) {
        out += blackScreen(); // the terminal was resized: clear what is left over
    }
    lastPlace_ = place;
    if (output_.pixels == PixelKind::Kitty)
        out += "\x1b_Ga=d\x1b\\";
    const std::vector<uint8_t> rgb = board.screenRgb();
    std::string picture = renderWithChafa(rgb, mode.width, mode.height, place, area, output_);
    if (picture.empty())
        picture = renderHalfBlocks(rgb, mode.width, mode.height, place, output_.colours);
    out += picture;
    // Clearing, deleting and drawing go out in a single write_() call, which keeps the blank stage
    // in between short.
    write_(out);
}

void TerminalPicture::setTitle(std::string_view title)
{
    std::string out = "\x1b]2;";
    // Control bytes are dropped, since a BEL or ESC within the title would end the sequence early
    // and the rest would reach the screen. Bytes from 0x80 up pass, so UTF-8 titles survive; the
    // cast matters where char is signed.
    for (char c : title)
        if (uint8_t(c) >= 0x20 && c != 0x7F)
            out += c;
    out += "\x07";
    write_(out);
}

} // namespace host

// host/Mono.cpp
// Drawing the monochrome screen on a terminal and writing it to a file.
#include "host/Mono.h"

#include <sys/stat.h>

#include <cstring>

namespace host {

namespace {

constexpr unsigned Columns = 80;
constexpr unsigned Rows = 25;

/// Unicode of the code page 437 glyphs 01h-1Fh and 7Fh-FFh.
constexpr char16_t Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                              0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                              0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                              0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t High[129] = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3,
    0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB,
    0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E,
    0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565,
    0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590,
    0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

void appendGlyph(std::string& out, uint8_t c)
{
    const unsigned code = c < 0x20 ? Low[c] : c < 0x7F ? c : High[c - 0x7F];
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// The SGR parameters of a monochrome attribute: bright, underline (foreground
/// 1), reverse (background 7, foreground 0), blink, and hidden (0 on 0).
std::string monoAttribute(uint8_t attribute)
{
    std::string out = "\x1b[0";
    const uint8_t fore = attribute & 0x07;
    const uint8_t back = attribute >> 4 & 0x07;
    if (attribute & 0x08)
        out += ";1";
    if (fore == 1)
        out += ";4";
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
    std::string out;
    size_t kept = 0;
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
        const uint8_t c = cells[i];
        if (c == 0 || c == ' ') {
            out += ' ';
        } else {
            appendGlyph(out, c);
            kept = out.size();
        }
    }
    out.resize(kept);
    return out;
}

MonoDisplay::MonoDisplay(std::string path) : path_(std::move(path))
{
    struct stat status {};
    if (stat(path_.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) {
        terminal_ = std::fopen(path_.c_str(), "w");
        if (terminal_)
            std::fputs("\x1b[0m\x1b[H\x1b[2J", terminal_);
    }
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
    if (!terminal_ || cells.size() < Columns * Rows * 2)
        return;
    const std::string now(reinterpret_cast<const char*>(cells.data()), Columns * Rows * 2);
    if (now == shown_)
        return;
    std::string out;
    for (unsigned row = 0; row < Rows; ++row) {
        const size_t at = size_t(row) * Columns * 2;
        if (shown_.size() == now.size() && std::memcmp(&shown_[at], &now[at], Columns * 2) == 0)
            continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        int attribute = -1;
        for (unsigned column = 0; column < Columns; ++column) {
            const uint8_t c = uint8_t(now[at + column * 2]);
            const uint8_t a = uint8_t(now[at + column * 2 + 1]);
            if (a != attribute) {
                out += monoAttribute(a);
                attribute = a;
            }
            appendGlyph(out, c == 0 ? ' ' : c);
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
    std::FILE* file = std::fopen(path_.c_str(), "w");
    if (!file)
        return;
    for (unsigned row = 0; row < Rows; ++row) {
        std::fputs(monoRowText(cells.subspan(size_t(row) * Columns * 2, Columns * 2)).c_str(),
                   file);
        std::fputc('\n', file);
    }
    std::fclose(file);
}

} // namespace host

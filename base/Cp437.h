// base/Cp437.h
// Code page 437, the PC's character set, as Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// The Unicode character that code page 437 byte `byte` shows. The control
/// range 01h-1Fh and 7Fh give the PC's glyphs (smileys, arrows, the house);
/// 00h gives a space, as a NUL cell shows blank.
char32_t cp437ToUnicode(uint8_t byte);

/// True for the bytes that show nothing: NUL, the space and the no-break
/// space FFh.
constexpr bool isBlankGlyph(uint8_t byte)
{
    return byte == 0 || byte == ' ' || byte == 0xFF;
}

/// The code page 437 byte that shows `character`, or -1 when the code page has
/// none. Characters 00h-7Fh map to themselves.
int unicodeToCp437(char32_t character);

/// True for the bytes of the upper half that are letters (accented Latin and
/// Greek), the ones a name written in another script can be shown with.
bool isCp437Letter(uint8_t byte);

/// Appends `character` to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t character);

/// Decodes the UTF-8 character that starts at `at`: its length, or 0 when the
/// bytes there are no well-formed character (a stray byte, an overlong form, a
/// surrogate, past U+10FFFF or past the end).
size_t decodeUtf8(std::string_view text, size_t at, char32_t& character);

/// Which cells at the end of a row show nothing and are cut from its text.
enum class TrailingBlanks : uint8_t {
    NulAndSpace,        ///< NUL and the space
    NulSpaceAndNoBreak, ///< also the no-break space FFh
};

/// A row of cells (character and attribute bytes) as UTF-8: code page 437
/// shown as Unicode, NUL as a space, the blank cells at its end cut.
std::string rowToUtf8(std::span<const uint8_t> cells, TrailingBlanks blanks);

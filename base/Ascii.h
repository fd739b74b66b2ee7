// base/Ascii.h
// Case folding of ASCII letters only, whatever the host's locale: bytes of
// long host names and code page 437 stay as they are.
#pragma once

#include <string>
#include <string_view>

inline constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

inline constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string asciiUpper(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = asciiUpper(c);
    return folded;
}

inline std::string asciiLower(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = asciiLower(c);
    return folded;
}

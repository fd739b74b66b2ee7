// base/Format.cpp
// printf into a string.
#include "base/Format.h"

#include <cstdio>

std::string format(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    std::string text = formatList(pattern, arguments);
    va_end(arguments);
    return text;
}

std::string formatList(const char* pattern, va_list arguments)
{
    va_list again;
    // The measuring pass uses up `arguments`, so the copy for the writing pass has to be taken
    // first.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    // A formatting error gives a negative length and so an empty string.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

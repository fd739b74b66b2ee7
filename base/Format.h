// base/Format.h
// printf formatting into a string.
#pragma once

#include <cstdarg>
#include <string>

/// The text `pattern` and its arguments make, as long as they make it.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);
/// The same with the arguments as a list.
std::string formatList(const char* pattern, va_list arguments);

// base/Path.h
// Where the name of a DOS path starts: after its last directory separator
// (`\` or `/`) or drive colon.
#pragma once

#include <string_view>

/// The index of the first character after the last `\`, `/` or `:` of
/// `path`; 0 when it has none.
inline size_t nameStart(std::string_view path)
{
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

/// The name and extension of a DOS path: all of it when it has no separator.
inline std::string_view nameOf(std::string_view path)
{
    return path.substr(nameStart(path));
}

/// The directory part of a DOS path, up to and with its last separator.
inline std::string_view directoryOf(std::string_view path)
{
    return path.substr(0, nameStart(path));
}

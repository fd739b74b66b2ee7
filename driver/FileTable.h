// driver/FileTable.h
// The table of files that the file specification matched.
#pragma once

#include <string>
#include <vector>

/// One matched file. Drive and directory come from the specification as
/// typed, name and extension from the directory entry.
struct FileEntry {
    std::string drive; ///< with its colon, or empty
    std::string dir;   ///< with its trailing separator, or empty
    std::string name;  ///< base name of the matched file
    std::string ext;   ///< extension with its dot, or empty
    std::string path;  ///< the four joined: the path the file is opened by
};

using FileTable = std::vector<FileEntry>;

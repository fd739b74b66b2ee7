// pc/Descriptions.h
// The lines of a DESCRIPT.ION file, as the command processor's DESCRIBE
// writes them and whoever shows a picture reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

/// One line of a description file: its bare name (in double quotes when it is
/// not a plain 8.3 name), blanks, the description, and a line end. From a
/// Ctrl-D on, other programs keep data of their own.
struct DescriptionLine {
    std::string bytes;    ///< the whole line, its line end included
    std::string name;     ///< the described name, quotes removed
    size_t textStart = 0; ///< where the name ends
    size_t textEnd = 0;   ///< where the line end begins
};

constexpr char DescriptionCtrlD = '\x04';
constexpr char DescriptionCtrlZ = '\x1A';

/// Splits the bytes of a description file into lines. A line ends at CR, LF
/// or CR LF (the last one may have none); a Ctrl-Z ends the file's text.
std::vector<DescriptionLine> parseDescriptions(std::string_view content);

/// The description the bytes of a description file give `name`: the text of
/// the line naming it exactly, else of the first one naming it without regard
/// to case, from its first non-blank up to a Ctrl-D. Empty when none does.
std::string descriptionOf(std::string_view content, std::string_view name);

} // namespace pc

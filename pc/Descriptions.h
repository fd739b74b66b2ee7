// pc/Descriptions.h
// DESCRIPT.ION files: reading one safely, looking a name up in it, and the
// bytes it holds once descriptions are recorded, as the command processor's
// DESCRIBE writes them and whoever shows a picture reads them.
#pragma once

#include "pc/Pc.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

/// One line of a description file: its bare name (in double quotes when it is
/// not a plain 8.3 name), blanks, the description, and a line end. From a
/// Ctrl-D on, other programs keep data of their own. The views point into the
/// bytes the line was parsed from.
struct DescriptionLine {
    std::string_view bytes; ///< the whole line, its line end included
    std::string_view name;  ///< the described name, quotes removed
    size_t textStart = 0;   ///< where the name ends
    size_t textEnd = 0;     ///< where the line end begins
};

constexpr char DescriptionCtrlD = '\x04';
constexpr char DescriptionCtrlZ = '\x1A';

/// The name of a directory's description file.
inline constexpr char DescriptionFileName[] = "DESCRIPT.ION";

/// The most bytes of a description file that are ever read: 16 MiB, some
/// 400,000 lines of short names.
inline constexpr size_t LargestDescriptionFile = size_t(16) << 20;

/// Splits the bytes of a description file into lines. A line ends at CR, LF
/// or CR LF (the last one may have none); a Ctrl-Z ends the file's text.
std::vector<DescriptionLine> parseDescriptions(std::string_view content);

/// What reading a description file found.
enum class DescriptionFileRead : uint8_t {
    Missing,    ///< nothing of that name: no descriptions
    Whole,      ///< every line of the file was read
    Cut,        ///< larger than LargestDescriptionFile: the lines that end
                ///< within its first LargestDescriptionFile bytes were read
    NotRegular, ///< a directory, device, FIFO or socket: never opened
    Failed,     ///< a regular file that could not be opened or read
};

/// Calls `visit` with each line of the description file `dosPath` names, as
/// parseDescriptions splits its content, reading it block by block; a CR LF
/// that two blocks part gives an empty line of its own. Only a regular file
/// is opened, and no more is read from the open file than the size it has
/// when opened, so that a device slipped in at the name meanwhile gives
/// nothing, and never more than LargestDescriptionFile. The views last for
/// the call only.
DescriptionFileRead
forEachDescriptionLine(DosDirectory& dos, std::string_view dosPath,
                       const std::function<void(const DescriptionLine&)>& visit);

/// Reads the text of the description file `dosPath` names (up to a Ctrl-Z)
/// into `content`, the lines forEachDescriptionLine gives, byte for byte.
DescriptionFileRead readDescriptionFile(DosDirectory& dos, std::string_view dosPath,
                                        std::string& content);

/// The description a line gives its name: from its first non-blank after the
/// name up to a Ctrl-D or the line end.
std::string_view descriptionText(const DescriptionLine& line);

/// Hashing and comparing names the way DOS compares them: equal but for the
/// case of ASCII letters.
struct FoldedNameHash {
    size_t operator()(std::string_view name) const;
};
struct FoldedNameEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};

/// The descriptions of the files of the directories a run has shown
/// pictures of. Each directory's description file is read once, for every
/// name the directory holds, and again only for a name it did not hold then.
/// What a file holds beyond LargestDescriptionFile is not seen, and anything
/// but a regular file gives no descriptions.
class DescriptionCache {
public:
    /// The description of the file `name` in `directory` (a DOS path ending
    /// in a separator or a drive colon, or empty for the current directory):
    /// the text of the line naming it exactly, else of the first one naming
    /// it without regard to case. Empty when none does. Valid until the next
    /// call.
    std::string_view descriptionOf(DosDirectory& dos, const std::string& directory,
                                   std::string_view name);

private:
    struct Folder {
        /// Each name looked for, as spelled, and its description.
        std::unordered_map<std::string, std::string> descriptions;
        /// The directory had a regular description file when first looked at.
        bool hasFile = false;
    };
    /// Reads the directory's description file once and records what it gives
    /// each of `names`.
    void lookUp(DosDirectory& dos, const std::string& directory, Folder& folder,
                const std::vector<std::string>& names);

    std::unordered_map<std::string, Folder> folders_;
    size_t bytes_ = 0; ///< held in all folders' names and descriptions
};

/// A description to record: the file's name as its directory spells it, and
/// the text (an empty text removes the file's description).
struct DescriptionChange {
    std::string name;
    std::string text;
};

/// The bytes of a description file holding `content` once each change is
/// made in turn. A file's line is the one naming it exactly, else any naming
/// it without regard to case whose name `holdsExactly` says the directory
/// holds no file of (names that differ only in case keep descriptions of
/// their own). That line goes, and unless the text is empty a new one goes to
/// the end, carrying the old line's data from its Ctrl-D on. Other lines are
/// kept byte for byte; a last line without a line end gets CR LF.
std::string recordDescriptions(std::string_view content, std::span<const DescriptionChange> changes,
                               const std::function<bool(std::string_view name)>& holdsExactly);

} // namespace pc

// pc/DosNames.h
// The rules of DOS names shared by every drive of the emulated DOS: case-blind
// comparison, wildcard matching, the DOS spelling of a stored name, the split
// of a DOS path, and the case-folded index of one directory that answers
// lookups and searches in a fixed order.
#pragma once

#include "pc/Pc.h"
#include "pc/Volume.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

/// ASCII letters folded to lower case, whatever the host's locale, so that
/// matching and the order of matches are the same on every machine.
std::string foldedName(std::string_view name);

/// True when two names are the same to DOS: equal but for the case of ASCII
/// letters.
bool sameDosName(std::string_view a, std::string_view b);

/// DOS long-name wildcard matching: "*" matches any run of characters (dots
/// included), "?" exactly one, and a closing ".*" also matches a name without
/// an extension, so "*" and "*.*" both match every name and "A?.*" matches
/// "AB" as well as "AB.TGA"; a closing "." matches a name without an
/// extension, so "*." matches "README" only.
bool matchesDosWildcard(std::string_view pattern, std::string_view name, bool caseBlind = true);

/// The DOS spelling of a stored name: a UTF-8 name shows its characters in
/// code page 437 where the code page has the letter and "?" where it has
/// none; bytes that are not UTF-8 are kept as they are.
std::string dosSpelling(std::string_view storedName);

/// A DOS path taken apart: whether it starts at the drive's root, and its
/// components, empty ones and "." dropped. There is one drive whatever its letter:
/// "C:\X" and "\X" start at the root, "C:X" (no separator) in the current
/// directory.
struct DosPathParts {
    bool fromRoot = false;
    std::vector<std::string_view> components;
};
DosPathParts splitDosPath(std::string_view dosPath);

/// A file specification split into its directory part (up to and with the
/// last separator or a drive colon, empty for none) and its pattern.
void splitFileSpec(std::string_view fileSpec, std::string_view& directory,
                   std::string_view& pattern);

/// One directory's names grouped by their case-folded DOS spelling, each
/// group sorted byte-wise by stored name.
class DosNameIndex {
public:
    struct Name {
        std::string stored; ///< the name as the file system keeps it
        std::string dos;    ///< its DOS spelling
        EntryKind kind = EntryKind::Unknown;
    };

    void add(const std::string& stored, EntryKind kind);
    void erase(const std::string& stored);
    bool empty() const { return groups_.empty(); }

    /// The name a DOS component names: spelled exactly (as stored or as DOS
    /// spells it) first, otherwise the first of its case-blind group; null
    /// when none. A component holding a character that the code page lacks
    /// names only a name that holds that very character.
    const Name* lookup(std::string_view component) const;

    /// The stored name for a new name `component`: when a sibling's base
    /// name (up to its last dot) is spelled by DOS as the new name's is,
    /// without regard to case, and stored differently, the new name is the
    /// sibling's stored spelling of the base, its ASCII letters in the new
    /// name's case, with the new extension; the name as given otherwise.
    std::string storedSpellingBeside(std::string_view component) const;

    /// The entries matching a pattern (no directory part) in search order.
    /// Only the pattern's own "*" and "?" are wildcards: a character of the
    /// pattern that the code page lacks matches that character alone, not
    /// the "?" of every name that DOS spells with one. Sorted by
    /// name without regard to case, then the name spelled as the pattern
    /// first, then byte-wise. Hidden names (a leading dot,
    /// DESCRIPT.ION), names no DOS path can spell (holding ":" or "\") and
    /// directories or devices never match; `describe` fills in the facts of
    /// each remaining candidate and returns false to leave it out.
    std::vector<FindData> search(std::string_view pattern,
                                 const std::function<bool(const Name&, FindData&)>& describe) const;

private:
    static std::string baseKey(std::string_view dos);
    /// Keeps the first stored name byte-wise of each DOS base name that is
    /// stored spelled differently.
    void noteSpelling(const std::string& stored, const std::string& dos);

    /// The case-blind groups a search for the DOS spelling `pattern` must
    /// look through: all of them when the pattern holds typed wildcards.
    std::vector<const std::vector<Name>*> groupsMatching(std::string_view pattern,
                                                         bool wildcards) const;
    /// False for entries no search returns: hidden names, names no DOS path
    /// can spell, and entries that are not files.
    static bool searchable(const Name& name);

    std::unordered_map<std::string, std::vector<Name>> groups_;
    /// Folded DOS base names that are stored spelled differently, and the
    /// first stored name byte-wise of each.
    std::unordered_map<std::string, std::string> spelledBases_;
};

} // namespace pc

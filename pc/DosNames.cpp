// pc/DosNames.cpp
// Case-blind names, wildcards, DOS spellings and the per-directory index
// shared by the drives of the emulated DOS.
#include "pc/DosNames.h"

#include "base/Ascii.h"
#include "base/Cp437.h"

#include <algorithm>
#include <cctype>

namespace pc {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

std::string foldedName(std::string_view s)
{
    return asciiLower(s);
}

bool sameDosName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

namespace {

/// A character of a name as a search compares it: its code page 437 byte
/// (00h-FFh) where the code page has the letter or the name holds a byte that
/// is not UTF-8, otherwise the character itself above all of those, so that
/// it equals no other character (where its DOS spelling shows a "?" that
/// would equal every other character the code page lacks, and the "?" typed
/// as a wildcard too).
constexpr char32_t OutsideCodePage = 0x100;

/// The character that starts at `at`, which moves past it.
char32_t nextCharacter(std::string_view name, size_t& at)
{
    const unsigned char byte = static_cast<unsigned char>(name[at]);
    char32_t character = 0;
    const size_t length = byte < 0x80 ? 0 : decodeUtf8(name, at, character);
    if (length == 0) {
        ++at; // ASCII, or a byte that is not UTF-8
        return byte;
    }
    at += length;
    const int shown = unicodeToCp437(character);
    return shown >= 0 && isCp437Letter(uint8_t(shown)) ? char32_t(shown)
                                                       : OutsideCodePage + character;
}

std::u32string charactersOf(std::string_view name)
{
    std::u32string characters;
    characters.reserve(name.size());
    for (size_t at = 0; at < name.size();)
        characters += nextCharacter(name, at);
    return characters;
}

bool hasCharacterOutsideCodePage(std::u32string_view characters)
{
    return std::any_of(characters.begin(), characters.end(),
                       [](char32_t c) { return c >= OutsideCodePage; });
}

template <class Char> Char foldedCharacter(Char c)
{
    return uint32_t(c) < 0x80 ? Char(asciiLower(char(c))) : c;
}

/// The wildcard match of matchesDosWildcard over bytes or characters: only
/// the pattern's "*" and "?" are wildcards.
template <class Char>
bool wildcardMatch(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name,
                   bool caseBlind)
{
    using View = std::basic_string_view<Char>;
    // A closing ".*" also matches the end of a name without an extension, so
    // that "*.*" matches every name and "A?.*" matches "AB" as well as "AB.TGA".
    // A closing "." likewise matches the end of a name without an extension,
    // so "*." picks the names that have none, as on DOS.
    if (name.find(Char('.')) == View::npos) {
        if (pattern.size() >= 2 && pattern[pattern.size() - 2] == Char('.') &&
            pattern.back() == Char('*'))
            pattern.remove_suffix(2);
        else if (!pattern.empty() && pattern.back() == Char('.'))
            pattern.remove_suffix(1);
    }
    const auto same = [caseBlind](Char a, Char b) {
        return caseBlind ? foldedCharacter(a) == foldedCharacter(b) : a == b;
    };
    // Iterative glob match with backtracking on the last star.
    size_t p = 0, n = 0, starP = View::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == Char('?') || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP != View::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesDosWildcard(std::string_view pattern, std::string_view name, bool caseBlind)
{
    return wildcardMatch(pattern, name, caseBlind);
}

std::string dosSpelling(std::string_view storedName)
{
    std::string dos;
    dos.reserve(storedName.size());
    for (size_t at = 0; at < storedName.size();) {
        const char32_t character = nextCharacter(storedName, at);
        dos += character < OutsideCodePage ? char(character) : '?';
    }
    return dos;
}

DosPathParts splitDosPath(std::string_view dosPath)
{
    DosPathParts parts;
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(dosPath[0])))
        dosPath.remove_prefix(2);
    parts.fromRoot = !dosPath.empty() && isSeparator(dosPath[0]);
    for (size_t at = 0; at <= dosPath.size();) {
        size_t end = at;
        while (end < dosPath.size() && !isSeparator(dosPath[end]))
            ++end;
        // "." names the directory it stands in.
        if (end > at && dosPath.substr(at, end - at) != ".")
            parts.components.push_back(dosPath.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

void splitFileSpec(std::string_view fileSpec, std::string_view& directory,
                   std::string_view& pattern)
{
    size_t cut = fileSpec.find_last_of("\\/");
    if (cut == std::string_view::npos && fileSpec.size() >= 2 && fileSpec[1] == ':')
        cut = 1;
    directory = cut == std::string_view::npos ? std::string_view() : fileSpec.substr(0, cut + 1);
    pattern = cut == std::string_view::npos ? fileSpec : fileSpec.substr(cut + 1);
}

void DosNameIndex::add(const std::string& stored, EntryKind kind)
{
    std::string dos = dosSpelling(stored);
    std::vector<Name>& group = groups_[foldedName(dos)];
    const auto at =
        std::lower_bound(group.begin(), group.end(), stored,
                         [](const Name& n, const std::string& s) { return n.stored < s; });
    if (at != group.end() && at->stored == stored)
        return;
    if (stored != dos)
        noteSpelling(stored, dos);
    group.insert(at, Name{stored, std::move(dos), kind});
}

std::string DosNameIndex::baseKey(std::string_view dos)
{
    return foldedName(dos.substr(0, dos.find_last_of('.')));
}

void DosNameIndex::noteSpelling(const std::string& stored, const std::string& dos)
{
    std::string& best = spelledBases_[baseKey(dos)];
    if (best.empty() || stored < best)
        best = stored;
}

void DosNameIndex::erase(const std::string& stored)
{
    const auto found = groups_.find(foldedName(dosSpelling(stored)));
    if (found == groups_.end())
        return;
    std::erase_if(found->second, [&](const Name& n) { return n.stored == stored; });
    if (found->second.empty())
        groups_.erase(found);
    const std::string dos = dosSpelling(stored);
    if (stored != dos) {
        const std::string key = baseKey(dos);
        if (const auto kept = spelledBases_.find(key);
            kept != spelledBases_.end() && kept->second == stored) {
            spelledBases_.erase(kept);
            for (const auto& [groupKey, group] : groups_)
                for (const Name& name : group)
                    if (name.stored != name.dos && baseKey(name.dos) == key)
                        noteSpelling(name.stored, name.dos);
        }
    }
}

const DosNameIndex::Name* DosNameIndex::lookup(std::string_view component) const
{
    // A character the code page lacks names only itself: of the names DOS
    // spells alike, the one stored as given, otherwise the first that holds
    // the same characters but for the case of ASCII letters.
    const std::u32string characters = charactersOf(component);
    if (hasCharacterOutsideCodePage(characters)) {
        const auto found = groups_.find(foldedName(dosSpelling(component)));
        if (found == groups_.end())
            return nullptr;
        for (const Name& name : found->second)
            if (name.stored == component)
                return &name;
        for (const Name& name : found->second) {
            const std::u32string own = charactersOf(name.stored);
            if (std::equal(own.begin(), own.end(), characters.begin(), characters.end(),
                           [](char32_t a, char32_t b) {
                               return foldedCharacter(a) == foldedCharacter(b);
                           }))
                return &name;
        }
        return nullptr;
    }
    // The name as typed, then as DOS spells it (which differs only where it
    // holds bytes beyond ASCII).
    const bool plain = std::all_of(component.begin(), component.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    for (int spelling = 0; spelling < (plain ? 1 : 2); ++spelling) {
        const auto found =
            groups_.find(foldedName(spelling == 0 ? component : dosSpelling(component)));
        if (found == groups_.end())
            continue;
        for (const Name& name : found->second)
            if (name.stored == component)
                return &name;
        for (const Name& name : found->second)
            if (name.dos == component)
                return &name;
        return &found->second.front();
    }
    return nullptr;
}

std::string DosNameIndex::storedSpellingBeside(std::string_view component) const
{
    const std::string_view base = component.substr(0, component.find_last_of('.'));
    const std::string_view extension = component.substr(base.size());
    const auto best = spelledBases_.find(foldedName(base));
    if (best == spelledBases_.end())
        return std::string(component);
    // The stored spelling, character by character: one DOS character stands
    // for each ASCII byte, UTF-8 character or stray byte.
    const std::string_view stored = best->second;
    std::string name;
    size_t dosAt = 0;
    for (size_t at = 0; at < stored.size() && dosAt < base.size(); ++dosAt) {
        char32_t character = 0;
        const unsigned char byte = static_cast<unsigned char>(stored[at]);
        size_t length = byte < 0x80 ? 0 : decodeUtf8(stored, at, character);
        if (length == 0) {
            name += byte < 0x80 ? base[dosAt] : stored[at];
            length = 1;
        } else {
            name.append(stored.substr(at, length));
        }
        at += length;
    }
    return name + std::string(extension);
}

std::vector<const std::vector<DosNameIndex::Name>*>
DosNameIndex::groupsMatching(std::string_view pattern, bool wildcards) const
{
    // A pattern without wildcards names one case-blind group (or, with a
    // closing dot, two); the whole directory is read through otherwise.
    std::vector<const std::vector<Name>*> groups;
    if (!wildcards) {
        for (std::string_view key :
             {pattern,
              pattern.back() == '.' ? pattern.substr(0, pattern.size() - 1) : std::string_view()}) {
            if (key.empty())
                continue;
            if (const auto group = groups_.find(foldedName(key)); group != groups_.end())
                groups.push_back(&group->second);
        }
    } else {
        groups.reserve(groups_.size());
        for (const auto& [key, group] : groups_)
            groups.push_back(&group);
    }

    return groups;
}

bool DosNameIndex::searchable(const Name& name)
{
    const std::string& dos = name.dos;
    if (dos[0] == '.' || sameDosName(dos, "DESCRIPT.ION"))
        return false;
    // A name holding a drive colon or a backslash cannot be spelled in
    // a DOS path, so no path the program builds could open it.
    if (dos.find_first_of(":\\") != std::string::npos)
        return false;
    // Directories, FIFOs, sockets and devices never match; the rest
    // (and entries of unknown or linked kind) are looked at.
    if (name.kind == EntryKind::Directory || name.kind == EntryKind::Other)
        return false;
    return true;
}

std::vector<FindData>
DosNameIndex::search(std::string_view typed,
                     const std::function<bool(const Name&, FindData&)>& describe) const
{
    if (typed.empty())
        return {};
    // A pattern typed in UTF-8 is matched as DOS spells it, but for the
    // characters the code page lacks: where the pattern holds one, its
    // characters are matched against the stored names', so that the "?"
    // DOS shows for each stands for that character alone.
    const std::string dosPattern = dosSpelling(typed);
    const std::u32string characters = charactersOf(typed);
    const bool outsideCodePage = hasCharacterOutsideCodePage(characters);
    const auto matches = [&](const Name& name, bool caseBlind) {
        if (!outsideCodePage)
            return matchesDosWildcard(dosPattern, name.dos, caseBlind);
        return wildcardMatch<char32_t>(characters, charactersOf(name.stored), caseBlind);
    };

    const std::vector<const std::vector<Name>*> groups =
        groupsMatching(dosPattern, typed.find_first_of("*?") != std::string_view::npos);

    struct Match {
        FindData data;
        std::string key;
        bool spelledAsPattern;
    };
    std::vector<Match> found;
    for (const std::vector<Name>* group : groups) {
        for (const Name& name : *group) {
            const std::string& dos = name.dos;
            if (!searchable(name))
                continue;
            if (!matches(name, true))
                continue;
            Match match;
            if (!describe(name, match.data))
                continue;
            match.data.name = dos;
            match.key = foldedName(dos);
            match.spelledAsPattern = matches(name, false);
            found.push_back(std::move(match));
        }
    }
    std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.spelledAsPattern != b.spelledAsPattern)
            return a.spelledAsPattern;
        return a.data.name < b.data.name;
    });
    std::vector<FindData> result;
    result.reserve(found.size());
    for (Match& match : found)
        result.push_back(std::move(match.data));
    return result;
}

} // namespace pc

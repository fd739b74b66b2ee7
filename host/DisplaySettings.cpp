// host/DisplaySettings.cpp
// Reading and resolving the board, display, pixel, snapshot, mono and sound settings.
#include "host/DisplaySettings.h"

#include "base/Ascii.h"
#include "base/Cp437.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace host {

namespace {

// Each list is in the order of the kind it fills, the default first.
constexpr std::string_view BoardWords[] = {"vesa", "et4000"};
constexpr std::string_view DisplayWords[] = {"auto", "window", "terminal", "none"};
constexpr std::string_view PixelWords[] = {"auto", "symbols", "sixel", "kitty", "halfblocks"};
constexpr std::string_view SoundWords[] = {"auto", "off", "bell", "audio", "wav:"};
// The position that readWord returns is cast straight to the kind, so each list must have one word
// per enumerator. These checks stop the build when the lengths differ, but the order within a list
// has to be kept by hand.
static_assert(std::size(BoardWords) == size_t(pc::BoardKind::Et4000) + 1);
static_assert(std::size(DisplayWords) == size_t(DisplayKind::None) + 1);
static_assert(std::size(PixelWords) == size_t(PixelKind::HalfBlocks) + 1);
static_assert(std::size(SoundWords) == size_t(SoundKind::Wav) + 1);

// Positions in Settings: the enumerators and the rows below must stay in the same order, or a
// variable would be read into the wrong kind.
enum SettingIndex : size_t { Board, Display, Pixels, Sound };
const WordSetting Settings[] = {
    {"QUARVIX_BOARD", BoardWords},
    {"QUARVIX_DISPLAY", DisplayWords},
    {"QUARVIX_PIXELS", PixelWords},
    {"QUARVIX_SOUND", SoundWords},
};

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

/// The words of `setting` as a message lists them: "auto, off, wav:PATH".
std::string wordList(const WordSetting& setting)
{
    std::string list;
    for (const std::string_view word : setting.words) {
        if (!list.empty())
            list += ", ";
        list += word;
        // A trailing ':' marks a word that takes an argument, so "wav:" is listed as "wav:PATH".
        if (word.ends_with(':'))
            list += "PATH";
    }
    return list;
}

/// The position among the setting's words of what `environment` gives it: 0
/// (the default) when it is unset or empty, and also, said in `problems`,
/// when it is none of them. `path` gets what follows a word ending in ':'.
size_t readWord(const WordSetting& setting, const Environment& environment, std::string& path,
                std::vector<std::string>& problems)
{
    const char* given = environment(setting.name);
    if (!given || !*given)
        return 0;
    const std::string_view value = given;
    for (size_t i = 0; i < setting.words.size(); ++i) {
        const std::string_view word = setting.words[i];
        if (!word.ends_with(':') && sameLetters(value, word))
            return i;
        // The word must be followed by at least one character: "wav:" alone matches nothing and is
        // reported as unknown. With "WAV:Out.wav" the first four characters match regardless of
        // case, and `path` becomes "Out.wav" with its case kept.
        if (word.ends_with(':') && value.size() > word.size() &&
            sameLetters(value.substr(0, word.size()), word)) {
            path = std::string(value.substr(word.size()));
            return i;
        }
    }
    problems.push_back(std::string(setting.name) + ": unknown value " + quotedSafely(value) +
                       ", using \"" + std::string(setting.words.front()) + "\"; it takes " +
                       wordList(setting));
    return 0;
}

} // namespace

std::span<const WordSetting> wordSettings()
{
    return Settings;
}

// Makes a value printable on one line: printable ASCII and decoded characters from U+00A0 up pass
// through, and other bytes become \x and two hex digits, so byte 27 gives \x1b. A backslash is
// doubled, which keeps a literal \x1b in the value distinct from an escaped byte.
std::string shownSafely(std::string_view value)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (size_t at = 0; at < value.size();) {
        const auto byte = static_cast<uint8_t>(value[at]);
        char32_t character = 0;
        const size_t length = byte < 0x80 ? 1 : decodeUtf8(value, at, character);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            // The lower bound catches C1 controls that are well-formed UTF-8: U+0085 is the bytes
            // C2 85 and comes out as \xc2\x85.
            out += char(byte);
        } else if (length > 1 && character >= 0xA0) {
            out += value.substr(at, length);
            at += length;
            continue;
        } else {
            // A control byte, DEL, a C1 control or a byte of no character:
            // each byte on its own.
            const size_t bytes = std::max<size_t>(length, 1);
            for (size_t i = 0; i < bytes; ++i) {
                const auto b = static_cast<uint8_t>(value[at + i]);
                out += "\\x";
                out += Hex[b >> 4];
                out += Hex[b & 0x0F];
            }
            at += bytes;
            continue;
        }
        ++at;
    }
    return out;
}

std::string quotedSafely(std::string_view value)
{
    std::string out = "\"";
    // Quotes are escaped after shownSafely has run; done before, the added backslash would itself
    // be doubled.
    for (const char c : shownSafely(value)) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

DisplaySettings readDisplaySettings(const Environment& environment)
{
    // An empty `environment` falls back to the process environment; a caller can pass its own
    // lookup instead.
    const Environment get =
        environment ? environment : [](const char* name) { return std::getenv(name); };
    DisplaySettings settings;
    // Only the sound words include one ending in ':', so the other three reads leave this string
    // untouched.
    std::string unused;
    settings.board = pc::BoardKind(readWord(Settings[Board], get, unused, settings.problems));
    settings.display = DisplayKind(readWord(Settings[Display], get, unused, settings.problems));
    settings.pixels = PixelKind(readWord(Settings[Pixels], get, unused, settings.problems));
    settings.sound = SoundKind(readWord(Settings[Sound], get, settings.wavPath, settings.problems));
    if (const char* dir = get("QUARVIX_SNAPSHOT"))
        settings.snapshotDirectory = dir;
    if (const char* mono = get("QUARVIX_MONO"))
        settings.monoPath = mono;
    const char* ci = get("CI");
    // Any non-empty value counts, even "0" or "false"; a variable set to nothing counts as unset.
    settings.continuousIntegration = ci && *ci;
    const char* ssh = get("SSH_CONNECTION");
    settings.remoteSession = ssh && *ssh;
    return settings;
}

// An explicit choice wins without a look at the facts. Otherwise a reachable window comes before
// the terminal, which needs a non-empty TERM other than "dumb". The result is never Auto.
DisplayKind chooseDisplay(const DisplaySettings& settings, const HostFacts& facts)
{
    if (settings.display != DisplayKind::Auto)
        return settings.display;
    if (facts.windowReachable)
        return DisplayKind::Window;
    if (facts.outputIsTerminal && !facts.term.empty() && facts.term != "dumb")
        return DisplayKind::Terminal;
    return DisplayKind::None;
}

// Expects the display already resolved by chooseDisplay: Auto would land in the default case and
// give silence. An explicit sound setting wins even under continuous integration.
SoundKind chooseSound(const DisplaySettings& settings, DisplayKind display)
{
    if (settings.sound != SoundKind::Auto)
        return settings.sound;
    if (settings.continuousIntegration)
        return SoundKind::Off;
    switch (display) {
    case DisplayKind::Window:
        // A window forwarded over SSH: the speaker is the user's terminal.
        return settings.remoteSession ? SoundKind::Bell : SoundKind::Audio;
    case DisplayKind::Terminal:
        return SoundKind::Bell;
    default:
        return SoundKind::Off;
    }
}

} // namespace host

// host/DisplaySettings.h
// The settings of the emulated PC that the user gives through the
// environment: the board, and how the PC is shown to a person (display,
// terminal pixels, snapshots, the monochrome screen and sound).
#pragma once

#include "pc/SvgaBoard.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// Where graphics modes are shown.
enum class DisplayKind { Auto, Window, Terminal, None };
/// How a picture is drawn in a terminal.
enum class PixelKind { Auto, Symbols, Sixel, Kitty, HalfBlocks };
/// What the speaker sounds like.
enum class SoundKind { Auto, Off, Bell, Audio, Wav };

/// A setting that takes one of a few words, in any case.
struct WordSetting {
    const char* name; ///< the variable, as "QUARVIX_DISPLAY"
    /// What it takes, the default first and the rest in the order of the
    /// kinds it chooses between; a word that ends in ':' takes a path after it.
    std::span<const std::string_view> words;
};

/// Every setting that takes words: QUARVIX_BOARD (vesa, et4000),
/// QUARVIX_DISPLAY, QUARVIX_PIXELS and QUARVIX_SOUND. QUARVIX_SNAPSHOT and
/// QUARVIX_MONO take a path, anything but empty.
std::span<const WordSetting> wordSettings();

/// `value` for a message: control bytes, DEL, C1 controls and bytes that
/// are no UTF-8 as \xNN, a backslash doubled, so that a message never
/// carries a terminal's control codes.
std::string shownSafely(std::string_view value);

/// shownSafely in double quotes, a quote inside behind a backslash.
std::string quotedSafely(std::string_view value);

/// The settings as read from the environment.
struct DisplaySettings {
    pc::BoardKind board = pc::BoardKind::Et4000WithVesa; ///< QUARVIX_BOARD
    DisplayKind display = DisplayKind::Auto;             ///< QUARVIX_DISPLAY
    PixelKind pixels = PixelKind::Auto;                  ///< QUARVIX_PIXELS
    std::string snapshotDirectory;                       ///< QUARVIX_SNAPSHOT; empty: no snapshots
    std::string monoPath;               ///< QUARVIX_MONO; empty: no monochrome adapter
    SoundKind sound = SoundKind::Auto;  ///< QUARVIX_SOUND
    std::string wavPath;                ///< the PATH of QUARVIX_SOUND=wav:PATH
    bool continuousIntegration = false; ///< CI is set (to anything but empty)
    bool remoteSession = false;         ///< SSH_CONNECTION is set: a window is not local
    /// One line for each setting whose value was not understood, naming the
    /// words it takes; its default is used.
    std::vector<std::string> problems;
};

/// Looks up an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

/// Reads the settings through `environment` (the process environment by default).
DisplaySettings readDisplaySettings(const Environment& environment = {});

/// What the host found out about its surroundings.
struct HostFacts {
    bool windowReachable = false;  ///< a real display answers (not an invisible driver)
    bool outputIsTerminal = false; ///< standard output is a terminal
    std::string term;              ///< TERM, empty when unset
};

/// The display to use: `settings.display` unless it is Auto, then a window
/// when one is reachable, else the terminal when standard output is one and
/// TERM is set and not "dumb", else none.
DisplayKind chooseDisplay(const DisplaySettings& settings, const HostFacts& facts);

/// The sound to use given the display chosen: `settings.sound` unless it is
/// Auto, then off under CI, audio with a local window, a bell in a terminal
/// (or with a window over SSH), else off.
SoundKind chooseSound(const DisplaySettings& settings, DisplayKind display);

} // namespace host

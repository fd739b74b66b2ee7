// host/DisplaySettings.cpp
// Reading and resolving the display, pixel, snapshot, mono and sound settings.
#include "host/DisplaySettings.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace host {

namespace {

// The order of the entries matters: lookUp quotes the first word as the one used in place of an
// unknown value.
template <typename Kind> using Names = std::vector<std::pair<std::string_view, Kind>>;

// Matches the whole word, case included. The list must not be empty, and its first entry must be
// the word for `fallback`, or the problem line would name a different value from the one returned.
template <typename Kind>
Kind lookUp(const char* name, const char* value, const Names<Kind>& names, Kind fallback,
            std::vector<std::string>& problems)
{
    // Unset and empty both mean the default and are not reported as problems.
    if (!value || !*value)
        return fallback;
    for (const auto& [word, kind] : names)
        if (word == value)
            return kind;
    problems.push_back(std::string(name) + ": unknown value \"" + value + "\", using \"" +
                       std::string(names.front().first) + "\"");
    return fallback;
}

} // namespace

DisplaySettings readDisplaySettings(const Environment& environment)
{
    // An empty std::function would throw when called, so the process environment stands in for it.
    const Environment get =
        environment ? environment : [](const char* name) { return std::getenv(name); };
    DisplaySettings settings;
    // Problems are appended in the order of these lookups: display, pixels, then sound.
    settings.display = lookUp<DisplayKind>("QUARVIX_DISPLAY", get("QUARVIX_DISPLAY"),
                                           {{"auto", DisplayKind::Auto},
                                            {"window", DisplayKind::Window},
                                            {"terminal", DisplayKind::Terminal},
                                            {"none", DisplayKind::None}},
                                           DisplayKind::Auto, settings.problems);
    settings.pixels = lookUp<PixelKind>("QUARVIX_PIXELS", get("QUARVIX_PIXELS"),
                                        {{"auto", PixelKind::Auto},
                                         {"symbols", PixelKind::Symbols},
                                         {"sixel", PixelKind::Sixel},
                                         {"kitty", PixelKind::Kitty},
                                         {"halfblocks", PixelKind::HalfBlocks}},
                                        PixelKind::Auto, settings.problems);
    if (const char* dir = get("QUARVIX_SNAPSHOT"))
        settings.snapshotDirectory = dir;
    if (const char* mono = get("QUARVIX_MONO"))
        settings.monoPath = mono;

    const char* sound = get("QUARVIX_SOUND");
    // Index 4 is read only once the four characters of the prefix are known to be there, so at
    // worst it is the terminating null. "wav:out/chime.wav" gives the path "out/chime.wav", while
    // a bare "wav:" goes on to the lookup, matches no word there and is reported.
    if (sound && std::string_view(sound).starts_with("wav:") && sound[4]) {
        settings.sound = SoundKind::Wav;
        settings.wavPath = sound + 4;
    } else {
        settings.sound = lookUp<SoundKind>("QUARVIX_SOUND", sound,
                                           {{"auto", SoundKind::Auto},
                                            {"off", SoundKind::Off},
                                            {"bell", SoundKind::Bell},
                                            {"audio", SoundKind::Audio}},
                                           SoundKind::Auto, settings.problems);
    }
    const char* ci = get("CI");
    // Only emptiness is tested, so "0" or "false" also turns this on.
    settings.continuousIntegration = ci && *ci;
    const char* ssh = get("SSH_CONNECTION");
    settings.remoteSession = ssh && *ssh;
    return settings;
}

DisplayKind chooseDisplay(const DisplaySettings& settings, const HostFacts& facts)
{
    if (settings.display != DisplayKind::Auto)
        return settings.display;
    // A reachable window wins even when standard output is a usable terminal.
    if (facts.windowReachable)
        return DisplayKind::Window;
    if (facts.outputIsTerminal && !facts.term.empty() && facts.term != "dumb")
        return DisplayKind::Terminal;
    return DisplayKind::None;
}

SoundKind chooseSound(const DisplaySettings& settings, DisplayKind display)
{
    // An explicit choice returns before the CI test, so a sound asked for by name stays on there.
    if (settings.sound != SoundKind::Auto)
        return settings.sound;
    if (settings.continuousIntegration)
        return SoundKind::Off;
    // Expects a display already resolved by chooseDisplay, which never returns Auto; Auto here
    // would end in the default and be silent.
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

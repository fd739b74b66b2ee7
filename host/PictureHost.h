// host/PictureHost.h
// The host side of the board's pictures: shows graphics modes in a window or
// in the terminal, names the picture in the title, keeps snapshots, shows the
// monochrome screen and plays the speaker; text and keys go to the host it wraps.
#pragma once

#include "host/DisplaySettings.h"
#include "host/Mono.h"
#include "host/Picture.h"
#include "host/Snapshot.h"
#include "host/Sound.h"
#include "host/Window.h"
#include "pc/Descriptions.h"
#include "pc/Machine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace host {

/// Wraps the host that shows text and reads keys (`inner`, may be null) and
/// adds everything about graphics modes, pictures and sound.
class PictureHost final : public pc::MachineHost {
public:
    /// What the host is built from; `display` and `sound` are resolved (not Auto).
    struct Setup {
        DisplaySettings settings;
        DisplayKind display = DisplayKind::None;
        SoundKind sound = SoundKind::Off;
        PictureOutput pictures;                 ///< for the terminal display
        TerminalPicture::Writer terminalWriter; ///< standard output when empty
        int terminalFd = 1;                     ///< asked for the terminal's size
        bool keysFromTerminal = false;          ///< the inner host polls a keyboard
        TerminalPicture::Switch enterAlternate; ///< escape codes when empty
        TerminalPicture::Switch leaveAlternate;
        std::function<void()> bell; ///< the terminal bell when empty
        unsigned sixelWidth = 1000; ///< the largest sixel image the terminal shows
        unsigned sixelHeight = 1000;
        /// The clock and the sleep that pace an animation's frames; the
        /// steady clock and a real sleep when empty.
        std::function<std::chrono::steady_clock::time_point()> clock;
        std::function<void(std::chrono::steady_clock::time_point)> sleepUntil;
        /// When set, fills in `display`, `sound`, `pictures` and the sixel
        /// limit the first time the board shows graphics or the speaker is
        /// used, so that a run that shows only text loads no window, audio or
        /// terminal-graphics library and asks the terminal nothing.
        std::function<void(Setup&)> resolve;
    };

    PictureHost(Setup setup, pc::MachineHost* inner);
    ~PictureHost() override;

    void keyboardPolled(pc::Machine& machine) override;
    void keyboardWait(pc::Machine& machine) override;
    void textScrolling(pc::Machine& machine, pc::TextScreen screen,
                       std::span<const uint8_t> topRow) override;
    void displayModeChanged(pc::Machine& machine) override;
    void speakerChanged(pc::Machine& machine, uint16_t hertz) override;
    void delay(pc::Machine& machine, uint16_t milliseconds) override;
    void pictureStarted(pc::Machine& machine, std::string_view dosPath, unsigned place,
                        unsigned count) override;
    void pictureDrawn(pc::Machine& machine) override;
    /// Shows each frame of an animation, 25 frames a second: each frame is
    /// due one interval after the last one was due, so the time it takes to
    /// draw and present a frame does not slow the animation down. A frame
    /// that comes a whole interval late starts the count afresh.
    void frameDrawn(pc::Machine& machine) override;

    /// The run has ended: the terminal leaves graphics if it is still in
    /// them, the window closes, the monochrome file gets its last screen and
    /// a WAV file its last tone.
    void finish(pc::Machine& machine);
    /// True when a snapshot, the monochrome file or the WAV file could not
    /// be written (each said on standard error).
    bool failed() const;

    /// The title of the picture being shown ("NAME - 3 of 12 - description").
    const std::string& title() const { return title_; }
    const SnapshotSeries* snapshots() const { return snapshots_ ? &*snapshots_ : nullptr; }
    /// Presentations of the board so far.
    unsigned presentations() const { return presentations_; }

private:
    /// Resolves the setup if it is not yet, and builds the window, the
    /// terminal picture and the sound it names.
    void prepareOutputs();
    void present(pc::Machine& machine);
    void showTitle();
    bool windowOpen() const { return window_ && window_->isOpen(); }
    bool terminalActive() const { return terminal_ && terminal_->active(); }

    Setup setup_;
    pc::MachineHost* inner_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<TerminalPicture> terminal_;
    std::optional<SnapshotSeries> snapshots_;
    std::unique_ptr<MonoDisplay> mono_;
    std::unique_ptr<Sound> sound_;
    std::string title_;
    pc::DescriptionCache descriptions_;
    std::chrono::steady_clock::time_point nextPresent_{};
    std::chrono::steady_clock::time_point nextFrame_{};
    unsigned presentations_ = 0;
    bool scriptEnded_ = false; ///< the keys scripted on standard input have run out
    bool outputsReady_ = false;
    bool snapshotFailed_ = false;
};

/// The host's setup from the settings. The display and sound are resolved
/// against the host when first needed (a window is tried only when the
/// display may be one), and the terminal's picture output from its
/// environment. Standard output is the terminal.
PictureHost::Setup pictureSetup(const DisplaySettings& settings);

/// The title that names a picture: its DOS name, its place in the run and the
/// description it has, as UTF-8 from code page 437: every byte of the name as
/// its glyph, the description with control characters dropped; a description
/// longer than LongestTitleDescription characters is cut and ends in "...".
constexpr size_t LongestTitleDescription = 120;
std::string pictureTitle(std::string_view dosName, unsigned place, unsigned count,
                         std::string_view description);

} // namespace host

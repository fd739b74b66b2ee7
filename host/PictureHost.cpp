// host/PictureHost.cpp
// Graphics modes, titles, snapshots, the monochrome screen and sound on the host.
#include "host/PictureHost.h"

#include "base/Cp437.h"
#include "base/Path.h"
#include "host/Display.h"
#include "host/OutputFile.h"
#include "host/Tty.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

/// Pictures appear while they are drawn at most every PresentInterval; the
/// next presentation also waits nine times as long as the last one took, so
/// that presenting never takes more than a tenth of the drawing time.
constexpr int PresentCostFactor = 9;
/// An animation's frames are shown at most this often (25 a second), so that
/// a person sees it move; the stream itself has no timing.
constexpr auto FrameInterval = std::chrono::milliseconds(40);
/// How often a wait in the terminal looks for a key and a new terminal size.
constexpr int ResizeCheckMs = 30;

} // namespace

std::string pictureTitle(std::string_view dosName, unsigned place, unsigned count,
                         std::string_view description)
{
    std::string title;
    // A name shows every byte as its glyph, as the text screen does; a
    // description shows no control characters, nor their glyphs.
    const auto append = [&title](std::string_view dosText, size_t longest, bool glyphs) {
        size_t characters = 0;
        for (const char c : dosText) {
            const auto byte = static_cast<uint8_t>(c);
            if (!glyphs && (byte < 0x20 || byte == 0x7F))
                continue;
            if (characters++ == longest) {
                title += "...";
                return;
            }
            appendUtf8(title, cp437ToUnicode(byte));
        }
    };
    append(dosName, std::string_view::npos, true);
    title += " - " + std::to_string(place) + " of " + std::to_string(count);
    if (description.find_first_not_of(" \t") != std::string_view::npos) {
        title += " - ";
        append(description, LongestTitleDescription, false);
    }
    return title;
}

PictureHost::Setup pictureSetup(const DisplaySettings& settings)
{
    PictureHost::Setup setup;
    setup.settings = settings;
    setup.terminalFd = STDOUT_FILENO;
    setup.keysFromTerminal = isatty(STDIN_FILENO);
    // The terminal's own restore (also on signals) leaves the alternate screen.
    setup.terminalWriter = tty::writeOut;
    setup.enterAlternate = tty::enterAlternateScreen;
    setup.leaveAlternate = tty::leaveAlternateScreen;
    setup.resolve = [](PictureHost::Setup& chosen) {
        const DisplaySettings& wanted = chosen.settings;
        HostFacts facts;
        if (wanted.display == DisplayKind::Auto || wanted.display == DisplayKind::Window)
            facts.windowReachable = Window::displayReachable();
        facts.outputIsTerminal = isatty(STDOUT_FILENO);
        if (const char* term = std::getenv("TERM"))
            facts.term = term;
        chosen.display = chooseDisplay(wanted, facts);
        if (chosen.display == DisplayKind::Window && !facts.windowReachable) {
            std::fprintf(stderr, "quarvix: no display for a window\n");
            chosen.display = DisplayKind::None;
        }
        chosen.sound = chooseSound(wanted, chosen.display);
        if (chosen.display == DisplayKind::Terminal)
            chosen.pictures = choosePictureOutput(wanted.pixels);
        // A sixel image larger than the terminal's limit is not shown at all.
        if (chosen.display == DisplayKind::Terminal && chosen.pictures.pixels == PixelKind::Sixel &&
            isatty(STDIN_FILENO))
            (void)tty::querySixelGeometry(STDIN_FILENO, chosen.sixelWidth, chosen.sixelHeight);
    };
    return setup;
}

PictureHost::PictureHost(Setup setup, pc::MachineHost* inner)
    : setup_(std::move(setup)), inner_(inner)
{
    if (!setup_.settings.snapshotDirectory.empty())
        snapshots_.emplace(setup_.settings.snapshotDirectory);
    if (!setup_.settings.monoPath.empty())
        mono_ = std::make_unique<MonoDisplay>(setup_.settings.monoPath);
    if (!setup_.resolve)
        prepareOutputs();
}

void PictureHost::prepareOutputs()
{
    if (outputsReady_)
        return;
    outputsReady_ = true;
    if (setup_.resolve)
        setup_.resolve(setup_);
    if (setup_.display == DisplayKind::Window)
        window_ = std::make_unique<Window>();
    if (setup_.display == DisplayKind::Terminal) {
        TerminalPicture::Writer writer = setup_.terminalWriter;
        if (!writer)
            writer = [](std::string_view text) {
                std::fwrite(text.data(), 1, text.size(), stdout);
                std::fflush(stdout);
            };
        terminal_ =
            std::make_unique<TerminalPicture>(setup_.pictures, std::move(writer), setup_.terminalFd,
                                              setup_.enterAlternate, setup_.leaveAlternate);
        terminal_->setSixelLimit(setup_.sixelWidth, setup_.sixelHeight);
    }
    sound_ = std::make_unique<Sound>(setup_.sound, setup_.settings.wavPath, setup_.bell);
}

PictureHost::~PictureHost() = default;

void PictureHost::present(pc::Machine& machine)
{
    const auto started = Clock::now();
    if (windowOpen())
        window_->present(machine.board());
    else if (terminalActive())
        terminal_->present(machine.board());
    else
        return;
    ++presentations_;
    const auto now = Clock::now();
    nextPresent_ =
        now + std::max<Clock::duration>(PresentInterval, (now - started) * PresentCostFactor);
}

void PictureHost::keyboardPolled(pc::Machine& machine)
{
    if (inner_)
        inner_->keyboardPolled(machine);
    if (mono_)
        mono_->update(machine.monoTextBytes());
    if (!machine.board().mode().graphics)
        return;
    if (windowOpen())
        window_->pollEvents([&](uint8_t key) { machine.typeKey(key); });
    // Without a window or a terminal picture there is nothing to present.
    if ((windowOpen() || terminalActive()) && Clock::now() >= nextPresent_)
        present(machine);
}

void PictureHost::keyboardWait(pc::Machine& machine)
{
    if (mono_)
        mono_->update(machine.monoTextBytes());
    if (machine.board().mode().graphics && windowOpen() && !setup_.keysFromTerminal && inner_ &&
        !scriptEnded_) {
        // Keys scripted on standard input answer the waits while they last;
        // after them the window's keys do.
        present(machine);
        inner_->keyboardWait(machine);
        if (machine.keysQueued())
            return;
        scriptEnded_ = true;
    }
    if (machine.board().mode().graphics && windowOpen()) {
        // Keys come from the window, or from the terminal's keyboard meanwhile.
        window_->waitForKey(
            machine.board(), [&](uint8_t key) { machine.typeKey(key); },
            [&] {
                if (inner_)
                    inner_->keyboardPolled(machine);
                return machine.keysQueued();
            });
        ++presentations_;
        if (machine.keysQueued())
            return;
    } else if (machine.board().mode().graphics) {
        present(machine);
        // The user may resize the terminal while looking: the picture is
        // fitted to it again until a key comes.
        if (terminal_ && inner_ && setup_.keysFromTerminal) {
            while (!machine.keysQueued()) {
                inner_->keyboardPolled(machine);
                if (machine.keysQueued())
                    break;
                if (terminal_->placeChanged(machine.board()))
                    present(machine);
                std::this_thread::sleep_for(std::chrono::milliseconds(ResizeCheckMs));
            }
        }
    }
    if (inner_)
        inner_->keyboardWait(machine);
}

void PictureHost::textScrolling(pc::Machine& machine, pc::TextScreen screen,
                                std::span<const uint8_t> topRow)
{
    if (inner_)
        inner_->textScrolling(machine, screen, topRow);
}

void PictureHost::displayModeChanged(pc::Machine& machine)
{
    const pc::DisplayMode& mode = machine.board().mode();
    if (mode.graphics) {
        prepareOutputs();
        if (inner_)
            inner_->displayModeChanged(machine);
        if (window_ && !window_->open(mode, title_.empty() ? "Quarvix" : title_))
            std::fprintf(stderr, "quarvix: cannot open a window\n");
        if (terminal_) {
            const bool entering = !terminal_->active();
            terminal_->enter();
            if (entering)
                showTitle();
        }
        // A picture drawn faster than that is only shown at the wait.
        nextPresent_ = Clock::now() + PresentInterval;
    } else {
        if (window_)
            window_->close();
        if (terminal_)
            terminal_->leave();
        if (inner_)
            inner_->displayModeChanged(machine);
    }
}

void PictureHost::speakerChanged(pc::Machine&, uint16_t hertz)
{
    prepareOutputs();
    sound_->speakerChanged(hertz);
}

void PictureHost::delay(pc::Machine&, uint16_t milliseconds)
{
    prepareOutputs();
    sound_->delay(milliseconds);
}

void PictureHost::pictureStarted(pc::Machine& machine, std::string_view dosPath, unsigned place,
                                 unsigned count)
{
    const size_t cut = nameStart(dosPath);
    const std::string_view name = dosPath.substr(cut);
    // The description as the command processor's DESCRIBE records it; each
    // directory's description file is read once in a run.
    const std::string directory(dosPath.substr(0, cut));
    title_ = pictureTitle(name, place, count,
                          descriptions_.descriptionOf(machine.pc().dos, directory, name));
    showTitle();
    if (inner_)
        inner_->pictureStarted(machine, dosPath, place, count);
}

void PictureHost::showTitle()
{
    if (title_.empty())
        return;
    if (window_)
        window_->setTitle(title_);
    if (terminalActive())
        terminal_->setTitle(title_);
}

void PictureHost::pictureDrawn(pc::Machine& machine)
{
    // Shown whole at once, also when no wait for a key follows.
    if (machine.board().mode().graphics) {
        present(machine);
        if (snapshots_ && !snapshots_->take(machine.board())) {
            sayCannotWrite(snapshots_->nextPath(), snapshots_->lastError());
            snapshotFailed_ = true;
        }
    }
    if (mono_)
        mono_->record(machine.monoTextBytes());
    if (inner_)
        inner_->pictureDrawn(machine);
}

void PictureHost::frameDrawn(pc::Machine& machine)
{
    if (!(windowOpen() || terminalActive()) || !machine.board().mode().graphics)
        return;
    // Keys pressed meanwhile stay queued for the wait after the animation.
    if (windowOpen())
        window_->pollEvents([&](uint8_t key) { machine.typeKey(key); });
    const Clock::time_point now = setup_.clock ? setup_.clock() : Clock::now();
    if (now >= nextFrame_ + FrameInterval)
        nextFrame_ = now; // the first frame, or one far behind: no rush to catch up
    else if (setup_.sleepUntil)
        setup_.sleepUntil(nextFrame_);
    else
        std::this_thread::sleep_until(nextFrame_);
    present(machine);
    nextFrame_ += FrameInterval;
    if (inner_)
        inner_->frameDrawn(machine);
}

void PictureHost::finish(pc::Machine& machine)
{
    if (terminal_)
        terminal_->leave();
    if (window_)
        window_->close();
    if (mono_)
        mono_->record(machine.monoTextBytes());
    if (sound_)
        sound_->finish();
}

bool PictureHost::failed() const
{
    return snapshotFailed_ || (mono_ && mono_->failed()) || (sound_ && sound_->failed());
}

} // namespace host

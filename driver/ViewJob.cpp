// driver/ViewJob.cpp
// The viewing job: every displayable picture of the table in the run's one
// graphics mode, animations frame by frame, the chime and the wait for a key.
#include "driver/Jobs.h"

#include "driver/InfoReport.h"
#include "image/Image.h"
#include "image/NativeFormat.h"
#include "video/Video.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint8_t Escape = 27;
constexpr uint16_t AnimationCheckLine = 276;

/// Where the run stands among the pictures it shows, for whoever watches the
/// machine: the pictures (animations included) started so far, of how many.
struct Place {
    unsigned started = 0;
    unsigned count = 0;

    /// Tells the machine that the next picture starts.
    void start(pc::ViewerStatus& viewer, const std::string& path)
    {
        ++started;
        // A file that became a picture since the count still gets a place.
        count = std::max(count, started);
        viewer.pictureStarted(path, started, count);
    }
};

/// True when a table entry is a picture the run will show.
bool isShown(Run& run, const std::string& path)
{
    Image image(run.images);
    (void)image.setFileName(path);
    if (!image.open(OpenMode::Reading))
        return false;
    const bool shown = image.identify() == NativeAnimationType || image.isDisplayable();
    image.close();
    return shown;
}

/// Three rising sweeps of seven 30 ms tones each.
void playChime(pc::Speaker& speaker)
{
    speaker.silence();
    for (uint16_t hertz = 1000; hertz < 1500; hertz += 75) {
        speaker.tone(hertz);
        speaker.delay(30);
    }
    for (uint16_t hertz = 1250; hertz < 1750; hertz += 75) {
        speaker.tone(hertz);
        speaker.delay(30);
    }
    for (uint16_t hertz = 1500; hertz < 2000; hertz += 75) {
        speaker.tone(hertz);
        speaker.delay(30);
    }
    speaker.silence();
}

/// Chime, wait, clear: 0 when Escape was pressed at the wait, else 1.
uint8_t afterPicture(Run& run, TextConsole& console, const Options& options)
{
    run.pc.viewer.pictureDrawn();
    if (options.sound)
        playChime(run.pc.speaker);
    bool escape = false;
    if (options.pause)
        escape = run.pc.keyboard.readKey() == Escape;
    if (options.clearScreen)
        run.video.clearAllBanks();
    if (console.isMonoPresent()) {
        console.selectScreen(pc::TextScreen::Mono);
        console.clear();
        console.selectScreen(pc::TextScreen::Colour);
    }
    return escape ? 0 : 1;
}

/// The bytes of a frame stream, read from the file in large blocks.
class FrameStream {
public:
    explicit FrameStream(pc::DosFile* file) : file_(file) {}
    /// The next byte, or EOF at the end of the file (or without one).
    int next()
    {
        if (at_ == end_) {
            at_ = 0;
            end_ = file_ ? file_->read(buffer_, sizeof buffer_) : 0;
            if (end_ == 0)
                return EOF;
        }
        return buffer_[at_++];
    }

private:
    pc::DosFile* file_;
    uint8_t buffer_[65536];
    size_t at_ = 0;
    size_t end_ = 0;
};

/// Plays the frame stream behind the animation header; returns go on (1) or
/// stop (0).
uint8_t playAnimation(Run& run, const std::string& path, TextConsole& console,
                      const Options& options)
{
    Image image(run.images);
    (void)image.setFileName(path);
    if (!image.open(OpenMode::Reading))
        return 1;
    image.identify(); // leaves the stream behind the header
    const uint16_t pictureWidth = image.width();
    const uint16_t pictureHeight = image.height();
    pc::DosFile* const stream = image.file();

    image.setNotices(&console);
    Video& video = run.video;
    video.prepare(image, options);
    if (options.monoInfo && console.isMonoPresent())
        showImageInfo(imageInfoReport(image, video, options), console);

    const int16_t originX = int16_t(uint16_t(video.width / 2) - uint16_t(pictureWidth / 2));
    const int16_t originY = int16_t(uint16_t(video.height / 2) - uint16_t(pictureHeight / 2));
    // NOTE: the column is a 16-bit number, as in the frame stream; the pen
    // counts rows without bound, so that skips never wrap round to the top.
    // Pixels are drawn wherever the pen lands on the screen, also below the
    // animation's height. A width of 0 gives the stream no rows at all: it
    // draws nothing.
    uint16_t x = 0;
    uint64_t y = 0;
    FrameStream frames(stream);
    for (int code = frames.next(); code != EOF; code = frames.next()) {
        if (code == native::EndOfFrame) {
            run.pc.viewer.frameDrawn();
            x = 0;
            y = 0;
            continue;
        }
        if (code != native::DrawPixel && code != native::SkipPixels)
            continue; // other codes are ignored
        const int low = frames.next();
        const int high = low == EOF ? EOF : frames.next();
        if (high == EOF)
            break; // an operand cut short by the end of the file
        const auto operand = uint16_t(low | high << 8);
        if (pictureWidth == 0)
            continue;
        if (code == native::DrawPixel) {
            const int64_t screenX = int64_t(originX) + x;
            const int64_t screenY = int64_t(originY) + int64_t(y);
            if (screenX >= 0 && screenX < video.width && screenY >= 0 && screenY < video.height)
                video.putPixel(uint16_t(screenX), uint16_t(screenY), operand);
            if (++x == pictureWidth) {
                x = 0;
                ++y;
            }
        } else {
            x = uint16_t(x + operand);
            if (x >= pictureWidth) {
                y += x / pictureWidth;
                x %= pictureWidth;
            }
        }
    }

    image.close();
    return afterPicture(run, console, options);
}

/// Shows one table entry; returns go on (1) or stop (0).
uint8_t viewFile(Run& run, const std::string& path, TextConsole& console, const Options& options,
                 Place& place)
{
    Image image(run.images);
    (void)image.setFileName(path);
    // NOTE: an entry that can no longer be opened (removed since the scan) is
    // skipped like a file that cannot be shown.
    if (!image.open(OpenMode::Reading))
        return 1;
    if (image.identify() == NativeAnimationType) {
        image.close();
        if (run.video.colors != Depth15)
            run.reporter.raise(FatalNeedHiColor, "MAIN", AnimationCheckLine);
        place.start(run.pc.viewer, path);
        return playAnimation(run, path, console, options);
    }
    if (!image.isDisplayable())
        return 1;

    place.start(run.pc.viewer, path);
    image.setNotices(&console);
    Video& video = run.video;
    video.prepare(image, options);
    if (options.monoInfo && console.isMonoPresent())
        showImageInfo(imageInfoReport(image, video, options), console);

    // NOTE: true colours on a HiColor screen are packed by the reader itself,
    // straight into the display line and only where the screen shows them.
    if (image.depth() == Depth24 && video.colors == Depth15) {
        for (Video::PackedLine target = video.packedLine();
             image.readLine15(target.pixels, target.first, target.end);
             target = video.packedLine()) {
            video.storePacked15(image.line24());
            video.writeLine();
        }
    } else {
        while (image.readLine()) {
            switch (image.depth()) {
            case Depth8:
                video.storeLine8(image.line8());
                break;
            case Depth24:
                video.storeLine24(image.line24());
                break;
            case Depth15:
                video.storeLine15(image.line15());
                break;
            default:
                break;
            }
            video.writeLine();
        }
    }

    image.close();
    return afterPicture(run, console, options);
}

} // namespace

void viewAll(Run& run, const FileTable& table, TextConsole& console, const Options& options)
{
    Video& video = run.video;
    if (!video.selectMode(options.mode))
        run.reporter.raise(FatalModeUnavailable, nullptr, 0);
    Place place;
    for (const FileEntry& entry : table)
        place.count += isShown(run, entry.path) ? 1 : 0;
    video.setMode();
    for (const FileEntry& entry : table) {
        if (!viewFile(run, entry.path, console, options, place))
            break;
    }
    video.leaveGraphics();
}

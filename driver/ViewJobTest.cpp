// driver/ViewJobTest.cpp
// The viewing job end to end on the emulated PC: modes, the wait for a key,
// clearing, animations, the chime, and the screen's colours against pictures
// computed from the source pixels.
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// --- byte builders ---------------------------------------------------------------

using testing_support::le16;
using testing_support::orxHeader;

// Channels are 8-bit in the source pictures and on the expected screens, but 6-bit palette levels
// in the cube helpers below; `showCube` leads from the second kind to the first. The comparison
// serves the tie check and the last test.
struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

/// An uncompressed 24-bit Targa, top line first.
std::string targa(uint16_t width, uint16_t height, const std::function<Rgb(int, int)>& pixel)
{
    // Descriptor 0x20 marks the top line as first in the file, so `pixel` can be called with y
    // counted downwards and no line has to be turned over.
    std::string bytes = testing_support::targaHeader(width, height, 24, 0x20);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            bytes += {char(c.blue), char(c.green), char(c.red)};
        }
    }
    return bytes;
}

/// An 8-bit ORX image, raw: the palette (green, red, blue, 6-bit), then indices.
std::string orx8(uint16_t width, uint16_t height, const std::array<uint8_t, 768>& palette,
                 const std::function<uint8_t(int, int)>& index)
{
    // The second argument is 0 for raw data, where `orx15Rle` passes 1. The last is the number of
    // palette entries that follow, 256 here, and -1 in the builders that write no palette.
    std::string bytes = orxHeader(2, 0, width, height, 256);
    bytes.append(palette.begin(), palette.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(char(index(x, y)));
    return bytes;
}

/// A 15-bit ORX image, run-length encoded with runs of one pixel.
std::string orx15Rle(uint16_t width, uint16_t height, const std::function<uint16_t(int, int)>& word)
{
    std::string bytes = orxHeader(2, 1, width, height, -1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A run length of one precedes each word, so a pixel takes three bytes and neighbours
            // of equal colour are still separate runs.
            bytes.push_back(1);
            bytes += le16(word(x, y));
        }
    }
    return bytes;
}

/// An animation: the 15-byte header, then the frame stream as given.
std::string animation(uint16_t width, uint16_t height, const std::string& stream)
{
    // The two bytes of the frame count complete the 15-byte header. The count stays 1 even for
    // streams with several end-of-frame codes, because playback goes by the codes in the stream.
    std::string bytes = orxHeader(100, 0, width, height, -1);
    return bytes + le16(1) + stream; // one frame
}

std::string drawOp(uint16_t pixel)
{
    // The opcode is added as a character, not as a string literal: a literal "\0" would count as
    // empty and the opcode would be lost. The operand follows low byte first, so pixel 0x1234
    // gives 00 34 12.
    return '\0' + le16(pixel);
}

std::string skipOp(uint16_t count)
{
    // The operand has 16 bits, so a skip of 300 becomes 01 2C 01, and one beyond 65535 has to be
    // built from several operations.
    return '\1' + le16(count);
}

Rgb grey(int x, int y)
{
    // Blue is 0x80 everywhere, so even the pixel at 0,0 is not black and a drawn picture always
    // leaves bytes other than 0. Red holds up to column 6 (240) and wraps from column 7 on; the
    // pictures made with it are at most 3 x 3.
    return {uint8_t(40 * x), uint8_t(30 * y), 0x80};
}

// --- a host that answers waits and keeps what the screens showed ---------------------

class RecordingHost : public pc::MachineHost {
public:
    // Answers a wait from `waitKeys`, after copying both screens. The copies must come before the
    // key is typed, because the job clears the screen as soon as it has the key.
    void keyboardWait(pc::Machine& machine) override
    {
        screensAtWait.push_back(machine.board().screenRgb());
        monoAtWait.push_back(machine.monoTextBytes().empty()
                                 ? std::vector<uint8_t>()
                                 : std::vector<uint8_t>(machine.monoTextBytes().begin(),
                                                        machine.monoTextBytes().end()));
        // With no keys left the answer is Enter, which is not Escape, so the run goes on to the
        // next picture and a test need not list keys it does not care about.
        const uint16_t key = waitKeys.empty() ? uint16_t(13) : waitKeys.front();
        if (!waitKeys.empty())
            waitKeys.erase(waitKeys.begin());
        type(machine, key);
    }
    void keyboardPolled(pc::Machine& machine) override
    {
        // The count is raised before it is compared, so the first poll is number 1 and the default
        // `keyAtPoll` of 0 means that no key is typed. Equality, not "at least", makes it a single
        // key.
        if (++polls == keyAtPoll)
            type(machine, pollKey);
    }
    static void type(pc::Machine& machine, uint16_t key)
    {
        // The cast drops the marker bit: 0x148 is typed as the extended key with scan code 0x48.
        if (key & Extended)
            machine.typeExtendedKey(uint8_t(key));
        else
            machine.typeKey(uint8_t(key));
    }
    void pictureStarted(pc::Machine&, std::string_view dosPath, unsigned place,
                        unsigned count) override
    {
        started.push_back(std::string(dosPath) + " " + std::to_string(place) + " of " +
                          std::to_string(count));
    }
    void displayModeChanged(pc::Machine& machine) override
    {
        // Changes back to text mode come through here too and are passed over.
        if (machine.board().mode().graphics) {
            ++graphicsModes;
            // The text is kept from the first graphics mode alone, as a later one would overwrite
            // what the run must bring back at its end.
            if (textAtGraphics.empty())
                textAtGraphics.assign(machine.colourTextBytes().begin(),
                                      machine.colourTextBytes().end());
            // The job sets its mode after counting the pictures and before showing the first, so a
            // hook here can change the directory between the two passes.
            if (onGraphics)
                onGraphics();
        }
    }

    /// A key given with this bit is an extended key of that scan code.
    static constexpr uint16_t Extended = 0x100;
    // Keys for the coming waits, taken from the front, one per wait.
    std::vector<uint16_t> waitKeys;
    unsigned keyAtPoll = 0;
    uint16_t pollKey = 'a';
    // Runs on from one program run to the next unless the host is replaced, so `keyAtPoll` counts
    // from the host's creation and not from the start of a picture.
    unsigned polls = 0;
    unsigned graphicsModes = 0;
    std::function<void()> onGraphics;
    std::vector<uint8_t> textAtGraphics;
    std::vector<std::vector<uint8_t>> screensAtWait;
    // Goes in step with `screensAtWait`: a wait without a mono screen adds an empty entry, so
    // equal indexes belong to the same wait.
    std::vector<std::vector<uint8_t>> monoAtWait;
    std::vector<std::string> started; ///< "PATH place of count" for each picture
};

// Runs the whole program on a new emulated machine per call, in a temporary directory, and leaves
// the machine for inspection. The host outlives the machines and gathers records over several
// runs, so tests that loop clear `screensAtWait` first. The machine is declared last and so
// destroyed first, while the host it points to still exists.
class ViewJob : public testing::Test {
protected:
    // Replaces the machine of an earlier run, with its log, memory and counters. Host and log are
    // set before the program starts, so that its first mode change is seen. The result is the
    // program's exit code, such as 204 or 205 for the fatal errors.
    int run(std::vector<std::string> arguments, pc::BoardKind board = pc::BoardKind::Et4000WithVesa)
    {
        pc::MachineConfig config = testing_support::inDirectory(directory);
        config.board = board;
        machine = std::make_unique<pc::Machine>(config);
        machine->setHost(&host);
        machine->enableLog(true);
        return testing_support::runQuarvix(*machine, std::move(arguments));
    }

    // Compares whole log lines, not parts of them. `run` must have been called before, since there
    // is no machine until then.
    bool logged(const std::string& line) const
    {
        const auto& log = machine->log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    testing_support::TempDir directory;
    RecordingHost host;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(ViewJob, ModeOptionChoosesTheBiosCall)
{
    directory.write("A.TGA", targa(3, 3, grey));
    // The call is checked along with the mode number because the number does not settle it:
    // /MODE:9 and /MODE:0 both set 13h, the first through 00h and the second through 10F0h.
    struct Case {
        std::vector<std::string> arguments;
        const char* call;
    } cases[] = {
        {{"A.TGA"}, "set mode 30h through 10F0h"},
        {{"A.TGA", "/MODE:9"}, "set mode 13h through 00h"},
        {{"A.TGA", "/MODE:0"}, "set mode 13h through 10F0h"},
        {{"A.TGA", "/MODE:8"}, "set mode 105h through 4F02h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(c.arguments), 0);
        EXPECT_TRUE(logged(c.call));
        // The text mode must be back after the run, whichever call set the graphics mode.
        EXPECT_EQ(machine->biosMode(), 0x03);
    }
}

TEST_F(ViewJob, VesaModeWithoutVesaBiosEndsWith204BeforeAnythingIsDrawn)
{
    directory.write("A.TGA", targa(3, 3, grey));
    EXPECT_EQ(run({"A.TGA", "/MODE:6"}, pc::BoardKind::Et4000), 204);
    // The job chooses the mode before it sets it, so a mode that is refused never reaches the
    // screen and the message appears on the text screen still in place.
    EXPECT_EQ(host.graphicsModes, 0u);
    EXPECT_EQ(machine->picturesDrawn(), 0u);
    // The rows are joined into one string, since the row in which the message stands does not
    // matter.
    std::string screen;
    for (uint8_t row = 0; row < machine->rows(); ++row)
        screen += machine->rowText(row);
    EXPECT_NE(screen.find("The video mode you requsted is not available!"), std::string::npos);
}

TEST_F(ViewJob, EveryPictureChimesAndWaitsAndEscapeEndsTheRun)
{
    directory.write("A.TGA", targa(3, 3, grey));
    directory.write("B.TGA", targa(3, 3, grey));
    directory.write("C.TGA", targa(3, 3, grey));
    // The first key goes on to B.TGA; the second is Escape, so C.TGA is not reached.
    host.waitKeys = {'x', 27};
    EXPECT_EQ(run({"*.TGA"}), 0);
    EXPECT_EQ(host.screensAtWait.size(), 2u) << "Escape at the second wait ends the run";
    EXPECT_EQ(machine->picturesDrawn(), 2u);
    EXPECT_EQ(machine->biosMode(), 0x03);
    EXPECT_FALSE(machine->board().mode().graphics);
    const std::vector<uint8_t> text(machine->colourTextBytes().begin(),
                                    machine->colourTextBytes().end());
    // The comparison covers all bytes of the colour text screen as they were when graphics first
    // came on, so anything the run printed before that must be back too.
    EXPECT_EQ(text, host.textAtGraphics) << "the saved text screen is back";
    size_t tones = 0;
    for (const pc::SpeakerEvent& event : machine->speakerLog())
        tones += event.kind == pc::SpeakerEvent::Kind::Tone;
    // A chime has three sweeps of seven tones, and two pictures were drawn: 42 tones. Silences and
    // delays are not counted.
    EXPECT_EQ(tones, 2u * 21);
}

TEST_F(ViewJob, ChimeSweepsUpThreeTimes)
{
    directory.write("A.TGA", targa(3, 3, grey));
    EXPECT_EQ(run({"A.TGA"}), 0);
    using Event = pc::SpeakerEvent;
    // The whole log is compared, so the silence before the first tone and the one after the last
    // are part of the rule: 1 + 21 x 2 + 1 = 44 events.
    std::vector<Event> expected{{Event::Kind::Silence, 0}};
    for (const uint16_t start : {uint16_t(1000), uint16_t(1250), uint16_t(1500)}) {
        for (int step = 0; step < 7; ++step) {
            expected.push_back({Event::Kind::Tone, uint16_t(start + 75 * step)});
            expected.push_back({Event::Kind::Delay, 30});
        }
    }
    expected.push_back({Event::Kind::Silence, 0});
    EXPECT_EQ(machine->speakerLog(), expected);
    // The log ends with a tone, its delay and the silence, so the third event from the end is the
    // highest tone: 1500 + 6 x 75 = 1950.
    EXPECT_EQ(expected[expected.size() - 3].value, 1950);
}

TEST_F(ViewJob, PauseOffShowsEveryPictureWithoutWaiting)
{
    directory.write("A.TGA", targa(3, 3, grey));
    directory.write("B.TGA", targa(3, 3, grey));
    EXPECT_EQ(run({"*.TGA", "/PAUSE:-", "/SOUND:-"}), 0);
    // Pictures count as drawn before the sound and pause options are looked at, so both are
    // reported although nothing waited.
    EXPECT_EQ(machine->picturesDrawn(), 2u);
    EXPECT_TRUE(host.screensAtWait.empty());
    // With the sound off even the silences around the chime are left out.
    EXPECT_TRUE(machine->speakerLog().empty());
}

TEST_F(ViewJob, TheScreenIsClearedAfterTheKeyUnlessClsIsOff)
{
    directory.write("A.TGA", targa(3, 3, grey));
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "by default" : "/CLS:-");
        host.screensAtWait.clear();
        std::vector<std::string> arguments{"A.TGA", "/SOUND:-"};
        if (!clear)
            arguments.push_back("/CLS:-");
        EXPECT_EQ(run(arguments), 0);
        ASSERT_EQ(host.screensAtWait.size(), 1u);
        // Any byte other than 0 counts as drawn, which suits both the colours of a screen copy and
        // raw video memory.
        const auto drawn = [](std::span<const uint8_t> bytes) {
            return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
        };
        // The copy dates from the wait, before the clearing, so the picture must be there with
        // either setting.
        EXPECT_TRUE(drawn(host.screensAtWait[0]));
        // Leaving for text mode keeps video memory as it was after the picture.
        EXPECT_EQ(drawn(machine->board().memory()), !clear);
    }
}

TEST_F(ViewJob, KeyDuringDrawingEndsThePictureAndASecondKeyIsAwaited)
{
    // White throughout, so one sample in the first column tells whether a line was drawn.
    directory.write("A.TGA", targa(4, 20, [](int, int) { return Rgb{0xFF, 0xFF, 0xFF}; }));
    host.keyAtPoll = 5; // the fifth line's read finds the key
    host.waitKeys = {27};
    EXPECT_EQ(run({"A.TGA", "/MODE:0", "/SOUND:-"}), 0);
    // A key left over from the drawing would answer the wait at once, and the host would have
    // recorded none.
    ASSERT_EQ(host.screensAtWait.size(), 1u) << "the key that ended the picture is not the wait's";
    const std::vector<uint8_t>& screen = host.screensAtWait[0];
    // 4 x 20 in 320 x 200 starts at column 158, line 90.
    for (int line = 0; line < 20; ++line) {
        SCOPED_TRACE(testing::Message() << "picture line " << line);
        const size_t at = (size_t(90 + line) * 320 + 158) * 3;
        EXPECT_EQ(screen[at], line < 4 ? 0xFF : 0x00);
    }
}

TEST_F(ViewJob, AnExtendedKeyAnswersOneWaitAndEndsOnePictureOnly)
{
    // On the PC an extended key reaches a program as two values, 0 and then the scan code. Each
    // half of this test checks that both are taken together.
    constexpr uint16_t Up = RecordingHost::Extended | 0x48;
    directory.write("A.TGA", targa(4, 20, [](int, int) { return Rgb{0xFF, 0xFF, 0xFF}; }));
    directory.write("B.TGA", targa(4, 20, [](int, int) { return Rgb{0xFF, 0xFF, 0xFF}; }));
    // 4 x 20 in 320 x 200 starts at column 158, line 90; its last line is 109.
    const auto lastLineDrawn = [](const std::vector<uint8_t>& screen) {
        return screen[(size_t(109) * 320 + 158) * 3] == 0xFF;
    };

    // Up at the first wait: its scan code is not left to end the second picture.
    host.waitKeys = {Up, 27};
    // Clearing between the pictures matters here: both cover the same place, and without it the
    // last line of A.TGA could pass for that of B.TGA.
    EXPECT_EQ(run({"*.TGA", "/MODE:0", "/SOUND:-", "/CLS"}), 0);
    ASSERT_EQ(host.screensAtWait.size(), 2u);
    EXPECT_TRUE(lastLineDrawn(host.screensAtWait[1])) << "the second picture is drawn whole";

    // Up while drawing ends the picture, and the wait after it still waits.
    host = RecordingHost();
    host.keyAtPoll = 5;
    host.pollKey = Up;
    host.waitKeys = {27};
    EXPECT_EQ(run({"A.TGA", "/MODE:0", "/SOUND:-"}), 0);
    ASSERT_EQ(host.screensAtWait.size(), 1u) << "the scan code does not answer the wait";
    EXPECT_FALSE(lastLineDrawn(host.screensAtWait[0]));
}

TEST_F(ViewJob, EntriesThatCannotBeShownAreSkippedSilently)
{
    // The length is given because the text holds zero bytes, at which a plain literal would end
    // after seven characters.
    directory.write("A.GIF", std::string("GIF89a\x10\0\x10\0\xF7", 11));
    const std::string gone = directory.write("B.TGA", targa(3, 3, grey));
    directory.write("C.TXT", "plain text");
    // B.TGA disappears after the scan, when the graphics mode goes on.
    host.onGraphics = [gone] { std::filesystem::remove(gone); };
    EXPECT_EQ(run({"*.*"}), 0);
    // The graphics mode is set once for the run, even when no entry can then be shown.
    EXPECT_EQ(host.graphicsModes, 1u);
    EXPECT_EQ(machine->picturesDrawn(), 0u);
    EXPECT_TRUE(host.screensAtWait.empty());
    EXPECT_EQ(machine->biosMode(), 0x03);
}

TEST_F(ViewJob, TheHostIsToldEachPicturesPlaceAmongThePicturesShown)
{
    directory.write("A.TGA", targa(3, 3, grey));
    directory.write("B.GIF", std::string("GIF89a\x10\0\x10\0\xF7", 11));
    directory.write("C.ORX", animation(2, 1, drawOp(0x1111)));
    directory.write("D.TXT", "plain text");
    directory.write("E.TGA", targa(2, 2, grey));
    // Mode 0 has 32768 colours, which the animation needs; in a 256-colour mode the run would end
    // at C.ORX.
    EXPECT_EQ(run({"*.*", "/MODE:0", "/SOUND:-", "/PAUSE:-"}), 0);
    // Five files match, but the GIF and the text file take no place, so the count is 3 from the
    // first picture on and the places have no gaps.
    EXPECT_EQ(host.started,
              (std::vector<std::string>{"A.TGA 1 of 3", "C.ORX 2 of 3", "E.TGA 3 of 3"}));
}

TEST_F(ViewJob, AnimationInA256ColourModeEndsWith205AfterThePicturesBeforeIt)
{
    directory.write("A.TGA", targa(3, 3, grey));
    directory.write("B.ORX", animation(4, 4, drawOp(0x7FFF)));
    // The colour depth is checked when the animation's turn comes, not while the pictures are
    // counted, so A.TGA is still shown in full before the run ends.
    EXPECT_EQ(run({"*.*", "/MODE:9"}), 205);
    EXPECT_EQ(machine->picturesDrawn(), 1u);
    EXPECT_EQ(machine->biosMode(), 0x03);
}

TEST_F(ViewJob, EveryEndOfFrameIsReportedToTheHost)
{
    directory.write(
        "A.ORX",
        animation(10, 2, drawOp(0x1111) + "\x02" + drawOp(0x2222) + "\x02" + drawOp(0x3333)));
    // What is left on the screen once the animation has played.
    EXPECT_EQ(run({"A.ORX", "/MODE:0", "/SOUND:-", "/PAUSE:-", "/CLS:-"}), 0);
    // The third draw has no end-of-frame code after it and does not make a third frame. The
    // animation as a whole is one picture, however many frames it has.
    EXPECT_EQ(machine->framesDrawn(), 2u);
    EXPECT_EQ(machine->picturesDrawn(), 1u);
}

TEST_F(ViewJob, AnimationOpcodesMoveThePen)
{
    // In 320 x 200 a 100 x 3 animation starts at column 110, line 99.
    struct Pixel {
        int x, y;
        uint16_t value;
    };
    struct Case {
        const char* name;
        uint16_t width;
        std::string stream;
        std::vector<Pixel> expected; // picture positions
    } cases[] = {
        {"skip past the row end",
         100,
         skipOp(90) + skipOp(25) + drawOp(0x1111) + "\x07" + drawOp(0x2222) + "\x02" +
             drawOp(0x3333),
         {{15, 1, 0x1111}, {16, 1, 0x2222}, {0, 0, 0x3333}}},
        {"rows wrap at the width",
         100,
         skipOp(99) + drawOp(0x1111) + drawOp(0x2222),
         {{99, 0, 0x1111}, {0, 1, 0x2222}}},
        {"drawn below the animation's height", 100, skipOp(300) + drawOp(0x1111), {{0, 3, 0x1111}}},
        {"down to the screen's last line", 100, skipOp(10000) + drawOp(0x1111), {{0, 100, 0x1111}}},
        {"clipped at the screen's bottom", 100, skipOp(10000) + skipOp(100) + drawOp(0x1111), {}},
        {"the column is a 16-bit number",
         100,
         skipOp(90) + skipOp(65500) + drawOp(0x1111),
         {{54, 0, 0x1111}}},
        {"width 0 draws nothing", 0, drawOp(0x1111) + skipOp(5) + drawOp(0x2222), {}},
        {"an operand cut short",
         100,
         drawOp(0x1111) + std::string("\x00\x22", 2),
         {{0, 0, 0x1111}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        directory.write("A.ORX", animation(c.width, 3, c.stream));
        // What is left on the screen once the animation has played.
        EXPECT_EQ(run({"A.ORX", "/MODE:0", "/SOUND:-", "/PAUSE:-", "/CLS:-"}), 0);
        EXPECT_EQ(machine->picturesDrawn(), 1u);
        // All other pixels are expected to be 0, so a pixel drawn in the wrong place fails as
        // surely as one that was not drawn.
        std::vector<uint16_t> expected(320 * 200, 0);
        // Half the screen less half the width: 160 - 50 = 110, or 160 - 0 for the case without a
        // width.
        const int originX = c.width == 0 ? 160 : 110;
        for (const Pixel& p : c.expected)
            expected[size_t(99 + p.y) * 320 + size_t(originX + p.x)] = p.value;
        const auto memory = machine->board().memory();
        for (size_t i = 0; i < expected.size(); ++i) {
            // A pixel is one word, low byte first, and lines follow each other without a gap.
            // Picture position 15,1 is screen 125,100, word 32125, bytes 64250 and 64251.
            const uint16_t shown = uint16_t(memory[2 * i] | memory[2 * i + 1] << 8);
            if (shown != expected[i]) {
                ADD_FAILURE() << "screen " << i % 320 << "," << i / 320 << ": " << std::hex << shown
                              << " instead of " << expected[i];
                // One report per case is enough; a shifted picture would otherwise give one for
                // each wrong pixel.
                break;
            }
        }
    }
}

TEST_F(ViewJob, EverySampleThatCanBeShownIsDrawn)
{
    const std::filesystem::path samples = std::filesystem::path(QUARVIX_SOURCE_DIR) / "samples";
    if (!std::filesystem::is_directory(samples))
        GTEST_SKIP() << "no samples";
    // `run` is not used here, because it would start the program in the temporary directory
    // instead of the samples.
    pc::MachineConfig config;
    config.currentDirectory = samples.string();
    machine = std::make_unique<pc::Machine>(config);
    machine->setHost(&host);
    EXPECT_EQ(testing_support::runQuarvix(*machine, {"*.*", "/SOUND:-"}), 0);
    // Three Targa files, a Vivid and a PVRay file, six ORX images and an animation.
    EXPECT_EQ(machine->picturesDrawn(), 12u);
    // One screen per picture must be there before the loop reads them; Enter answers all the
    // waits.
    ASSERT_EQ(host.screensAtWait.size(), 12u);
    for (size_t i = 0; i < host.screensAtWait.size(); ++i) {
        const auto& screen = host.screensAtWait[i];
        EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](uint8_t b) { return b != 0; }))
            << "picture " << i + 1 << " shows nothing";
    }
}

// --- the screen against pictures computed from the source ------------------------------

uint8_t widen5(unsigned v)
{
    // Repeating the top bits below the value spreads 0 to 31 over the full range: 31 becomes 248 |
    // 7 = 255, and 16 becomes 128 | 4 = 132. A bare shift would stop at 248.
    return uint8_t(v << 3 | v >> 2);
}
uint8_t widen6(unsigned v)
{
    // The same for six bits: 63 becomes 252 | 3 = 255, and the cube level 50 becomes 200 | 3 =
    // 203.
    return uint8_t(v << 2 | v >> 4);
}

/// Internal palette 0 as red, green, blue (6-bit): the 6 x 6 x 6 cube of
/// levels 0 to 50, red slowest, then the greys 0 to 39.
std::vector<Rgb> colourCube()
{
    // The order is the palette index itself: red level r, green g and blue b stand at 36r + 6g +
    // b, and grey v at 216 + v, which makes 256. Some colours occur twice, such as grey 10 at 43
    // and at 226.
    std::vector<Rgb> entries;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({uint8_t(10 * r), uint8_t(10 * g), uint8_t(10 * b)});
    for (int v = 0; v < 40; ++v)
        entries.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
    return entries;
}

/// The cube colour nearest a 6-bit colour by the sum of channel distances.
/// Fails the test when two different colours are equally near, so that the
/// search order of the program cannot matter.
Rgb nearestInCube(Rgb key)
{
    const std::vector<Rgb> cube = colourCube();
    // Larger than any possible distance, which is at most 3 x 63, so the first entry is always
    // taken.
    int best = 1 << 30;
    Rgb chosen{};
    bool tie = false;
    for (const Rgb& entry : cube) {
        const int distance = std::abs(entry.red - key.red) + std::abs(entry.green - key.green) +
                             std::abs(entry.blue - key.blue);
        if (distance < best) {
            // A nearer colour cancels a tie found among farther ones; what counts is a tie at the
            // final distance.
            best = distance, chosen = entry, tie = false;
        } else if (distance == best && !(entry == chosen)) {
            // An equal distance from the same colour is no tie, since the cube and the greys share
            // some colours and either index shows alike.
            tie = true;
        }
    }
    if (tie)
        ADD_FAILURE() << "the fixture has a tie at " << int(key.red) << "," << int(key.green) << ","
                      << int(key.blue);
    return chosen;
}

Rgb showCube(Rgb entry)
{
    return {widen6(entry.red), widen6(entry.green), widen6(entry.blue)};
}

/// A whole screen, black but for the picture placed at its centre.
std::vector<uint8_t> expectedScreen(int screenWidth, int screenHeight, int width, int height,
                                    const std::function<Rgb(int, int)>& shown)
{
    // Three bytes per pixel, all 0, so everything outside the picture must be black. The picture
    // has to fit the screen, as positions are not clipped here.
    std::vector<uint8_t> rgb(size_t(screenWidth) * screenHeight * 3, 0);
    // Each half is rounded down by itself, as the job does it. A width of 7 on 320 gives 160 - 3 =
    // 157, whereas half of the difference would give 156.
    const int left = screenWidth / 2 - width / 2, top = screenHeight / 2 - height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = shown(x, y);
            const size_t at = (size_t(top + y) * screenWidth + size_t(left + x)) * 3;
            rgb[at] = c.red, rgb[at + 1] = c.green, rgb[at + 2] = c.blue;
        }
    }
    return rgb;
}

// Source pictures, 7 x 5 so that both halves drop a remainder when centred.
// The true colours lie within 3 of a cube level on every 6-bit channel and the
// low bits differ per channel, so that each has one nearest cube colour.
constexpr int PictureWidth = 7, PictureHeight = 5;
Rgb sourceColour(int x, int y)
{
    // Multiplying by 4 makes a 6-bit value and leaves room for the low bits 1, 2 and 3. At 2,3 the
    // colour is 129, 214, 203, in six bits 32, 53, 50, and the nearest cube colour is 30, 50, 50
    // at distance 5. The largest value is 4 x 53 + 3 = 215, so nothing wraps.
    return {uint8_t(4 * (10 * ((x + 1) % 6) + x % 3) + 1),
            uint8_t(4 * (10 * ((y + 2) % 6) + y % 4) + 2),
            uint8_t(4 * (10 * ((x + y) % 6) + (x + 2 * y) % 4) + 3)};
}
uint16_t sourceWord(int x, int y)
{
    // Red lies in bits 10 to 14, green in 5 to 9, blue in 0 to 4. Within 7 x 5 they stay in 1 to
    // 19, 2 to 22 and 6 to 30, so none spills into its neighbour. At 2,1 they are 7, 7 and 22, the
    // word 0x1CF6.
    return uint16_t((3 * x + 1) << 10 | (5 * y + 2) << 5 | (30 - 4 * x));
}

std::array<uint8_t, 768> ownPalette()
{
    // The three channels follow different sequences, so that a mix-up of their order shows: entry
    // 10 has green 6, red 10 and blue 53.
    std::array<uint8_t, 768> palette{};
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(i * 7 % 64);      // green
        palette[3 * i + 1] = uint8_t(i % 64);      // red
        palette[3 * i + 2] = uint8_t(63 - i % 64); // blue
    }
    return palette;
}
uint8_t sourceIndex(int x, int y)
{
    // The indexes reach both parts of the internal palette: 5,4 gives 232, which is grey 16. The
    // largest sum, 269 at 6,4, wraps to 13.
    return uint8_t(37 * x + 11 * y + 3);
}

TEST_F(ViewJob, ScreenShowsThePicturesByTheReductionRules)
{
    directory.write("TRUE.TGA", targa(PictureWidth, PictureHeight, sourceColour));
    directory.write("HIGH.ORX", orx15Rle(PictureWidth, PictureHeight, sourceWord));
    const std::array<uint8_t, 768> palette = ownPalette();
    directory.write("INDEX.ORX", orx8(PictureWidth, PictureHeight, palette, sourceIndex));
    std::array<uint8_t, 768> filePalette{};
    for (size_t i = 0; i < filePalette.size(); ++i)
        filePalette[i] = uint8_t((i * 5 + i / 3) % 64);
    filePalette[1] = filePalette[2] = 0; // register 0, the background, stays black
    directory.write("COLOURS.PAL", std::string(filePalette.begin(), filePalette.end()));
    const std::vector<Rgb> cube = colourCube();

    // `shown` gives the expected screen colour for a picture position, worked out from the source
    // pixel without the program's own code.
    struct Case {
        const char* file;
        const char* mode;
        int width, height;
        std::function<Rgb(int, int)> shown;
        const char* palette = "/PALN:0";
    } cases[] = {
        {"TRUE.TGA", "/MODE:4", 800, 600,
         [](int x, int y) {
             const Rgb c = sourceColour(x, y);
             // The screen keeps the top five bits of a channel; the low three are cut off, not
             // rounded.
             return Rgb{widen5(c.red >> 3), widen5(c.green >> 3), widen5(c.blue >> 3)};
         }},
        {"TRUE.TGA", "/MODE:9", 320, 200,
         [](int x, int y) {
             const Rgb c = sourceColour(x, y);
             return showCube(
                 nearestInCube({uint8_t(c.red >> 2), uint8_t(c.green >> 2), uint8_t(c.blue >> 2)}));
         }},
        {"HIGH.ORX", "/MODE:0", 320, 200,
         [](int x, int y) {
             const uint16_t w = sourceWord(x, y);
             return Rgb{widen5(w >> 10 & 31), widen5(w >> 5 & 31), widen5(w & 31)};
         }},
        {"HIGH.ORX", "/MODE:E", 1024, 768,
         [](int x, int y) {
             // Five bits become six by doubling, so 31 is looked up as 62 and not as 63.
             const uint16_t w = sourceWord(x, y);
             return showCube(nearestInCube(
                 {uint8_t((w >> 10 & 31) * 2), uint8_t((w >> 5 & 31) * 2), uint8_t((w & 31) * 2)}));
         }},
        {"INDEX.ORX", "/MODE:2", 640, 480,
         [&palette](int x, int y) {
             // Green comes first in the file, hence red at 1 and green at 0. On this HiColor
             // screen the picture keeps its own colours even with /PALN:0, while the same option
             // replaces them in the 256-colour case below. Halving brings 6-bit levels to the
             // screen's five bits.
             const uint8_t* entry = &palette[3 * sourceIndex(x, y)];
             return Rgb{widen5(entry[1] / 2), widen5(entry[0] / 2), widen5(entry[2] / 2)};
         }},
        {"INDEX.ORX", "/MODE:6", 640, 480,
         [&cube](int x, int y) { return showCube(cube[sourceIndex(x, y)]); }},
        {"INDEX.ORX", "/MODE:C", 640, 480,
         [&filePalette](int x, int y) {
             // A palette file has the same order, green, red, blue. Its levels go to the screen
             // unreduced, in six bits.
             const uint8_t* entry = &filePalette[3 * sourceIndex(x, y)];
             return Rgb{widen6(entry[1]), widen6(entry[0]), widen6(entry[2])};
         },
         "/PALF:colours.pal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.mode);
        host.screensAtWait.clear();
        EXPECT_EQ(run({c.file, c.mode, c.palette, "/SOUND:-"}), 0);
        ASSERT_EQ(host.screensAtWait.size(), 1u);
        const std::vector<uint8_t> expected =
            expectedScreen(c.width, c.height, PictureWidth, PictureHeight, c.shown);
        // The sizes must agree before the loop, which reads both buffers by the same index; a run
        // in another resolution stops here.
        ASSERT_EQ(host.screensAtWait[0].size(), expected.size());
        for (size_t i = 0; i < expected.size(); i += 3) {
            const size_t pixel = i / 3;
            if (!std::equal(expected.begin() + i, expected.begin() + i + 3,
                            host.screensAtWait[0].begin() + i)) {
                ADD_FAILURE() << "screen " << pixel % c.width << "," << pixel / c.width;
                break;
            }
        }
    }
}

} // namespace

namespace {

/// True colours that differ in every channel from pixel to pixel and line to line.
Rgb largeColour(int x, int y)
{
    // The sums wrap at 256, so the colours stay varied across a wide picture: red at 40,0 is 280,
    // stored as 24.
    return {uint8_t(7 * x + y), uint8_t(3 * x + 5 * y), uint8_t(x ^ (2 * y))};
}

/// A Targa of `largeColour` with the given depth and origin bits.
std::string largeTarga(uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor)
{
    std::string bytes = testing_support::targaHeader(width, height, bits, descriptor);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = (descriptor & 0x20) ? fileRow : height - 1 - fileRow;
        for (int fileColumn = 0; fileColumn < width; ++fileColumn) {
            // Bit 0x10 does the same for columns: each row is stored from right to left. The four
            // origins thus describe one and the same picture.
            const int x = (descriptor & 0x10) ? width - 1 - fileColumn : fileColumn;
            const Rgb c = largeColour(x, y);
            bytes += {char(c.blue), char(c.green), char(c.red)};
            // The fourth byte must leave no trace: the 32-bit picture is expected to look exactly
            // like the 24-bit one.
            if (bits == 32)
                bytes += '\x7F';
        }
    }
    return bytes;
}

/// A Vivid picture of `largeColour`, a run of one pixel per record.
std::string largeVivid(uint16_t width, uint16_t height)
{
    std::string bytes = testing_support::vividHeader(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = largeColour(x, y);
            bytes += {'\x01', char(c.blue), char(c.green), char(c.red)};
        }
    }
    return bytes;
}

TEST_F(ViewJob, TrueColourPicturesShowWhatLandsOnAHiColorScreen)
{
    // Every reader of true colours, in 320 x 200 at 32768 colours: pictures
    // larger than the screen show their middle (columns and lines cut on both
    // sides), a smaller one lies at the centre of a black screen.
    // A file cut inside line 100, at column 150, shows black from there on.
    constexpr int CutLine = 100, CutColumn = 150;
    // The cut file keeps the 18-byte header, 100 whole lines and 150 pixels: 18 + 3 x (333 x 100 +
    // 150) = 100368 bytes.
    const struct {
        const char* name;
        std::string bytes;
        int width, height;
        bool cut = false;
    } cases[] = {
        {"TOP.TGA", largeTarga(333, 211, 24, 0x20), 333, 211},
        {"CUT.TGA", largeTarga(333, 211, 24, 0x20).substr(0, 18 + 3 * (333 * CutLine + CutColumn)),
         333, 211, true},
        {"BOTTOM.TGA", largeTarga(333, 211, 24, 0x00), 333, 211},
        {"MIRROR.TGA", largeTarga(333, 211, 24, 0x30), 333, 211},
        {"ALPHA.TGA", largeTarga(333, 211, 32, 0x20), 333, 211},
        {"NARROW.TGA", largeTarga(301, 150, 24, 0x20), 301, 150},
        {"RUNS.VIV", largeVivid(333, 211), 333, 211},
    };
    constexpr int ScreenWidth = 320, ScreenHeight = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        directory.write(c.name, c.bytes);
        host.screensAtWait.clear();
        EXPECT_EQ(run({c.name, "/MODE:0", "/SOUND:-"}), 0);
        ASSERT_EQ(host.screensAtWait.size(), 1u);
        const std::vector<uint8_t>& screen = host.screensAtWait[0];
        ASSERT_EQ(screen.size(), size_t(ScreenWidth) * ScreenHeight * 3);
        // Both are negative for the large pictures: 160 - 166 = -6 and 100 - 105 = -5, so screen
        // 0,0 shows picture 6,5. The narrow one starts at 10,25.
        const int left = ScreenWidth / 2 - c.width / 2, top = ScreenHeight / 2 - c.height / 2;
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const int px = x - left, py = y - top;
                Rgb expected{0, 0, 0};
                const bool lost = c.cut && (py > CutLine || (py == CutLine && px >= CutColumn));
                if (px >= 0 && px < c.width && py >= 0 && py < c.height && !lost) {
                    const Rgb s = largeColour(px, py);
                    expected = {widen5(s.red >> 3), widen5(s.green >> 3), widen5(s.blue >> 3)};
                }
                const uint8_t* shown = &screen[(size_t(y) * ScreenWidth + size_t(x)) * 3];
                if (!(Rgb{shown[0], shown[1], shown[2]} == expected)) {
                    ADD_FAILURE() << "screen " << x << "," << y;
                    // Ends the outer loop as well, so a wrong picture is reported once, at its
                    // first wrong pixel.
                    y = ScreenHeight;
                    break;
                }
            }
        }
    }
}

} // namespace

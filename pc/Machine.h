// pc/Machine.h
// The emulated PC in memory: text screens, BIOS data, the video BIOS and the
// Super VGA board, DOS directory search and files, keyboard, speaker, the
// command processor and process exit.
#pragma once

#include "pc/HostFileSystem.h"
#include "pc/Pc.h"
#include "pc/SvgaBoard.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class Machine;

/// What a machine is built from.
struct MachineConfig {
    uint8_t columns = 80;     ///< colour text screen, 0040:004A
    uint8_t rows = 25;        ///< colour text screen, 0040:0084 holds rows - 1
    uint8_t cursorColumn = 0; ///< hardware cursor at power-on
    uint8_t cursorRow = 0;
    bool monoAdapter = false; ///< a monochrome adapter as the alternate display
    BoardKind board = BoardKind::Et4000WithVesa;
    std::string currentDirectory = "."; ///< where relative DOS paths start
    std::string driveRoot = "/";        ///< what "C:\" names
    /// Host executable run as the command processor with "/C" and the command
    /// line; empty means the machine's built-in processor.
    std::string comspec;
    /// A file system of the caller's to stand as the machine's drive in place
    /// of the host's (a MemoryFileSystem for tests and fuzz targets); it must
    /// outlive the machine.
    DosDirectory* files = nullptr;
};

/// The host side of a machine: shows it and feeds it keys. Every call is made
/// on the program's own thread, from inside the call of the program that
/// gave the host control.
class MachineHost {
public:
    virtual ~MachineHost() = default;
    /// The program asked whether a key is waiting: the host may queue keys
    /// it has (without blocking) and present the machine at a bounded rate.
    virtual void keyboardPolled(Machine&) {}
    /// The program waits for a key and none is queued: the host presents the
    /// machine fully and then queues at least one key, or none when no key
    /// will ever come (a script of keys has run out, the keyboard is gone).
    /// A wait the host leaves without a key is answered with Enter (0Dh), so
    /// that a run without a keyboard goes on to its end and never hangs.
    virtual void keyboardWait(Machine& machine) = 0;
    /// A screen is about to scroll by one row; `topRow` is the row leaving it.
    virtual void textScrolling(Machine&, TextScreen, std::span<const uint8_t> /*topRow*/) {}
    /// The board changed its mode.
    virtual void displayModeChanged(Machine&) {}
    /// The speaker started a tone (hertz) or fell silent (0).
    virtual void speakerChanged(Machine&, uint16_t) {}
    /// The program waits some milliseconds (the speaker's delay). The default
    /// host does not sleep; a host that plays sound does.
    virtual void delay(Machine&, uint16_t) {}
    /// The viewing job is about to show a table entry (a DOS path), `place` of `count`.
    virtual void pictureStarted(Machine&, std::string_view /*dosPath*/, unsigned /*place*/,
                                unsigned /*count*/)
    {
    }
    /// A picture or an animation has been drawn.
    virtual void pictureDrawn(Machine&) {}
    /// An animation has drawn one whole frame.
    virtual void frameDrawn(Machine&) {}
};

/// One entry of the speaker's log.
struct SpeakerEvent {
    enum class Kind : uint8_t { Tone, Silence, Delay } kind;
    uint16_t value; ///< hertz for Tone, milliseconds for Delay
    bool operator==(const SpeakerEvent&) const = default;
};

/// How the emulated process ended: thrown by Process::exit and caught by
/// Machine::runProgram, so that the program's objects are destroyed on the
/// way out.
struct ProcessExit {
    uint8_t status;
};

class Machine final : private TextMemory,
                      private BiosData,
                      private VideoBios,
                      private BankPort,
                      private VideoWindow,
                      private Keyboard,
                      private Speaker,
                      private CommandProcessor,
                      private Process,
                      private ViewerStatus {
public:
    explicit Machine(const MachineConfig& config = {});
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    /// The services the program calls.
    Pc& pc() { return pc_; }

    /// Runs a program on this machine and returns its exit status (0 when it
    /// returns without calling exit).
    int runProgram(const std::function<void(Pc&)>& program);

    void setHost(MachineHost* host) { host_ = host; }
    MachineHost* host() const { return host_; }
    const MachineConfig& config() const { return config_; }

    // Keyboard queue.
    void typeKeys(std::string_view keys);
    void typeKey(uint8_t character);
    void typeExtendedKey(uint8_t scanCode);
    bool keysQueued() const { return !keys_.empty(); }

    // Inspection.
    uint8_t columns() const { return config_.columns; }
    uint8_t rows() const { return config_.rows; }
    std::span<const uint8_t> colourTextBytes() const { return colourText_; }
    std::span<const uint8_t> monoTextBytes() const { return monoText_; }
    /// Character and attribute of a colour (or mono) cell.
    uint8_t charAt(uint8_t column, uint8_t row, TextScreen screen = TextScreen::Colour) const;
    uint8_t attrAt(uint8_t column, uint8_t row, TextScreen screen = TextScreen::Colour) const;
    /// One row of a screen as text (code page 437 bytes, NUL shown as blank).
    std::string rowText(uint8_t row, TextScreen screen = TextScreen::Colour) const;
    uint8_t cursorColumn() const { return cursorColumn_; }
    uint8_t cursorRow() const { return cursorRow_; }
    /// The mode number function 0Fh reports: the low byte of the board's mode.
    uint8_t biosMode() const { return uint8_t(board_.mode().biosMode); }
    const SvgaBoard& board() const { return board_; }
    SvgaBoard& board() { return board_; }
    const std::vector<SpeakerEvent>& speakerLog() const { return speakerLog_; }
    /// Records BIOS, port and bank events as text lines while enabled.
    void enableLog(bool on) { logging_ = on; }
    const std::vector<std::string>& log() const { return log_; }
    unsigned portWrites() const { return portWrites_; }
    unsigned windowCalls() const { return windowCalls_; }
    /// The host's file system behind the drive (unused when the
    /// configuration names a file system of its own).
    const HostFileSystem& fileSystem() const { return files_; }
    /// How many pictures the viewing job has reported drawn.
    unsigned picturesDrawn() const { return picturesDrawn_; }
    unsigned framesDrawn() const { return framesDrawn_; }

    /// Replaces the command processor (tests record command lines with it).
    void setCommandProcessor(CommandProcessor* processor) { shellOverride_ = processor; }

private:
    // TextMemory
    std::span<uint8_t> colourText() override { return colourText_; }
    std::span<uint8_t> monoText() override { return monoText_; }
    void copyWithin(TextScreen screen, size_t to, size_t from, size_t bytes) override;
    // BiosData
    uint8_t readByte(uint16_t offset) const override;
    // VideoBios
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
    void readCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) override;
    void readDisplayCombination(uint8_t& active, uint8_t& alternate) override;
    uint8_t getMode() override { return biosMode(); }
    void setMode(uint8_t mode) override;
    void setDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    void setHiColorMode(uint8_t mode) override;
    uint16_t vesaControllerInfo(VesaInfoBlock& block) override;
    uint16_t vesaSetMode(uint16_t mode) override;
    uint16_t vesaSetWindow(uint8_t window, uint16_t position) override;
    // BankPort
    void writeSegmentSelect(uint8_t value) override;
    // VideoWindow
    std::span<uint8_t> graphicsWindow() override { return board_.window(); }
    // Keyboard
    bool keyWaiting() override;
    uint8_t readCharNoEcho() override;
    // Speaker
    void tone(uint16_t hertz) override;
    void silence() override;
    void delay(uint16_t milliseconds) override;
    // CommandProcessor
    int run(std::string_view commandLine) override;
    bool finish() override;
    // Process
    void end(uint8_t status) override;
    // ViewerStatus
    void pictureStarted(std::string_view dosPath, unsigned place, unsigned count) override;
    void pictureDrawn() override;
    void frameDrawn() override;

    /// Logs the line that `text` makes, only while logging is on (a line
    /// costs memory and time, and a bank switch comes with every line drawn).
    template <typename Text> void note(const Text& text)
    {
        if (logging_)
            log_.push_back(text());
    }
    uint8_t screenColumns(TextScreen screen) const;
    /// Byte `which` (0 character, 1 attribute) of a cell; 0 outside the screen.
    uint8_t cellByte(uint8_t column, uint8_t row, TextScreen screen, size_t which) const;
    void textModeSet();
    void modeChanged();

    MachineConfig config_;
    Pc pc_;
    MachineHost* host_ = nullptr;
    std::vector<uint8_t> colourText_;
    std::vector<uint8_t> monoText_;
    uint8_t cursorColumn_;
    uint8_t cursorRow_;
    SvgaBoard board_;
    std::deque<uint8_t> keys_;
    HostFileSystem files_;
    std::unique_ptr<CommandProcessor> builtinShell_;
    CommandProcessor* shellOverride_ = nullptr;
    std::vector<SpeakerEvent> speakerLog_;
    bool logging_ = false;
    std::vector<std::string> log_;
    unsigned portWrites_ = 0;
    unsigned windowCalls_ = 0;
    unsigned picturesDrawn_ = 0;
    unsigned framesDrawn_ = 0;
};

} // namespace pc

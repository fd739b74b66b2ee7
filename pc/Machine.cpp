// pc/Machine.cpp
// The emulated PC in memory.
#include "pc/Machine.h"

#include "base/Format.h"
#include "pc/CommandShell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr uint8_t Enter = 13;

// Upper-case digits padded with zeros to the width, then "h": 0x13 with two digits gives "13h".
std::string hex(unsigned value, int digits)
{
    return format("%0*Xh", digits, value);
}

} // namespace

// Members are built in the order of their declaration, so pc_ is made before board_ and files_ and
// can do no more than refer to them at that point. The built-in shell comes last, when the drive
// it is handed through pc_.dos exists. Both text screens start as zero bytes, two per cell: 80 by
// 25 takes 4000.
Machine::Machine(const MachineConfig& config)
    : config_(config), pc_{*this,
                           *this,
                           *this,
                           *this,
                           *this,
                           *this,
                           config.files ? *config.files : static_cast<DosDirectory&>(files_),
                           *this,
                           *this,
                           *this,
                           *this},
      colourText_(size_t(config.columns) * config.rows * 2, 0),
      monoText_(size_t(MonoColumns) * MonoRows * 2, 0), cursorColumn_(config.cursorColumn),
      cursorRow_(config.cursorRow), board_(config.board),
      files_(config.currentDirectory, config.driveRoot),
      builtinShell_(std::make_unique<CommandShell>(pc_.dos, config.comspec))
{
}

Machine::~Machine() = default;

int Machine::runProgram(const std::function<void(Pc&)>& program)
{
    // end() throws to get here, which unwinds the program's frames and destroys its objects. Any
    // other exception passes through to the caller.
    try {
        program(pc_);
    } catch (const ProcessExit& end) {
        return end.status;
    }
    return 0;
}

// --- keyboard ---------------------------------------------------------------

void Machine::typeKeys(std::string_view keys)
{
    for (char c : keys)
        keys_.push_back(uint8_t(c));
}

void Machine::typeKey(uint8_t character)
{
    keys_.push_back(character);
}

// Follows the DOS convention for keys without a character: a zero byte first, then the scan code,
// so the program needs two reads. Cursor up, scan code 48h, is queued as 00h, 48h.
void Machine::typeExtendedKey(uint8_t scanCode)
{
    keys_.push_back(0);
    keys_.push_back(scanCode);
}

bool Machine::keyWaiting()
{
    // The host is called before the queue is looked at, so a key it adds now already counts in
    // this answer.
    if (host_)
        host_->keyboardPolled(*this);
    return !keys_.empty();
}

uint8_t Machine::readCharNoEcho()
{
    // The host is asked once, and only when the queue is empty. The queue must be tested again
    // afterwards, because the host may return without adding a key and front() on an empty queue
    // is undefined.
    if (keys_.empty() && host_)
        host_->keyboardWait(*this);
    if (keys_.empty())
        return Enter; // no key will come: see MachineHost::keyboardWait
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

// --- text memory and BIOS data ------------------------------------------------

void Machine::copyWithin(TextScreen screen, size_t to, size_t from, size_t bytes)
{
    std::vector<uint8_t>& memory = screen == TextScreen::Colour ? colourText_ : monoText_;
    const size_t rowBytes = size_t(screenColumns(screen)) * 2;
    // Must come before the clamping below, where an offset beyond the memory would make the
    // unsigned subtraction wrap to a huge count.
    if (from >= memory.size() || to >= memory.size())
        return;
    // Cuts the copy so that neither end leaves the screen. On 80 by 25, copying from offset 160
    // moves at most 3840 of the 4000 bytes.
    bytes = std::min({bytes, memory.size() - from, memory.size() - to});
    // A copy from the second row to the very start is how a scroll by one row looks from here. The
    // host is told before the move, while the top row is still in memory.
    if (host_ && to == 0 && from == rowBytes)
        host_->textScrolling(*this, screen, std::span<const uint8_t>(memory).first(rowBytes));
    // Source and destination overlap when scrolling, which memcpy does not allow.
    std::memmove(memory.data() + to, memory.data() + from, bytes);
}

// Offsets count from segment 0040h. The column count is a word there, and its high byte at 4Bh is
// 0 because the configured width fits one byte. 84h holds the last row's number, 24 for 25 rows.
uint8_t Machine::readByte(uint16_t offset) const
{
    switch (offset) {
    case 0x4A:
        return config_.columns;
    case 0x4B:
        return 0;
    case 0x84:
        return uint8_t(config_.rows - 1);
    default:
        return 0;
    }
}

uint8_t Machine::screenColumns(TextScreen screen) const
{
    return screen == TextScreen::Colour ? config_.columns : MonoColumns;
}

uint8_t Machine::cellByte(uint8_t column, uint8_t row, TextScreen screen, size_t which) const
{
    const std::vector<uint8_t>& memory = screen == TextScreen::Colour ? colourText_ : monoText_;
    // Cells lie row by row, character before attribute: with 80 columns, the attribute of column 2
    // in row 1 is at (80 + 2) * 2 + 1 = 165.
    const size_t at = (size_t(row) * screenColumns(screen) + column) * 2 + which;
    return at < memory.size() ? memory[at] : 0;
}

uint8_t Machine::charAt(uint8_t column, uint8_t row, TextScreen screen) const
{
    return cellByte(column, row, screen, 0);
}

uint8_t Machine::attrAt(uint8_t column, uint8_t row, TextScreen screen) const
{
    return cellByte(column, row, screen, 1);
}

std::string Machine::rowText(uint8_t row, TextScreen screen) const
{
    const uint8_t width = screenColumns(screen);
    std::string text;
    for (uint8_t column = 0; column < width; ++column) {
        const uint8_t c = charAt(column, row, screen);
        text.push_back(c == 0 ? ' ' : char(c));
    }
    return text;
}

// --- video BIOS -----------------------------------------------------------------

void Machine::setCursorPosition(uint8_t page, uint8_t row, uint8_t column)
{
    // Only page 0 has a cursor: setting another page's changes nothing, and reading it gives row
    // 0, column 0.
    if (page != 0)
        return;
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Machine::readCursorPosition(uint8_t page, uint8_t& row, uint8_t& column)
{
    row = page == 0 ? cursorRow_ : 0;
    column = page == 0 ? cursorColumn_ : 0;
}

void Machine::readDisplayCombination(uint8_t& active, uint8_t& alternate)
{
    active = 0x08; // VGA with a colour display
    alternate = config_.monoAdapter ? 0x01 : 0x00;
}

void Machine::textModeSet()
{
    // Setting a text mode blanks the screen and homes the cursor.
    for (size_t i = 0; i < colourText_.size(); i += 2) {
        colourText_[i] = ' ';
        colourText_[i + 1] = 0x07;
    }
    cursorRow_ = cursorColumn_ = 0;
}

void Machine::modeChanged()
{
    if (host_)
        host_->displayModeChanged(*this);
}

void Machine::setMode(uint8_t mode)
{
    // Logged before the board is asked, so a refused mode shows in the log too, though it changes
    // neither screen nor cursor.
    note([&] { return "set mode " + hex(mode, 2) + " through 00h"; });
    if (!board_.setStandardMode(mode))
        return;
    if (!board_.mode().graphics)
        textModeSet();
    // Told last, so that the host finds a text screen already blanked. A graphics mode leaves the
    // text memory as it was.
    modeChanged();
}

void Machine::setHiColorMode(uint8_t mode)
{
    note([&] { return "set mode " + hex(mode, 2) + " through 10F0h"; });
    if (board_.setHiColorMode(mode))
        modeChanged();
}

void Machine::setDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    board_.setDac(index, red, green, blue);
}

uint16_t Machine::vesaControllerInfo(VesaInfoBlock& block)
{
    note([] { return std::string("VESA controller information"); });
    if (!board_.hasVesaBios())
        return 0x4F00; // AX unchanged: no VESA BIOS
    // Cleared first, so that the fields not filled in below read as zero and not as the caller's
    // old data.
    block.fill(0);
    std::memcpy(block.data(), "VESA", 4);
    // The version is a little-endian word, 0102h, so the minor number goes first.
    block[4] = 0x02; // version 1.2
    block[5] = 0x01;
    return 0x004F;
}

uint16_t Machine::vesaSetMode(uint16_t mode)
{
    note([&] { return "set mode " + hex(mode, 3) + " through 4F02h"; });
    if (!board_.hasVesaBios())
        return 0x4F02;
    // VESA answers in AX: AL = 4Fh says the function exists, and AH is 0 for success or 1 for
    // failure. Without a VESA BIOS, AX comes back as the caller set it.
    if (!board_.setVesaMode(mode))
        return 0x014F;
    modeChanged();
    return 0x004F;
}

uint16_t Machine::vesaSetWindow(uint8_t window, uint16_t position)
{
    // Counted and logged before the BIOS check, so calls that go unanswered are included.
    ++windowCalls_;
    note([&] {
        return "window " + std::to_string(window) + " at " + std::to_string(position) +
               " through 4F05h";
    });
    if (!board_.hasVesaBios())
        return 0x4F05;
    if (window == 0)
        board_.setWindowPosition(position);
    return 0x004F;
}

void Machine::writeSegmentSelect(uint8_t value)
{
    ++portWrites_;
    note([&] { return "port 3CDh = " + hex(value, 2); });
    board_.writeSegmentSelect(value);
}

// --- speaker, command processor, exit ------------------------------------------------

void Machine::tone(uint16_t hertz)
{
    // The log is kept with or without a host, so a silent run can still be compared event by
    // event.
    speakerLog_.push_back({SpeakerEvent::Kind::Tone, hertz});
    if (host_)
        host_->speakerChanged(*this, hertz);
}

void Machine::silence()
{
    speakerLog_.push_back({SpeakerEvent::Kind::Silence, 0});
    if (host_)
        host_->speakerChanged(*this, 0);
}

void Machine::delay(uint16_t milliseconds)
{
    speakerLog_.push_back({SpeakerEvent::Kind::Delay, milliseconds});
    if (host_)
        host_->delay(*this, milliseconds);
}

int Machine::run(std::string_view commandLine)
{
    note([&] { return "command: " + std::string(commandLine); });
    // A processor set from outside takes precedence over the built-in one, here and in finish(),
    // so that both calls go to the same one as long as it is not replaced between them.
    return shellOverride_ ? shellOverride_->run(commandLine) : builtinShell_->run(commandLine);
}

bool Machine::finish()
{
    return shellOverride_ ? shellOverride_->finish() : builtinShell_->finish();
}

void Machine::end(uint8_t status)
{
    // Does not return: control leaves through runProgram(), so this must only be reached from a
    // program running inside it.
    throw ProcessExit{status};
}

// --- viewer status -----------------------------------------------------------

void Machine::pictureStarted(std::string_view dosPath, unsigned place, unsigned count)
{
    if (host_)
        host_->pictureStarted(*this, dosPath, place, count);
}

void Machine::pictureDrawn()
{
    // Counted before the host is told, so that a host reading the counter in its callback finds
    // this picture included; frames are counted the same way.
    ++picturesDrawn_;
    if (host_)
        host_->pictureDrawn(*this);
}

void Machine::frameDrawn()
{
    ++framesDrawn_;
    if (host_)
        host_->frameDrawn(*this);
}

} // namespace pc

// tests/fuzz/ConsoleFuzz.cpp
// Drives the text console with arbitrary geometry, cursor moves, margins and
// bytes: no sequence may write outside the screens or hang.
#include "pc/Machine.h"
#include "tests/fuzz/FuzzTarget.h"
#include "text/TextConsole.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first four bytes set up a machine, and the rest run as a small script against one console
// inside it. Bytes 0xF0 to 0xF9 pick an operation and consume up to two operands; other bytes go
// to putCharAttr. The exit status is ignored, so only a crash or hang counts as a finding.
int fuzz_targets::console(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    pc::MachineConfig config;
    config.columns = data[0];
    config.rows = data[1];
    config.cursorColumn = data[2];
    config.cursorRow = data[3];
    // Bit 0 does double duty: 81 columns bring a monochrome adapter, 80 do not.
    config.monoAdapter = (data[0] & 1) != 0;
    pc::Machine machine(config);
    machine.runProgram([&](pc::Pc& pc) {
        ErrorReporter reporter(pc.process);
        TextConsole console(pc, reporter);
        console.init(pc::TextScreen::Colour);
        reporter.attachConsole(&console);
        // Saved before the loop so that 0xF6 has a screen to restore even as the first operation.
        console.saveCursor();
        console.saveScreen();
        for (size_t i = 4; i < size; ++i) {
            const uint8_t byte = data[i];
            // Operands past the end read as 0: a final F0 05 still calls moveTo(5, 0).
            const uint8_t next = i + 1 < size ? data[i + 1] : 0;
            const uint8_t after = i + 2 < size ? data[i + 2] : 0;
            switch (byte) {
            case 0xF0:
                console.moveTo(next, after), i += 2;
                break;
            case 0xF1:
                console.setCenterWidth(next), ++i;
                break;
            case 0xF2:
                console.selectScreen(next & 1 ? pc::TextScreen::Mono : pc::TextScreen::Colour), ++i;
                break;
            case 0xF3:
                console.setPaging(next & 1), ++i;
                break;
            case 0xF4:
                console.clear();
                break;
            case 0xF5:
                console.clearLine();
                break;
            case 0xF6:
                console.restoreScreen();
                break;
            case 0xF7:
                console.syncCursor();
                break;
            case 0xF8:
                console.setCursor(next, after), i += 2;
                break;
            case 0xF9: // the next byte as a glyph, whatever it is
                // The view points into the input itself, so a missing operand cannot default to 0
                // here.
                if (i + 1 < size)
                    console.writeGlyphs(
                        std::string_view(reinterpret_cast<const char*>(data + i + 1), 1));
                ++i;
                break;
            default:
                // Only one byte is consumed: 41 42 F4 gives putCharAttr(0x42, 0x41),
                // putCharAttr(0xF4, 0x42), then clear().
                console.putCharAttr(next, byte);
                break;
            }
        }
    });
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::console)

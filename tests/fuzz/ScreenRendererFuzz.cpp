// tests/fuzz/ScreenRendererFuzz.cpp
// Draws arbitrary screen contents on terminals of arbitrary size, with
// scrolls and cursor moves between: nothing may read or write outside the
// renderer's or the screen's memory.
#include "host/ScreenRenderer.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int fuzz_targets::screenRenderer(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    // Big seeds (picture files) would only repeat the same operations for long.
    size = std::min<size_t>(size, 5 + 3 * 256);
    const uint8_t columns = data[0];
    const uint8_t rows = data[1];
    const unsigned terminalColumns = data[2] * 2u;
    const unsigned terminalRows = data[3] * 2u;
    host::ScreenRenderer renderer(columns, rows, terminalColumns, terminalRows,
                                  data[4] & 1 ? host::TextColours::TrueColour
                                              : host::TextColours::Ansi16);
    renderer.emulatedRow(data[4]);
    std::vector<uint8_t> cells(size_t(columns) * rows * 2, 0);
    std::string out;
    // The rest, three bytes at a time: an operation with its two values.
    for (size_t at = 5; at + 2 < size; at += 3) {
        const uint8_t operation = data[at], first = data[at + 1], second = data[at + 2];
        switch (operation & 7) {
        case 0:
            renderer.present(cells, first, second, out);
            break;
        case 1:
            renderer.scrollUp(cells, out);
            break;
        case 2:
            renderer.invalidate();
            break;
        case 3:
            renderer.finish(cells, first, second, out);
            break;
        default:
            if (!cells.empty()) {
                const size_t cell = (size_t(first) << 8 | second) % (cells.size() / 2);
                cells[cell * 2] = operation;
                cells[cell * 2 + 1] = uint8_t(first ^ second);
            }
            break;
        }
        if (out.size() > (1u << 20))
            out.clear();
    }
    // A screen shorter than the renderer expects is drawn as far as it goes.
    cells.resize(cells.size() / 3);
    renderer.present(cells, 0, 0, out);
    return 0;
}

QUARVIX_FUZZ_TARGET(fuzz_targets::screenRenderer)

// host/Snapshot.h
// Snapshots of the board's screen as PNG files: screen-001.png, screen-002.png, ...
#pragma once

#include "pc/SvgaBoard.h"

#include <cstdint>
#include <span>
#include <string>

namespace host {

/// Writes 8-bit RGB triples, row after row, as a PNG file. False when the
/// file cannot be written or the sizes do not match.
[[nodiscard]] bool writePng(const std::string& path, unsigned width, unsigned height,
                            std::span<const uint8_t> rgb);

/// Numbered snapshots of a board's graphics screen into one directory.
class SnapshotSeries {
public:
    /// Snapshots go into `directory`, which is created when missing.
    explicit SnapshotSeries(std::string directory) : directory_(std::move(directory)) {}

    /// Writes the next file with the board's visible screen at the mode's
    /// size. False (and no number used) in a text mode or when writing fails.
    bool take(const pc::SvgaBoard& board);

    /// The path the next snapshot gets.
    std::string nextPath() const;
    unsigned taken() const { return taken_; }

private:
    std::string directory_;
    unsigned taken_ = 0;
};

} // namespace host

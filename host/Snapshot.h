// host/Snapshot.h
// Snapshots of the board's screen as PNG files: screen-001.png, screen-002.png, ...
#pragma once

#include "host/OutputFile.h"
#include "pc/SvgaBoard.h"

#include <cstdint>
#include <span>
#include <string>

namespace host {

/// 8-bit RGB triples, row after row, as the bytes of a PNG file in `png`.
/// False when the sizes do not match.
[[nodiscard]] bool encodePng(unsigned width, unsigned height, std::span<const uint8_t> rgb,
                             std::string& png);

/// Writes 8-bit RGB triples as a PNG file put in place whole (replaceFile).
/// False when the file cannot be written or the sizes do not match.
[[nodiscard]] bool writePng(const std::string& path, unsigned width, unsigned height,
                            std::span<const uint8_t> rgb);

/// Numbered snapshots of a board's graphics screen into one directory.
class SnapshotSeries {
public:
    /// Snapshots go into `directory`, which is made at the first snapshot
    /// when missing (its parent is not) and then held for the run.
    explicit SnapshotSeries(std::string directory) : directory_(std::move(directory)) {}

    /// Writes the next file with the board's visible screen at the mode's
    /// size, put in place whole (replaceFileIn). False (and no number used)
    /// in a text mode or when writing fails, with lastError() saying why.
    bool take(const pc::SvgaBoard& board);

    /// The path the next snapshot gets.
    std::string nextPath() const;
    unsigned taken() const { return taken_; }
    /// Why the last snapshot that failed to be written failed.
    const std::string& lastError() const { return lastError_; }

private:
    std::string directory_;
    Folder folder_;
    unsigned taken_ = 0;
    std::string lastError_;
};

} // namespace host

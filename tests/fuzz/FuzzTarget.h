// tests/fuzz/FuzzTarget.h
// What the fuzz targets share: their entry points (each a program of its own
// under libFuzzer, and all replayed by the test of the malformed inputs), a
// host that shows the machine through the host's writers without touching a
// terminal or a disk, and a run of the program on a drive in memory.
#pragma once

#include "driver/Program.h"
#include "host/Mono.h"
#include "host/Snapshot.h"
#include "host/Transcript.h"
#include "image/Format.h"
#include "pc/Machine.h"
#include "pc/MemoryFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The entry points, one per target, named after its file.
namespace fuzz_targets {
int console(const uint8_t* data, size_t size);
int identify(const uint8_t* data, size_t size);
int keyDecoder(const uint8_t* data, size_t size);
int program(const uint8_t* data, size_t size);
int readers(const uint8_t* data, size_t size);
int screenRenderer(const uint8_t* data, size_t size);
int sniff(const uint8_t* data, size_t size);
int view(const uint8_t* data, size_t size);
int volumes(const uint8_t* data, size_t size);
} // namespace fuzz_targets

namespace fuzz_support {
/// The first answer in which the drive over the host's file system and the
/// drive in memory differ, driven by the operations `data` spells; empty
/// when they answer alike throughout.
std::string volumeDifferences(const uint8_t* data, size_t size);
} // namespace fuzz_support

/// Makes `entry` the program's libFuzzer entry point in a fuzz build.
#ifdef QUARVIX_FUZZ_MAIN
#define QUARVIX_FUZZ_TARGET(entry)                                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                        \
    {                                                                                              \
        return entry(data, size);                                                                  \
    }
#else
#define QUARVIX_FUZZ_TARGET(entry)
#endif

namespace fuzz_support {

/// True for a cut Targa file stored bottom line first that holds a whole
/// line and whose header claims more than 4 million pixels. NOTE: such a file
/// is shown and converted in the whole size its header claims, black above
/// the lines it holds; a huge one from a few bytes only costs time, so the
/// targets that show or convert a picture skip it. Other cut files end with
/// their bytes and are cheap.
inline bool hugeCutTarga(const uint8_t* data, size_t size)
{
    const Sniffed facts = sniffAll({data, size});
    const uint64_t lineBytes = uint64_t(facts.width) * ((facts.pixelBits + 7u) / 8u);
    return facts.type == TargaType && !(facts.descriptor & 0x20) && size >= 18 + lineBytes &&
           uint64_t(facts.width) * facts.height > (uint64_t(1) << 22);
}

/// Turns the machine's screens into a transcript, monochrome text and (once
/// a run) a snapshot whenever the program waits or has drawn a picture, as
/// the real hosts do; the monochrome screen goes to /dev/null and the
/// snapshot is encoded in memory.
class WriterHost final : public pc::MachineHost {
public:
    WriterHost() : mono_("/dev/null") {}

    void keyboardWait(pc::Machine& machine) override { show(machine); }
    void pictureDrawn(pc::Machine& machine) override
    {
        show(machine);
        if (snapshots_ == 0 && machine.board().mode().graphics) {
            ++snapshots_;
            const pc::DisplayMode& mode = machine.board().mode();
            std::string png;
            (void)host::encodePng(mode.width, mode.height, machine.board().screenRgb(), png);
        }
    }

private:
    void show(pc::Machine& machine)
    {
        const std::string text =
            host::transcriptScreen(machine.colourTextBytes(), machine.columns(), machine.rows());
        const std::string fatal =
            host::fatalLine(machine.colourTextBytes(), machine.columns(), machine.rows());
        const std::span<const uint8_t> mono = machine.monoTextBytes();
        for (size_t row = 0; row + 160 <= mono.size(); row += 160)
            (void)host::monoRowText(mono.subspan(row, 160));
        mono_.update(mono);
        (void)text;
        (void)fatal;
    }

    host::MonoDisplay mono_;
    unsigned snapshots_ = 0;
};

/// Runs the program with `arguments` (without the program's name) on a
/// headless machine over `files`, with a monochrome adapter beside the
/// colour one when `mono`; returns the exit status.
inline int runProgram(pc::MemoryFileSystem& files, const std::vector<std::string>& arguments,
                      bool mono = true, pc::MachineHost* host = nullptr)
{
    std::vector<std::string> line{"QUARVIX.EXE"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    pc::MachineConfig config;
    config.files = &files;
    config.monoAdapter = mono;
    pc::Machine machine(config);
    machine.setHost(host);
    return machine.runProgram([&](pc::Pc& pc) { quarvixMain(pc, line); });
}

/// Takes fuzzer bytes apart from the front.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    /// The next byte, 0 when none is left.
    uint8_t byte()
    {
        if (at_ >= size_)
            return 0;
        return data_[at_++];
    }
    /// Up to `count` next bytes.
    std::string take(size_t count)
    {
        const size_t length = std::min(count, size_ - at_);
        std::string part(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return part;
    }
    /// The bytes up to the next `separator` (which is consumed), or all that is left.
    std::string until(char separator)
    {
        const std::string_view rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        const size_t end = rest.find(separator);
        const size_t length = end == std::string_view::npos ? rest.size() : end;
        at_ += end == std::string_view::npos ? length : length + 1;
        return std::string(rest.substr(0, length));
    }
    std::string rest() { return take(size_ - at_); }
    bool empty() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace fuzz_support

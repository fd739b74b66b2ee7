// host/OutputFile.h
// The files the host writes beside the program's own (snapshots, the
// monochrome screen, the sound): each made whole under a temporary name in
// its folder and put in place in one step.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// A folder held by descriptor (O_PATH), for the *at calls; closed with the object.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    /// Opens folder `path` (a link to a folder is followed: the user named
    /// it). With `createLast`, the folder itself is made (mode 0777 less the
    /// umask) when it is missing; a missing parent is never made. False, with
    /// errno set, when it cannot be opened.
    [[nodiscard]] bool open(const std::string& path, bool createLast = false);
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

/// Puts `bytes` in `folder` under `name` as a whole file in one step. The
/// temporary beside it ("NAME.part", or a further name when that is taken,
/// as mkstemp finds one) is created exclusively, never through a link and
/// never a FIFO or a device, recorded so that an ending signal removes it,
/// filled through its descriptor and renamed over `name`. `name` itself is
/// replaced only when it is missing or a regular file, whose permissions the
/// new file keeps: a link, a FIFO, a device or a folder there is left alone. False, with `error`
/// saying why, when anything fails; no temporary is left then.
[[nodiscard]] bool replaceFileIn(const Folder& folder, const std::string& name,
                                 std::string_view bytes, std::string& error);

/// replaceFileIn() for the host path `path`, in its folder, which must exist.
[[nodiscard]] bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

/// Says on standard error that the host file `path` could not be written,
/// and why (`error`, as replaceFile gave it); the path's control bytes are
/// shown as escapes.
void sayCannotWrite(const std::string& path, const std::string& error);

} // namespace host

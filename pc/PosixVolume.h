// pc/PosixVolume.h
// The host's file system as a volume: directories held by descriptor, every
// operation one of the *at calls on a name inside one of them.
#pragma once

#include "pc/Volume.h"

namespace pc {

/// A volume over the host's file system. A directory is a descriptor opened
/// with O_PATH, so that a folder the program may search but not read can
/// still be held; symbolic links are followed only where a call asks for it
/// (O_NOFOLLOW otherwise), new files are made with O_EXCL, and a file's mode
/// and owner are set through its own descriptor. Paths longer than the host
/// takes at once are opened in steps.
class PosixVolume final : public Volume {
public:
    PosixVolume();
    ~PosixVolume() override = default;
    PosixVolume(const PosixVolume&) = delete;
    PosixVolume& operator=(const PosixVolume&) = delete;

    /// How long a lock is waited for before `waiting` is told (milliseconds).
    void setLockPatience(unsigned milliseconds) { lockPatience_ = milliseconds; }

    Directory openPath(const std::string& path) override;
    Directory openDirectory(Directory at, const std::string& name, bool followLink) override;
    void close(Directory directory) override;
    bool list(Directory directory, Listing& names) override;
    bool status(Directory directory, const std::string& name, bool followLink,
                EntryStatus& status) override;
    bool writable(Directory directory, const std::string& name) override;
    bool readLink(Directory directory, const std::string& name, std::string& target) override;
    VolumeFileHandle open(Directory directory, const std::string& name, Access access,
                          bool followLink) override;
    VolumeFileHandle create(Directory directory, const std::string& name, uint32_t mode,
                            int* removalPlace = nullptr) override;
    bool rename(Directory fromDirectory, const std::string& from, Directory toDirectory,
                const std::string& to) override;
    bool remove(Directory directory, const std::string& name) override;
    bool setMode(Directory directory, const std::string& name, uint32_t mode) override;
    DosLockHandle lock(Directory directory, const std::function<void()>& waiting) override;
    void dropFromRemoval(int place) override;
    uint32_t user() const override { return user_; }
    uint32_t creationMask() const override { return mask_; }
    uint32_t randomWord() override;

private:
    uint32_t user_;
    uint32_t mask_;
    unsigned lockPatience_ = 1000;
};

} // namespace pc

// tests/support/CountingDrive.h
// A drive that hands every call to another, counts the opens of each name,
// and can stand a device that never ends at one name.
#pragma once

#include "base/Ascii.h"
#include "pc/Pc.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace testing_support {

/// What an endless device such as /dev/zero gives: a byte of 'x' for every
/// byte asked, without end. It has no size and stands where it is.
class EndlessFile final : public pc::DosFile {
public:
    explicit EndlessFile(size_t& bytesRead) : bytesRead_(bytesRead) {}
    size_t read(void* into, size_t count) override
    {
        // Stops at 1 MiB all the same, so that a reader without a bound
        // ends, and the test can say how much it took.
        count = std::min(count, (size_t(1) << 20) - std::min(bytesRead_, size_t(1) << 20));
        std::memset(into, 'x', count);
        bytesRead_ += count;
        return count;
    }
    bool write(const void*, size_t) override { return true; }
    bool seek(int64_t) override { return true; }
    int64_t tell() const override { return 0; }
    int64_t size() override { return 0; }
    bool atEnd() const override { return false; }
    bool failed() const override { return false; }
    bool flush() override { return true; }
    bool close() override { return true; }

private:
    size_t& bytesRead_;
};

/// Forwards to `inner`. Counts openFile calls by the name's last component
/// (upper case) and the replacements begun, and, once `device` is set, stands an endless character
/// device at every path whose last component is that name (any case).
class CountingDrive final : public pc::DosDirectory {
public:
    explicit CountingDrive(pc::DosDirectory& inner) : inner_(inner) {}

    std::string device;         ///< the name of the endless device, or empty
    size_t deviceBytesRead = 0; ///< bytes read from it so far
    unsigned replacements = 0;  ///< createReplacement calls so far
    unsigned opens(std::string_view name) const
    {
        const auto found = opens_.find(asciiUpper(name));
        return found == opens_.end() ? 0 : found->second;
    }

    bool findFirst(std::string_view spec, uint8_t attributes, pc::DosSearch& search) override
    {
        return inner_.findFirst(spec, attributes, search);
    }
    pc::DosFileHandle openFile(std::string_view path, pc::OpenMode mode) override
    {
        ++opens_[asciiUpper(lastName(path))];
        if (isDevice(path))
            return std::make_unique<EndlessFile>(deviceBytesRead);
        return inner_.openFile(path, mode);
    }
    pc::DosFileHandle createNew(std::string_view path, uint32_t mode) override
    {
        return isDevice(path) ? nullptr : inner_.createNew(path, mode);
    }
    pc::DosFileHandle createTemporary(std::string_view directory, std::string& path) override
    {
        return inner_.createTemporary(directory, path);
    }
    bool rename(std::string_view from, std::string_view to) override
    {
        return !isDevice(from) && !isDevice(to) && inner_.rename(from, to);
    }
    bool remove(std::string_view path) override { return !isDevice(path) && inner_.remove(path); }
    bool fileStatus(std::string_view path, pc::FileStatus& status) override
    {
        if (!isDevice(path))
            return inner_.fileStatus(path, status);
        status = pc::FileStatus{};
        status.mode = 0666;
        return true;
    }
    bool setAttributes(std::string_view path, uint8_t attributes) override
    {
        return !isDevice(path) && inner_.setAttributes(path, attributes);
    }
    bool setMode(std::string_view path, uint32_t mode) override
    {
        return !isDevice(path) && inner_.setMode(path, mode);
    }
    bool sameFile(std::string_view first, std::string_view second) override
    {
        return inner_.sameFile(first, second);
    }
    pc::DosFileHandle createReplacement(std::string_view path, std::string& temporary) override
    {
        ++replacements;
        return inner_.createReplacement(path, temporary);
    }
    bool replace(std::string_view temporary, std::string_view path) override
    {
        return !isDevice(path) && inner_.replace(temporary, path);
    }
    pc::DosLockHandle lockExclusive(std::string_view path) override
    {
        return inner_.lockExclusive(path);
    }

private:
    static std::string_view lastName(std::string_view path)
    {
        const size_t cut = path.find_last_of("\\/:");
        return cut == std::string_view::npos ? path : path.substr(cut + 1);
    }
    bool isDevice(std::string_view path) const
    {
        return !device.empty() && asciiUpper(lastName(path)) == asciiUpper(device);
    }

    pc::DosDirectory& inner_;
    std::map<std::string, unsigned> opens_;
};

} // namespace testing_support

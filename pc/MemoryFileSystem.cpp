// pc/MemoryFileSystem.cpp
// The emulated DOS's drive in memory.
#include "pc/MemoryFileSystem.h"

namespace pc {

MemoryFileSystem::MemoryFileSystem() : MemoryFileSystem(std::make_unique<MemoryVolume>()) {}

// The pointer is moved into the base first, so memory_ binds through this->volume(); the bare name
// would mean the parameter, which is empty by then.
MemoryFileSystem::MemoryFileSystem(std::unique_ptr<MemoryVolume> volume)
    : DosDrive(std::move(volume), "/", "/"), memory_(static_cast<MemoryVolume&>(this->volume()))
{
}

bool MemoryFileSystem::setCurrentDirectory(std::string_view path)
{
    if (!memory_.isDirectory(path))
        return false;
    DosDrive::setCurrentDirectory("/" + std::string(path));
    return true;
}

} // namespace pc

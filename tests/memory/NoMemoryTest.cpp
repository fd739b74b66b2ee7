// tests/memory/NoMemoryTest.cpp
// Runs on a heap that can be made to refuse every request: memory that runs
// out anywhere in a run, a standard container's included, ends the run with
// fatal error 203 and its message on the screen, however little is left.
#include "pc/Machine.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

/// While set, every request to the heap is refused.
bool refusing = false;

void* take(std::size_t size)
{
    if (refusing)
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

// The replaceable allocation functions, all forms but the aligned ones.
void* operator new(std::size_t size)
{
    return take(size);
}
void* operator new[](std::size_t size)
{
    return take(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

using testing_support::screenText;

/// Answers every wait with Enter; at the given poll the heap starts refusing,
/// and with `throwThere` the poll meets a failed request of its own, as a
/// container of the host or the program would.
class ExhaustingHost : public pc::MachineHost {
public:
    void keyboardWait(pc::Machine& machine) override { machine.typeKey(13); }
    void keyboardPolled(pc::Machine&) override
    {
        if (++polls != exhaustAt)
            return;
        refusing = true;
        if (throwThere)
            throw std::bad_alloc();
    }
    unsigned polls = 0;
    unsigned exhaustAt = 0;
    bool throwThere = false;
};

TEST(NoMemory, ExhaustedMemoryAnywhereEndsWithFatalError203AndItsMessage)
{
    testing_support::TempDir dir;
    const std::string picture =
        testing_support::targaHeader(4, 8, 24, 0x20) + std::string(4 * 8 * 3, '\x40');
    dir.write("A.TGA", picture);
    dir.write("B.TGA", picture);
    struct Case {
        const char* name;
        bool throwThere;
        const char* module; ///< the module the message names; null: any
    };
    const Case cases[] = {
        {"a request of a container fails while drawing", true, "MAIN, Line 0"},
        {"the program's next request fails", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::Machine machine(testing_support::inDirectory(dir));
        ExhaustingHost host;
        host.exhaustAt = 3;
        host.throwThere = c.throwThere;
        machine.setHost(&host);
        int status = -1;
        try {
            status = testing_support::runQuarvix(machine, {"*.TGA", "/SOUND:-"});
        } catch (const std::bad_alloc&) {
            status = -2; // escaped the program
        }
        refusing = false;
        EXPECT_EQ(status, 203);
        EXPECT_FALSE(machine.board().mode().graphics) << "graphics are left";
        const std::string screen = screenText(machine);
        EXPECT_NE(screen.find("Fatal Error: Memory Allocation Error in Module "), std::string::npos)
            << screen;
        EXPECT_NE(screen.find("work space for its variables. Try freeing more"), std::string::npos);
        if (c.module) {
            EXPECT_NE(screen.find(c.module), std::string::npos) << screen;
        }
    }
}

} // namespace

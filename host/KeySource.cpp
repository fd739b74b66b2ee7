// host/KeySource.cpp
// The terminal's keyboard and scripted keys.
#include "host/KeySource.h"

#include "host/Tty.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace host {

bool TerminalKeys::readAvailable(int timeoutMs)
{
    struct pollfd ready = {fd_, POLLIN, 0};
    const int result = ::poll(&ready, 1, timeoutMs);
    if (result < 0)
        return errno == EINTR; // interrupted: look again, flush nothing
    if (result == 0)
        return false;
    char bytes[256];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    if (count > 0) {
        decoder_.feed(std::string_view(bytes, size_t(count)));
        return true;
    }
    if (count == 0 || (errno != EINTR && errno != EAGAIN))
        closed_ = true; // the terminal went away: no keys any more
    return count != 0;
}

void TerminalKeys::deliver(pc::Machine& machine, bool flush)
{
    // A reply that a query gave up waiting for arrives here among the keys.
    for (char final : tty::takeOwedReplies())
        decoder_.expectReply(final);
    const size_t heldBefore = decoder_.heldBytes();
    const std::vector<Key> keys = decoder_.take(flush);
    // Bytes were taken and a new sequence is left waiting: its wait starts now.
    if (decoder_.holding() && decoder_.heldBytes() < heldBefore)
        holdingSince_ = std::chrono::steady_clock::now();
    for (const Key& key : keys) {
        switch (key.kind) {
        case Key::Kind::Character:
            machine.typeKey(key.code);
            break;
        case Key::Kind::Extended:
            machine.typeExtendedKey(key.code);
            break;
        case Key::Kind::Interrupt:
            machine.pc().process.exit(InterruptStatus);
        case Key::Kind::Suspend:
            tty::suspend();
            break;
        }
    }
}

void TerminalKeys::poll(pc::Machine& machine)
{
    if (closed_)
        return;
    const bool wasHolding = decoder_.holding();
    readAvailable(0);
    // The wait for the rest of a sequence starts when its first bytes came.
    if (decoder_.holding() && !wasHolding)
        holdingSince_ = std::chrono::steady_clock::now();
    const bool late = decoder_.holding() && std::chrono::steady_clock::now() - holdingSince_ >=
                                                std::chrono::milliseconds(EscapeWaitMs);
    deliver(machine, late);
}

void TerminalKeys::wait(pc::Machine& machine)
{
    const unsigned resumes = tty::resumeCount();
    while (!machine.keysQueued() && !closed_ && tty::resumeCount() == resumes) {
        const bool holding = decoder_.holding();
        const bool arrived = readAvailable(holding ? EscapeWaitMs : -1);
        deliver(machine, holding && !arrived);
    }
}

void ScriptKeys::wait(pc::Machine& machine)
{
    while (!exhausted_) {
        uint8_t byte;
        const ssize_t count = ::read(fd_, &byte, 1);
        if (count == 1) {
            machine.typeKey(byte);
            return;
        }
        if (count < 0 && errno == EINTR)
            continue;
        exhausted_ = true;
    }
}

} // namespace host

// pc/TemporaryFiles.cpp
// A fixed table of live temporary files: each a descriptor of its directory
// and its name, so that a signal handler can unlink it with no memory of its
// own and whatever the length of its path.
#include "pc/TemporaryFiles.h"

#include <atomic>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

namespace pc::temporaries {

namespace {

/// A run keeps at most a temporary output and a description file at once;
/// the rest is room to spare.
constexpr int Slots = 16;

enum SlotState : int { Free, Filling, Live };

struct Slot {
    std::atomic<int> state{Free};
    int directory = -1;
    char name[NAME_MAX + 1] = {};
};

Slot slots[Slots];

static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

int add(int directory, const std::string& name)
{
    if (directory < 0)
        return -1;
    if (name.empty() || name.size() > NAME_MAX || name.find('/') != std::string::npos) {
        ::close(directory);
        return -1;
    }
    for (int i = 0; i < Slots; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        Slot& slot = slots[i];
        slot.directory = directory;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.state.store(Live);
        return i;
    }
    ::close(directory);
    return -1;
}

void drop(int slot)
{
    if (slot < 0 || slot >= Slots)
        return;
    Slot& entry = slots[slot];
    int expected = Live;
    if (!entry.state.compare_exchange_strong(expected, Filling))
        return;
    ::close(entry.directory);
    entry.directory = -1;
    entry.state.store(Free);
}

void removeAll()
{
    for (Slot& slot : slots) {
        int expected = Live;
        // A slot being filled or dropped is left alone: its file is either
        // not there yet or already in its place.
        if (!slot.state.compare_exchange_strong(expected, Filling))
            continue;
        (void)::unlinkat(slot.directory, slot.name, 0);
        ::close(slot.directory);
        slot.directory = -1;
        slot.state.store(Free);
    }
}

SignalsHeld::SignalsHeld()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

uint32_t unforeseeableWord()
{
    uint32_t word = 0;
    if (getrandom(&word, sizeof word, GRND_NONBLOCK) != ssize_t(sizeof word)) {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        word = uint32_t(now.tv_nsec) ^ uint32_t(getpid()) << 16 ^ uint32_t(now.tv_sec);
    }
    return word;
}

} // namespace pc::temporaries

// colour/BlockList.cpp
// The block list: nodes with their own copies of the blocks, linked both ways,
// and one current position that most operations work through.
#include "colour/BlockList.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Does not return: when no handler is set, or the handler comes back, the process aborts. Callers
// therefore use their memory without a further check.
void BlockList::allocationFailed() const
{
    if (failure_)
        failure_();
    std::abort();
}

uint8_t* BlockList::allocateBlock(uint16_t size)
{
    // An empty block still gets one byte.
    auto* block = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (!block)
        allocationFailed();
    return block;
}

// The list keeps its own copy of the bytes. The new node becomes both the tail and the current
// position.
BlockNode* BlockList::append(const uint8_t* bytes, uint16_t count)
{
    auto* node = new (std::nothrow) BlockNode;
    if (!node)
        allocationFailed();
    node->prev = tail_;
    node->next = nullptr;
    node->size = count;
    node->data = allocateBlock(count);
    if (count != 0)
        std::memcpy(node->data, bytes, count);
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    current_ = node;
    return node;
}

// The size of the node stays, so `bytes` must supply that many. They may not lie in the current
// block, which is freed before the copy.
void BlockList::replaceCurrent(const uint8_t* bytes)
{
    if (!current_)
        return;
    delete[] current_->data;
    current_->data = allocateBlock(current_->size);
    if (current_->size != 0)
        std::memcpy(current_->data, bytes, current_->size);
}

// A match leaves the current position on the found node; a miss leaves it null. Each block
// compared must hold at least `count` bytes, since the sizes are not checked here.
BlockNode* BlockList::find(const uint8_t* key, uint16_t count)
{
    for (rewind(); current_; step()) {
        if (std::memcmp(current_->data, key, count) == 0)
            return current_;
    }
    return nullptr;
}

// The current position moves to the next node, or to the previous one at the end: in A, B, C,
// removing B leads to C, and removing C then leads to A.
void BlockList::removeCurrent()
{
    BlockNode* node = current_;
    if (!node)
        return;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    delete[] node->data;
    if (node->next) {
        if (node == head_)
            head_ = node->next;
        current_ = node->next;
    } else if (node->prev) {
        if (node == tail_)
            tail_ = node->prev;
        current_ = node->prev;
    } else {
        head_ = tail_ = current_ = nullptr;
    }
    delete node;
}

void BlockList::clearList()
{
    BlockNode* node = head_;
    while (node) {
        // The link has to be read before its node is deleted.
        BlockNode* next = node->next;
        delete[] node->data;
        delete node;
        node = next;
    }
    head_ = current_ = tail_ = nullptr;
}

// Needs a current node and room for its whole block. The returned pointer is the list's own
// storage and dies when that block is replaced or removed.
uint8_t* BlockList::copyCurrent(uint8_t* destination) const
{
    std::memcpy(destination, current_->data, current_->size);
    return current_->data;
}

void BlockList::moveCurrentToFront()
{
    BlockNode* node = current_;
    if (!node || node == head_)
        return;
    // A node other than the head has a predecessor, so prev needs no test.
    node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    // With C current in A, B, C the order becomes C, A, B, and B is the new tail. The current
    // position stays on C.
    if (node == tail_)
        tail_ = node->prev;
    head_->prev = node;
    node->prev = nullptr;
    node->next = head_;
    head_ = node;
}

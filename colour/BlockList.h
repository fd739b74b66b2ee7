// colour/BlockList.h
// A doubly linked list of owned byte blocks with one movable current position.
#pragma once

#include <cstdint>
#include <functional>

struct BlockNode {
    uint8_t* data = nullptr;
    uint16_t size = 0;
    BlockNode* next = nullptr;
    BlockNode* prev = nullptr;
};

class BlockList {
public:
    BlockList() = default;
    ~BlockList() { clearList(); }
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    /// What happens when a node or block cannot be allocated; it must not
    /// return. Without one the program aborts.
    void setAllocationFailure(std::function<void()> handler) { failure_ = std::move(handler); }

    /// Appends a copy of `count` bytes; the new node becomes current.
    BlockNode* append(const uint8_t* bytes, uint16_t count);
    void replaceCurrent(const uint8_t* bytes);
    /// The first node whose block starts with the `count` key bytes, or null.
    BlockNode* find(const uint8_t* key, uint16_t count);
    void removeCurrent();
    void clearList();
    BlockNode* rewind() { return current_ = head_; }
    BlockNode* step() { return current_ = current_ ? current_->next : nullptr; }
    BlockNode* currentNode() const { return current_; }
    BlockNode* setCurrent(BlockNode* node) { return current_ = node; }
    uint8_t* currentData() const { return current_->data; }
    uint8_t* copyCurrent(uint8_t* destination) const;
    void moveCurrentToFront();

    BlockNode* head() const { return head_; }
    BlockNode* tail() const { return tail_; }

private:
    BlockNode* head_ = nullptr;
    BlockNode* current_ = nullptr;
    BlockNode* tail_ = nullptr;
    std::function<void()> failure_;

    uint8_t* allocateBlock(uint16_t size);
};

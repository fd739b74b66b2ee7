// colour/BlockList.h
// A doubly linked list of owned byte blocks with one movable current position.
#pragma once

#include <cstdint>
#include <functional>

/// One block of the list; `data` is the node's own copy of `size` bytes.
struct BlockNode {
    uint8_t* data = nullptr;
    uint16_t size = 0;
    BlockNode* next = nullptr;
    BlockNode* prev = nullptr;
};

/// The list owns its nodes and their blocks; blocks passed in are copied.
/// Operations that need a current node do nothing without one, except
/// `currentData` and `copyCurrent`, which require it.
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
    /// Copies the current node's `size` bytes from `bytes` into a new block.
    void replaceCurrent(const uint8_t* bytes);
    /// The first node from the head whose block starts with the `count` key
    /// bytes, made current; null (and no current node) when there is none.
    /// `count` must not exceed any block's size.
    BlockNode* find(const uint8_t* key, uint16_t count);
    /// Unlinks and frees the current node; its successor, else its
    /// predecessor, becomes current.
    void removeCurrent();
    /// Frees every node; the list is empty with no current node.
    void clearList();
    BlockNode* rewind() { return current_ = head_; }
    BlockNode* step() { return current_ = current_ ? current_->next : nullptr; }
    BlockNode* currentNode() const { return current_; }
    BlockNode* setCurrent(BlockNode* node) { return current_ = node; }
    uint8_t* currentData() const { return current_->data; }
    /// Copies the current block to `destination`; returns the block.
    uint8_t* copyCurrent(uint8_t* destination) const;
    /// Makes the current node the head; it stays current.
    void moveCurrentToFront();

    BlockNode* head() const { return head_; }
    BlockNode* tail() const { return tail_; }

    /// Runs the allocation failure handler, then aborts should it return.
    [[noreturn]] void allocationFailed() const;

private:
    BlockNode* head_ = nullptr;
    BlockNode* current_ = nullptr;
    BlockNode* tail_ = nullptr;
    std::function<void()> failure_;

    uint8_t* allocateBlock(uint16_t size);
};

// colour/BlockListTest.cpp
// The block list's links, current position, search and move-to-front.
#include "colour/BlockList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// Appends one block per character of `blocks` ("ab" gives blocks "a", "b").
void fill(BlockList& list, const std::string& blocks)
{
    for (const char c : blocks)
        list.append(reinterpret_cast<const uint8_t*>(&c), 1);
}

/// The blocks from head to tail, checking every back link on the way.
std::string order(const BlockList& list)
{
    std::string seen;
    const BlockNode* previous = nullptr;
    for (const BlockNode* node = list.head(); node; node = node->next) {
        EXPECT_EQ(node->prev, previous);
        seen += char(node->data[0]);
        previous = node;
    }
    EXPECT_EQ(list.tail(), previous);
    return seen;
}

const uint8_t* key(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

TEST(BlockList, AppendCopiesAndBecomesCurrent)
{
    BlockList list;
    uint8_t bytes[3] = {1, 2, 3};
    BlockNode* node = list.append(bytes, 3);
    bytes[0] = 9;
    EXPECT_EQ(list.currentNode(), node);
    EXPECT_EQ(node->size, 3);
    EXPECT_EQ(node->data[0], 1);
    uint8_t copy[3] = {};
    EXPECT_EQ(list.copyCurrent(copy), node->data);
    EXPECT_EQ(copy[2], 3);
}

TEST(BlockList, FindComparesOnlyTheKeyBytesFromTheHead)
{
    BlockList list;
    EXPECT_EQ(list.find(key("a"), 1), nullptr);
    list.append(key("xy1"), 3);
    list.append(key("ab1"), 3);
    list.append(key("ab2"), 3);
    BlockNode* found = list.find(key("ab"), 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->data[2], '1');
    EXPECT_EQ(list.currentNode(), found);

    EXPECT_EQ(list.find(key("zz"), 2), nullptr);
    EXPECT_EQ(list.currentNode(), nullptr);
    EXPECT_EQ(list.step(), nullptr);
    EXPECT_EQ(list.rewind(), list.head());
}

TEST(BlockList, RemoveCurrentMovesToSuccessorElsePredecessor)
{
    BlockList list;
    fill(list, "abc");
    list.removeCurrent(); // the tail
    EXPECT_EQ(order(list), "ab");
    EXPECT_EQ(list.currentNode(), list.tail());

    list.rewind();
    list.removeCurrent(); // the head
    EXPECT_EQ(order(list), "b");
    EXPECT_EQ(list.currentNode(), list.head());

    list.removeCurrent(); // the only node
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
    EXPECT_EQ(list.currentNode(), nullptr);
    list.removeCurrent(); // nothing to remove
}

TEST(BlockList, MoveCurrentToFront)
{
    BlockList list;
    fill(list, "abcd");
    list.moveCurrentToFront(); // the tail: its predecessor becomes the tail
    EXPECT_EQ(order(list), "dabc");
    list.find(key("b"), 1);
    list.moveCurrentToFront();
    EXPECT_EQ(order(list), "bdac");
    list.moveCurrentToFront(); // already the head
    EXPECT_EQ(order(list), "bdac");
    EXPECT_EQ(list.currentNode(), list.head());
}

TEST(BlockList, ReplaceCurrentKeepsTheSize)
{
    BlockList list;
    list.replaceCurrent(key("zz")); // no current node: nothing happens
    list.append(key("ab"), 2);
    list.replaceCurrent(key("xyz"));
    EXPECT_EQ(list.currentNode()->size, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(list.currentData()), 2), "xy");
}

TEST(BlockList, ClearThenAppendStartsANewList)
{
    BlockList list;
    fill(list, "a");
    list.clearList();
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.currentNode(), nullptr);
    fill(list, "bc");
    EXPECT_EQ(order(list), "bc");
}

} // namespace

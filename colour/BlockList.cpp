// colour/BlockList.cpp
// The block list.
#include "colour/BlockList.h"

// FIXME: the block list is not built yet.
BlockNode* BlockList::append(const uint8_t*, uint16_t) { return nullptr; }
void BlockList::replaceCurrent(const uint8_t*) {}
BlockNode* BlockList::find(const uint8_t*, uint16_t) { return nullptr; }
void BlockList::removeCurrent() {}
void BlockList::clearList() {}
uint8_t* BlockList::copyCurrent(uint8_t*) const { return nullptr; }
void BlockList::moveCurrentToFront() {}

// The heap for texts: the memory between the BSS and the stack.
#pragma once
#include <stddef.h>
#include <stdint.h>

void startHeap(uint32_t from, uint32_t to);
void* allocateBlock(size_t size);  // null when no free block is large enough
void releaseBlock(void* block);    // null is ignored
// Makes the free blocks behind the last one in use one block, and gives
// the end of its header: the memory behind it may be lent out while
// nothing is allocated.
uint32_t gatherFreeRest();

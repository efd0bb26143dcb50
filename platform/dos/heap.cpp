// First fit over a chain of blocks that covers the whole heap. Each block
// starts with a header word: its size in bytes, header included, with the
// lowest bit set while it is in use. Free neighbours are merged while the
// chain is walked, so freed texts come back as one piece.
#include "heap.h"
#include <new>
#include "../platform.h"

enum : uint32_t { headerSize = 4, blockAlign = 4, inUse = 1 };

static uint32_t heapStart = 0;
static uint32_t heapEnd = 0;

static uint32_t& headerAt(uint32_t block) { return *reinterpret_cast<uint32_t*>(block); }
static uint32_t sizeOf(uint32_t block) { return headerAt(block) & ~inUse; }
static bool isFree(uint32_t block) { return (headerAt(block) & inUse) == 0; }

void startHeap(uint32_t from, uint32_t to) {
    heapStart = (from + blockAlign - 1) & ~(blockAlign - 1);
    heapEnd = to & ~(blockAlign - 1);
    headerAt(heapStart) = heapEnd - heapStart;
}

static void mergeFollowing(uint32_t block) {
    for (;;) {
        uint32_t next = block + sizeOf(block);
        if (next >= heapEnd || !isFree(next)) return;
        headerAt(block) = sizeOf(block) + sizeOf(next);
    }
}

void* allocateBlock(size_t size) {
    if (size > heapEnd - heapStart) return nullptr;
    uint32_t wanted = (static_cast<uint32_t>(size) + headerSize + blockAlign - 1) & ~(blockAlign - 1);
    for (uint32_t block = heapStart; block < heapEnd; block += sizeOf(block)) {
        if (!isFree(block)) continue;
        mergeFollowing(block);
        uint32_t room = sizeOf(block);
        if (room < wanted) continue;
        if (room - wanted >= headerSize + blockAlign) {
            headerAt(block + wanted) = room - wanted;
            room = wanted;
        }
        headerAt(block) = room | inUse;
        return reinterpret_cast<void*>(block + headerSize);
    }
    return nullptr;
}

void releaseBlock(void* pointer) {
    if (pointer == nullptr) return;
    uint32_t block = reinterpret_cast<uint32_t>(pointer) - headerSize;
    headerAt(block) = sizeOf(block);
    mergeFollowing(block);
}

uint32_t gatherFreeRest() {
    uint32_t end = heapStart;
    for (uint32_t block = heapStart; block < heapEnd; block += sizeOf(block))
        if (!isFree(block)) end = block + sizeOf(block);
    if (end == heapEnd) return heapEnd;
    headerAt(end) = heapEnd - end;
    return end + headerSize;
}

namespace std {
const nothrow_t nothrow{};
}

// Only the nothrow forms may come back empty; the others are never used by
// the system, and for them running out is a run-time error like any other.
static void* allocateOrFail(size_t size) {
    void* block = allocateBlock(size);
    if (block == nullptr) runtimeError("out of memory");
    return block;
}

void* operator new(size_t size) { return allocateOrFail(size); }
void* operator new[](size_t size) { return allocateOrFail(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateBlock(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateBlock(size); }
void operator delete(void* block) noexcept { releaseBlock(block); }
void operator delete[](void* block) noexcept { releaseBlock(block); }
void operator delete(void* block, size_t) noexcept { releaseBlock(block); }
void operator delete[](void* block, size_t) noexcept { releaseBlock(block); }

// The transposition tables of the engines are allocated the same way: the
// entry count is worked out in 64 bits from the size asked for, and when the
// memory cannot be had the count is halved until it can, down to a least
// count. Nothing is allocated below that; the caller then has no table (or
// its own fixed one) and must not probe through a null pointer.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace engine_common {

// Zeroed memory of the given size, or null (calloc).
inline void* ZeroedBlock(size_t bytes) { return calloc(bytes, 1); }

struct TableBlock {
    void* memory = nullptr;  // null when nothing could be had
    uint64_t entries = 0;
};

// A zeroed block for `entries` entries of `entryBytes` bytes each, plus
// `spareEntries` more entries and `spareBytes` bytes past them; `entries`
// halves while `allocate` fails, down to `minEntries`.
inline TableBlock AllocateHalving(uint64_t entries, uint64_t minEntries, size_t entryBytes, uint64_t spareEntries = 0,
                                  size_t spareBytes = 0, void* (*allocate)(size_t bytes) = ZeroedBlock) {
    TableBlock block;
    if (minEntries == 0) minEntries = 1;
    for (; entries >= minEntries; entries /= 2) {
        const uint64_t count = entries + spareEntries;
        if (count > (SIZE_MAX - spareBytes) / entryBytes) continue;  // beyond what the address space holds
        void* memory = allocate ? allocate(static_cast<size_t>(count) * entryBytes + spareBytes) : nullptr;
        if (memory) {
            block.memory = memory;
            block.entries = entries;
            return block;
        }
    }
    return block;
}

}  // namespace engine_common

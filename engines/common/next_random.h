// The suite's shared pseudo-random generator: an additive lagged-Fibonacci
// generator (lags 24 and 55) that always starts from the same 55-word seed
// table. Engines draw their 64-bit position keys from it first thing, so a
// position has the same key in every run and keys kept in files (learning
// file, opening book) stay valid.
//
// Each deliverable that links engine_random gets its own generator state.
#pragma once

#include <stdint.h>

// The generator's start state.
extern const uint32_t RandomSeedTable[55];

// The next 32-bit number. The first call after loading (or after
// SeedRandomGenerator) starts from RandomSeedTable.
uint32_t NextRandom();
// Two draws; the first is the low half.
uint64_t NextRandom64();
// 33 draws; each one's lowest bit is shifted in from the right, so the last
// 32 draws make the result with the latest in bit 0.
uint32_t RandomBits();
// RandomBits() modulo n; 0 when n is 0 or 1 (the draw is made in any case).
uint32_t RandomBelow(uint32_t n);

// Marks the generator not yet seeded: the next draw starts again from
// RandomSeedTable, exactly as after loading.
void SeedRandomGenerator();

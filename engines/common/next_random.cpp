/*
 * Keeps one 55-word state with two cursors; each draw adds the words at both cursors, stores the
 * sum at the first and steps both cursors down with wrap-around. The 64-bit, bit-by-bit and
 * bounded draws are all built from NextRandom, and seeding only marks the state to be reloaded
 * from the table on the next draw.
 */
#include "next_random.h"

#include <string.h>

const uint32_t RandomSeedTable[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92,  //
    0xC1E618AC, 0xD003926A, 0x171FA3B3, 0x9AD12101, 0x762172C1,  //
    0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA,  //
    0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92,  //
    0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5,  //
    0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9,  //
    0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,  //
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,  //
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589,  //
    0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C, 0x54BDED92,  //
    0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,  //
};

namespace {

uint32_t gState[55];
int gJ = 0;
int gK = 0;
bool gNotSeeded = true;  // set when the library is loaded

}  // namespace

void SeedRandomGenerator() { gNotSeeded = true; }

uint32_t NextRandom() {
    if (gNotSeeded) {
        gNotSeeded = false;
        memcpy(gState, RandomSeedTable, sizeof gState);
        // Starting j at 54 and k at 23 and moving both down together keeps them 31 words apart,
        // which fixes the lags.
        gJ = 54;
        gK = 23;
    }
    uint32_t result = gState[gJ] + gState[gK];
    gState[gJ] = result;
    if (--gK < 0) gK = 54;
    if (--gJ < 0) gJ = 54;
    return result;
}

uint64_t NextRandom64() {
    uint64_t low = NextRandom();
    uint64_t high = NextRandom();
    return low | (high << 32);
}

uint32_t RandomBits() {
    uint32_t result = 0;
    // Only each draw's lowest bit is kept; the first of the 33 bits is shifted out of the 32-bit
    // result.
    for (int i = 0; i < 33; ++i) result = (result << 1) | (NextRandom() & 1u);
    return result;
}

uint32_t RandomBelow(uint32_t n) {
    uint32_t bits = RandomBits();
    // The draw comes before the n check, so every call advances the generator by 33 draws whatever
    // n is.
    if (n <= 1) return 0;
    return bits % n;
}

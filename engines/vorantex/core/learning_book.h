// The learning file and the opening book.
//
// The engine remembers positions in which its own score fell sharply
// between two of its moves, keeps them as locked exact entries of the
// transposition table and carries them from run to run in the learning
// file. It plays its first moves from a read-only book of position keys with
// weights. Both files are plain arrays of 16-byte little-endian records
// without a header:
//
//   learning file (.lht), at most 1024 records, each a HashEntry:
//     0 u32 key low, 4 u32 key high, 8 u8 depth, 9 u8 unused, 10 i16 score
//     (White-relative), 12 u8 flags (9: exact and locked), 13 u8 from cell,
//     14 u8 to cell, 15 u8 unused
//   book (.bk), sorted by key read as a signed 64-bit number, ascending:
//     0 u32 key low, 4 u32 key high (the key of the position after the book
//     move), 8 i32 weight (positive for a book move), 12 4 bytes unused
//
// A file that ends inside a record is read up to its last whole record.
#pragma once

#include <stdint.h>

#include "board_model.h"
#include "hash_table.h"

namespace vorantex {

enum : int {
    kLearnedTableSize = 1024,
    kRecordSize = 16,
    kNoReference = 10001,  // the learning reference score when there is none
};

// ---- Records ----------------------------------------------------------------

void EncodeHashEntry(const HashEntry& entry, uint8_t out[kRecordSize]);
HashEntry DecodeHashEntry(const uint8_t in[kRecordSize]);

struct BookRecord {
    uint32_t keyLow;
    uint32_t keyHigh;
    int32_t weight;
    uint32_t unused;
};
void EncodeBookRecord(const BookRecord& record, uint8_t out[kRecordSize]);
BookRecord DecodeBookRecord(const uint8_t in[kRecordSize]);
// The order of the book: keys compared as signed 64-bit numbers.
inline int64_t SignedKey(uint32_t low, uint32_t high) {
    return static_cast<int64_t>(low | (static_cast<uint64_t>(high) << 32));
}

// ---- Learning ---------------------------------------------------------------

// The learned entries in table order and their count.
extern HashEntry LearnedTable[kLearnedTableSize];
extern int LearnedCount;
// The root score of the engine's previous search in this game, or
// kNoReference.
extern int LearningReference;
// Written by the root search: the White-relative score and the shown depth
// of its last completed iteration.
extern int RootScore;
extern int LastCompletedDepth;

// Reads the build's learning file (or the one at windowsPath) into the
// learned table: whole records until the file ends or 1024 are in. A missing
// file gives an empty table. A file that exists but cannot be read to its end
// is not overwritten by SaveLearning. Returns the count.
int ReadLearningFile();
int ReadLearningFile(const char* windowsPath);

// Copies the learned entries into the transposition table (each into the
// slot of its key; a later one with the same slot wins) and forgets the
// reference score. Runs after every set-up, which empties the table.
void LoadLearnedIntoHash();

// After each search of a move decision, with RootScore the search's score and
// the engine still to move: learns the position when the score fell by 30 or
// more for the engine since the reference; with remember, the score becomes
// the new reference.
void LearnFromScore(bool remember);

// Writes the learned table to the build's learning file (or to windowsPath).
// The records go to a temporary file in the same folder that then replaces
// the old file, so a failed or interrupted save leaves the old file whole.
// A failure is reported on standard error; returns false then. A learning
// file that could not be read is left alone, so no records are lost.
bool SaveLearning();
bool SaveLearning(const char* windowsPath);

// ---- Opening book -----------------------------------------------------------

// Size of the open book in bytes (0 without a book) and the misses of
// ChooseBookMove since loading.
extern int64_t BookSize;
extern int BookMissCount;

// Opens the build's book (or the one at windowsPath) for reading, keeping it
// open, and writes "<records> positions in book" to standard output. Then
// draws the generator a number of times that depends on the clock, so book
// choices and root shuffles differ from run to run. A missing book finds
// nothing. The miss count starts again at 0. Returns the record count.
int64_t LoadBook();
int64_t LoadBook(const char* windowsPath);
// Closes the book; the book then finds nothing.
void CloseBook();

// The weight of the current position key in the book, or 0.
int32_t BookLookup();

// A book move among the root moves that start at first and end at the
// MoveStack's free pointer, chosen at random by weight, or null. Each root
// move's ordering key receives its weight. After the fourth search without
// a book move the book is given up until it is loaded again.
MoveRecord* ChooseBookMove(MoveRecord* first);

}  // namespace vorantex

/*
 * Keeps two files of 16-byte little-endian records: a learning file of transposition-table entries
 * and a read-only opening book of weighted position keys. At start-up ReadLearningFile fills
 * LearnedTable, and LoadLearnedIntoHash copies it into the hash table. After each search
 * LearnFromScore compares RootScore with the last remembered score and may lock the position in as
 * a learned entry, which SaveLearning later writes out. LoadBook opens the book and keeps the FILE
 * open, and BookLookup binary-searches that file for each candidate move that ChooseBookMove
 * weighs.
 */
#include "learning_book.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine_board.h"
#include "next_random.h"
#include "platform.h"

namespace vorantex {

// Holds LearnedCount records in file order; the second-to-last place holds the entry learned most
// recently, unless it was a new key appended at the end.
HashEntry LearnedTable[kLearnedTableSize];
int LearnedCount = 0;
// The root score remembered by the last LearnFromScore(true); kNoReference means there is nothing
// to compare against yet.
int LearningReference = kNoReference;
int RootScore = 0;
int LastCompletedDepth = 0;
int64_t BookSize = 0;
int BookMissCount = 0;

namespace {

// Stays open from LoadBook to CloseBook; BookLookup seeks and reads it directly.
FILE* gBook = nullptr;

// A learning file that exists but could not be read to its end: saving over
// it would lose the records that were not read.
std::string gUnreadLearningFile;

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
inline uint32_t Read32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void Write32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// ---- Records ----------------------------------------------------------------

void EncodeHashEntry(const HashEntry& e, uint8_t out[kRecordSize]) {
    Write32(out, e.keyLow);
    Write32(out + 4, e.keyHigh);
    out[8] = e.depth;
    out[9] = e.unused1;
    const uint16_t score = static_cast<uint16_t>(e.score);
    out[10] = static_cast<uint8_t>(score);
    out[11] = static_cast<uint8_t>(score >> 8);
    out[12] = e.flags;
    out[13] = e.from;
    out[14] = e.to;
    out[15] = e.unused2;
}

HashEntry DecodeHashEntry(const uint8_t in[kRecordSize]) {
    HashEntry e;
    e.keyLow = Read32(in);
    e.keyHigh = Read32(in + 4);
    e.depth = in[8];
    e.unused1 = in[9];
    e.score = static_cast<int16_t>(static_cast<uint16_t>(in[10] | (in[11] << 8)));
    e.flags = in[12];
    e.from = in[13];
    e.to = in[14];
    e.unused2 = in[15];
    return e;
}

void EncodeBookRecord(const BookRecord& r, uint8_t out[kRecordSize]) {
    Write32(out, r.keyLow);
    Write32(out + 4, r.keyHigh);
    Write32(out + 8, static_cast<uint32_t>(r.weight));
    Write32(out + 12, r.unused);
}

BookRecord DecodeBookRecord(const uint8_t in[kRecordSize]) {
    BookRecord r;
    r.keyLow = Read32(in);
    r.keyHigh = Read32(in + 4);
    r.weight = static_cast<int32_t>(Read32(in + 8));
    r.unused = Read32(in + 12);
    return r;
}

// ---- Learning ---------------------------------------------------------------

int ReadLearningFile() { return ReadLearningFile(kSettings.learningFile); }

// A missing file (ENOENT) counts as an empty table. Any other open failure or read error records
// the path, so SaveLearning will refuse to overwrite it. A trailing partial record is dropped
// without an error.
int ReadLearningFile(const char* windowsPath) {
    LearnedCount = 0;
    const std::string path = plat::NativePath(windowsPath);
    gUnreadLearningFile.clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) gUnreadLearningFile = path;
        return 0;
    }
    uint8_t record[kRecordSize];
    // Records beyond kLearnedTableSize stay unread.
    while (LearnedCount < kLearnedTableSize && fread(record, 1, kRecordSize, f) == kRecordSize)
        LearnedTable[LearnedCount++] = DecodeHashEntry(record);
    if (ferror(f)) gUnreadLearningFile = path;
    fclose(f);
    return LearnedCount;
}

// The entries keep HashLocked, so StoreHash will not overwrite them. A later entry in the same
// slot replaces an earlier one. Clearing the reference stops the next score from being compared
// with one from before loading.
void LoadLearnedIntoHash() {
    for (int i = 0; i < LearnedCount; ++i) HashSlot(EntryKey(LearnedTable[i])) = LearnedTable[i];
    LearningReference = kNoReference;
}

void LearnFromScore(bool remember) {
    const int s = RootScore;
    // Decisive scores neither teach anything nor become the reference.
    if (s > 5000 || s < -5000) return;
    // Learn when the score fell by 30 or more for the engine, the side to move.
    const bool fell = LearningReference != kNoReference &&
                      (SideToMove ? s <= LearningReference - 30 : s >= LearningReference + 30);
    if (fell) {
        int index = 0;
        while (index < LearnedCount && EntryKey(LearnedTable[index]) != PositionKey) ++index;
        HashEntry* entry = nullptr;
        if (index < LearnedCount) {
            // Known: it goes to the second-to-last place, the entries after
            // it moving down by one.
            if (index < LearnedCount - 2) {
                memmove(&LearnedTable[index], &LearnedTable[index + 1],
                        sizeof(HashEntry) * static_cast<size_t>(LearnedCount - 2 - index));
                index = LearnedCount - 2;
            }
            entry = &LearnedTable[index];
        } else if (LearnedCount < kLearnedTableSize) {
            entry = &LearnedTable[LearnedCount++];
        }
        if (entry) {
            *entry = HashEntry{};
            entry->keyLow = static_cast<uint32_t>(PositionKey);
            entry->keyHigh = static_cast<uint32_t>(PositionKey >> 32);
            const int depth = LastCompletedDepth;
            entry->depth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
            entry->score = static_cast<int16_t>(s);
            entry->flags = HashExact | HashLocked;
        }
    }
    if (remember) LearningReference = s;
}

bool SaveLearning() { return SaveLearning(kSettings.learningFile); }

bool SaveLearning(const char* windowsPath) {
    const std::string path = plat::NativePath(windowsPath);
    const std::string temporary = path + ".tmp";
    // A file that was only partly read would lose its unread records.
    if (!gUnreadLearningFile.empty() && gUnreadLearningFile == path) {
        fprintf(stderr, "Vorantex: learning file \"%s\" not saved: it could not be read, so its records would be lost\n",
                path.c_str());
        return false;
    }
    const char* failure = nullptr;
    int error = 0;
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        failure = "cannot create the temporary file";
        // errno is captured at each failure, before remove can change it.
        error = errno;
    } else {
        uint8_t record[kRecordSize];
        for (int i = 0; i < LearnedCount && !failure; ++i) {
            EncodeHashEntry(LearnedTable[i], record);
            if (fwrite(record, 1, kRecordSize, f) != kRecordSize) {
                failure = "cannot write the temporary file";
                error = errno;
            }
        }
        if (fflush(f) != 0 && !failure) {
            failure = "cannot write the temporary file";
            error = errno;
        }
        if (fclose(f) != 0 && !failure) {
            failure = "cannot write the temporary file";
            error = errno;
        }
        // The old file is replaced only by a complete new one.
        if (!failure && rename(temporary.c_str(), path.c_str()) != 0) {
            failure = "cannot replace the old file";
            error = errno;
        }
        if (failure) remove(temporary.c_str());
    }
    if (failure) {
        fprintf(stderr, "Vorantex: learning file \"%s\" not saved: %s (%s)\n", path.c_str(), failure,
                strerror(error));
        return false;
    }
    return true;
}

// ---- Opening book -----------------------------------------------------------

int64_t LoadBook() { return LoadBook(kSettings.bookFile); }

// Reopens the book and resets the miss count. The book size is taken from the end offset, and a
// file that cannot be read, or whose size cannot be measured, counts as empty.
int64_t LoadBook(const char* windowsPath) {
    CloseBook();
    BookMissCount = 0;
    const std::string path = plat::NativePath(windowsPath);
    int64_t size = 0;
    gBook = fopen(path.c_str(), "rb");
    if (gBook) {
        if (fseek(gBook, 0, SEEK_END) == 0) size = ftell(gBook);
        // Something that cannot be read (a folder, say) holds no records.
        if (size < 0 || (size > 0 && (fseek(gBook, 0, SEEK_SET) != 0 || fgetc(gBook) == EOF))) size = 0;
    }
    BookSize = size;
    printf("%lld positions in book\n", static_cast<long long>(size / kRecordSize));
    fflush(stdout);
    // Skips 0..99999 random draws depending on the tick count, so successive runs make different
    // weighted choices.
    const uint32_t skips = plat::GetTickCount() % 100000;
    for (uint32_t i = 0; i < skips; ++i) RandomBits();
    return size / kRecordSize;
}

void CloseBook() {
    if (gBook) fclose(gBook);
    gBook = nullptr;
    BookSize = 0;
}

// Returns the weight for PositionKey, or 0 when the key is absent or a seek or read fails. The
// file must be sorted ascending by the signed key.
int32_t BookLookup() {
    if (!gBook || BookSize < kRecordSize) return 0;
    const int64_t key = static_cast<int64_t>(PositionKey);
    int64_t low = 0;
    // Trailing bytes that do not make a whole record are never read.
    int64_t high = (BookSize / kRecordSize - 1) * kRecordSize;  // the last whole record
    uint8_t bytes[kRecordSize];
    while (low <= high) {
        // Rounds down to a record boundary; with low 0 and high 48, middle is 24 & ~15 = 16.
        const int64_t middle = ((low + high) / 2) & ~static_cast<int64_t>(kRecordSize - 1);
        if (fseek(gBook, static_cast<long>(middle), SEEK_SET) != 0 || fread(bytes, 1, kRecordSize, gBook) != kRecordSize) return 0;
        const BookRecord record = DecodeBookRecord(bytes);
        const int64_t recordKey = SignedKey(record.keyLow, record.keyHigh);
        if (recordKey == key) return record.weight;
        if (key < recordKey)
            high = middle - kRecordSize;
        else
            low = middle + kRecordSize;
    }
    return 0;
}

MoveRecord* ChooseBookMove(MoveRecord* first) {
    // After more than three misses, the book is no longer consulted.
    if (!gBook || BookSize < kRecordSize || BookMissCount > 3) return nullptr;
    MoveRecord* end = MoveStackFree;
    if (first >= end) {
        ++BookMissCount;
        return nullptr;
    }
    int64_t sum = 0;
    for (MoveRecord* m = first; m < end; ++m) {
        // Each move is made at ply 0 so that the book can be probed with the key of the resulting
        // position. Its weight then overwrites sortKey.
        MakeMove(m, 0);
        int32_t weight = BookLookup();
        UnmakeMove(m);
        // Only a positive weight makes a book move.
        if (weight < 0) weight = 0;
        m->sortKey = weight;
        sum += weight;
        if (weight > 0) {
            WriteMoveToLog(m);
            printf("\t%d\n", weight);
            fflush(stdout);
        }
    }
    if (sum == 0) {
        ++BookMissCount;
        return nullptr;
    }
    // Halving keeps the sum at most 32767; weights 40000 and 20000 become 20000 and 10000, sum
    // 30000. Small weights may drop to 0.
    while (sum > 32767) {
        sum = 0;
        for (MoveRecord* m = first; m < end; ++m) {
            m->sortKey /= 2;
            sum += m->sortKey;
        }
    }
    if (sum == 0) return nullptr;  // cannot happen with fewer than 32768 moves
    // Weighted choice: with weights 3 and 1, r in 0..2 picks the first move and r = 3 picks the
    // second.
    const int64_t r = RandomBelow(static_cast<uint32_t>(sum));
    int64_t running = 0;
    for (MoveRecord* m = first; m < end; ++m) {
        running += m->sortKey;
        if (running > r) return m;
    }
    return nullptr;  // not reached: the running sum ends at sum > r
}

}  // namespace vorantex

// The learning file and the opening book: byte layout, learning rules,
// lookups and malformed files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>

#include "test_support.h"

namespace {

using namespace vxtest;

// The first 32 characters are board cells: twelve black men, eight empty cells, then twelve white
// men. Index 32 holds the side to move.
const char* const kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// ---- Record layout ------------------------------------------------------------

TEST(RecordLayout, HashEntryBytesAreLittleEndianInTheDocumentedPlaces) {
    // The expected bytes put keyLow at 0 to 3, keyHigh at 4 to 7, depth at 8, unused1 at 9, score
    // at 10 to 11 with -2 as FE FF, and flags, from, to and unused2 at 12 to 15.
    HashEntry e{};
    e.keyLow = 0x04030201;
    e.keyHigh = 0x08070605;
    e.depth = 0x09;
    e.unused1 = 0x0A;
    e.score = -2;  // 0xFFFE
    e.flags = 0x0D;
    e.from = 0x0E;
    e.to = 0x0F;
    e.unused2 = 0x10;
    uint8_t bytes[16];
    EncodeHashEntry(e, bytes);
    const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFE, 0xFF, 13, 14, 15, 16};
    EXPECT_TRUE(std::equal(bytes, bytes + 16, expected));
    const HashEntry back = DecodeHashEntry(bytes);
    // Decoding the bytes must give back every field, the unused ones included.
    EXPECT_EQ(memcmp(&back, &e, sizeof e), 0);
}

// A book record holds the key halves in bytes 0 to 7, a signed weight in bytes 8 to 11, and four
// further bytes that must survive the round trip unchanged.
TEST(RecordLayout, BookRecordBytes) {
    const uint8_t bytes[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9};
    const BookRecord r = DecodeBookRecord(bytes);
    EXPECT_EQ(r.keyLow, 0x44332211u);
    EXPECT_EQ(r.keyHigh, 0x88776655u);
    EXPECT_EQ(r.weight, -1);
    // Because keyHigh has its top bit set, the combined key is negative when read as a signed
    // 64-bit value.
    EXPECT_LT(SignedKey(r.keyLow, r.keyHigh), 0) << "keys are ordered as signed numbers";
    uint8_t again[16];
    EncodeBookRecord(r, again);
    EXPECT_TRUE(std::equal(again, again + 16, bytes));
}

// ---- Learning -------------------------------------------------------------------

class Learning : public ::testing::Test {
protected:
    // LastCompletedDepth is set to 11 because that depth is copied into every learned entry.
    // LearnedCount and LearningReference are reset so each test starts with no learned positions
    // and no previous score.
    void SetUp() override {
        InitEngineOnce();
        AllocateHashTable(1);
        LearnedCount = 0;
        LearningReference = kNoReference;
        LastCompletedDepth = 11;
        ASSERT_TRUE(PositionFromText(kInitial));
    }
    // Clearing the count keeps one test's learned entries from being loaded into the hash by a
    // later test.
    void TearDown() override { LearnedCount = 0; }

    // Sets up a position that differs from the others by a white man placed
    // on square index i (ten different keys for i = 0..9).
    void SetUpPosition(int i) {
        std::string text = kInitial;
        text[12 + (i % 8)] = 'w';
        text[32] = i >= 8 ? 'b' : 'w';
        ASSERT_TRUE(PositionFromText(text.c_str()));
    }

    // With remember set, the root score also becomes the next reference.
    void Learn(int reference, int score) {
        LearningReference = reference;
        RootScore = score;
        LearnFromScore(true);
    }
};

// Scores are from white's side. A position is learned when the score falls by at least 30 for the
// side to move: +100 to +70 for white, or -100 to -70 for black. No reference, or a score beyond
// ±5000, learns nothing, and in the ±5000 case the reference is not updated either.
TEST_F(Learning, AScoreThatFellByThirtyIsLearned) {
    struct Case {
        const char* what;
        uint8_t side;
        int reference, score;
        bool remember;
        bool learned;
        int referenceAfter;
    } cases[] = {
        {"white +100 to +70", 1, 100, 70, true, true, 70},
        {"white +100 to +71", 1, 100, 71, true, false, 71},
        {"white +100 to +150", 1, 100, 150, true, false, 150},
        {"black -100 to -70", 0, -100, -70, true, true, -70},
        {"black -100 to -71", 0, -100, -71, true, false, -71},
        {"white, not remembered", 1, 100, 40, false, true, 100},
        {"first search of a game", 1, kNoReference, -4000, true, false, -4000},
        {"black first search", 0, kNoReference, 4000, true, false, 4000},
        {"white 5001", 1, 100, 5001, true, false, 100},
        {"white -5001", 1, 100, -5001, true, false, 100},
        {"black -5001", 0, -100, -5001, true, false, -100},
        {"white -5000 is still learned", 1, 100, -5000, true, true, -5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LearnedCount = 0;
        SideToMove = c.side;
        // The key has to be recomputed because SideToMove was changed directly rather than through
        // a set-up.
        PositionKey = KeyOfPosition();
        LearningReference = c.reference;
        RootScore = c.score;
        // Without remember, the entry is still learned but the reference keeps its old value, as
        // the case with referenceAfter 100 shows.
        LearnFromScore(c.remember);
        EXPECT_EQ(LearningReference, c.referenceAfter);
        ASSERT_EQ(LearnedCount, c.learned ? 1 : 0);
        if (c.learned) {
            const HashEntry& e = LearnedTable[0];
            EXPECT_EQ(EntryKey(e), PositionKey);
            EXPECT_EQ(e.depth, 11);
            EXPECT_EQ(e.score, c.score);
            EXPECT_EQ(e.flags, HashExact | HashLocked);
            EXPECT_EQ(e.from, 0);
            EXPECT_EQ(e.to, 0);
        }
    }
}

TEST_F(Learning, LearningAgainMovesTheEntryToTheSecondToLastPlace) {
    std::vector<uint64_t> keys;
    for (int i = 0; i < 5; ++i) {
        SetUpPosition(i);
        keys.push_back(PositionKey);
        // The reference and score are chosen so the side to move loses 50 in every position, so
        // all five positions are learned.
        Learn(SideToMove ? 100 : -100, SideToMove ? 50 : -50);
    }
    ASSERT_EQ(LearnedCount, 5);
    // This lists the learned keys in table order, so the reordering can be compared as a whole.
    auto order = [] {
        std::vector<uint64_t> k;
        for (int i = 0; i < LearnedCount; ++i) k.push_back(EntryKey(LearnedTable[i]));
        return k;
    };
    SetUpPosition(1);
    LastCompletedDepth = 13;
    // Position 1 has white to move and falls by 80. Its entry leaves index 1, the entries behind
    // it shift forward, and it lands at index 3, which is the count minus 2. It also takes the new
    // score and depth.
    Learn(100, 20);
    EXPECT_EQ(order(), (std::vector<uint64_t>{keys[0], keys[2], keys[3], keys[1], keys[4]}));
    EXPECT_EQ(LearnedTable[3].score, 20);
    EXPECT_EQ(LearnedTable[3].depth, 13);
    // The entry already second to last, and the last one, stay where they are.
    Learn(100, 10);
    EXPECT_EQ(order(), (std::vector<uint64_t>{keys[0], keys[2], keys[3], keys[1], keys[4]}));
    SetUpPosition(4);
    // Position 4 sits last. Relearning it updates the score in place, as the score-0 check on
    // index 4 shows.
    Learn(100, 0);
    EXPECT_EQ(order(), (std::vector<uint64_t>{keys[0], keys[2], keys[3], keys[1], keys[4]}));
    EXPECT_EQ(LearnedTable[4].score, 0);
}

TEST_F(Learning, AFullTableLearnsNothingNewButStillRewritesKnownPositions) {
    for (int i = 0; i < kLearnedTableSize; ++i) {
        LearnedTable[i] = HashEntry{};
        // The filler keys 1 to 1024 with a zero high half let the shift be traced: after the move,
        // index 0 holds the key from index 1, which is 2.
        LearnedTable[i].keyLow = static_cast<uint32_t>(i + 1);
        LearnedTable[i].flags = HashExact | HashLocked;
    }
    LearnedCount = kLearnedTableSize;
    SetUpPosition(0);
    Learn(100, 0);
    EXPECT_EQ(LearnedCount, kLearnedTableSize);
    // Even with no room to learn, the reference still becomes the new score.
    EXPECT_EQ(LearningReference, 0);
    // A known key at the front is rewritten and moves to place 1022.
    LearnedTable[0].keyLow = static_cast<uint32_t>(PositionKey);
    LearnedTable[0].keyHigh = static_cast<uint32_t>(PositionKey >> 32);
    Learn(100, -3);
    EXPECT_EQ(EntryKey(LearnedTable[kLearnedTableSize - 2]), PositionKey);
    EXPECT_EQ(LearnedTable[kLearnedTableSize - 2].score, -3);
    EXPECT_EQ(LearnedTable[0].keyLow, 2u);
}

TEST_F(Learning, LearnedEntriesGoIntoTheTableLockedAfterEverySetUp) {
    SetUpPosition(2);
    const uint64_t key = PositionKey;
    Learn(100, 40);
    ASSERT_EQ(LearnedCount, 1);
    // Learned positions take effect from the next set-up.
    ASSERT_TRUE(PositionFromText(kInitial));
    EXPECT_NE(EntryKey(HashSlot(key)), key);
    LoadLearnedIntoHash();
    // Loading the learned entries also forgets the reference, so the next search starts a fresh
    // comparison.
    EXPECT_EQ(LearningReference, kNoReference);
    const HashEntry& e = HashSlot(key);
    EXPECT_EQ(EntryKey(e), key);
    EXPECT_EQ(e.flags, HashExact | HashLocked);
    EXPECT_EQ(e.score, 40);
    // The search cannot overwrite it.
    SetUpPosition(2);
    // Each set-up clears the table, so the learned entries must be loaded again after it.
    LoadLearnedIntoHash();
    StoreHash(30, -700, HashLower, 0, 5, 9);
    EXPECT_EQ(HashSlot(key).score, 40);
    int alpha = -1000, beta = 1000;
    // The stored depth is 11, so a depth-11 probe cuts off. Since 40 is not decisive, the ply of 3
    // does not change it.
    EXPECT_TRUE(ProbeHash(11, alpha, beta, 3, false));
    EXPECT_EQ(alpha, 40);
    EXPECT_EQ(beta, 40);
}

// ---- Learning file ------------------------------------------------------------

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    // A fixed seed makes the file contents repeatable, so a failing case can be reproduced.
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

class LearningFile : public Learning {
protected:
    TempFolder folder_;
};

TEST_F(LearningFile, LoadAndSaveRoundTripByteForByte) {
    // Any record content, the unused bytes included, comes back unchanged.
    const std::vector<uint8_t> bytes = RandomBytes(16 * 37, 7);
    WriteBytes(folder_.File("in.lht"), bytes);
    // The return value is the number of whole 16-byte records read, and they replace the learned
    // table.
    EXPECT_EQ(ReadLearningFile(folder_.File("in.lht").c_str()), 37);
    ASSERT_TRUE(SaveLearning(folder_.File("out.lht").c_str()));
    EXPECT_EQ(ReadBytes(folder_.File("out.lht")), bytes);
    // The save writes a temporary file with ".tmp" added and then replaces the target with it, so
    // no temporary file may be left behind.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("out.lht.tmp")));
    // Entries learned after loading are appended to the file.
    SetUpPosition(3);
    Learn(100, 60);
    // 37 entries were read and one more was learned, giving 38.
    ASSERT_EQ(LearnedCount, 38);
    ASSERT_TRUE(SaveLearning(folder_.File("out.lht").c_str()));
    const std::vector<uint8_t> saved = ReadBytes(folder_.File("out.lht"));
    ASSERT_EQ(saved.size(), 16u * 38);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), saved.begin()));
    uint8_t last[16];
    EncodeHashEntry(LearnedTable[37], last);
    EXPECT_TRUE(std::equal(last, last + 16, saved.begin() + 16 * 37));
}

TEST_F(LearningFile, WindowsStylePathsAreMapped) {
    const std::vector<uint8_t> bytes = RandomBytes(32, 3);
    std::filesystem::create_directories(folder_.File("Engines"));
    WriteBytes(folder_.File("Engines/x.lht"), bytes);
    const std::string windowsPath = folder_.Path() + "\\Engines\\x.lht";
    // Backslashes in the path are read as folder separators: the 32-byte file gives two records.
    EXPECT_EQ(ReadLearningFile(windowsPath.c_str()), 2);
}

TEST_F(LearningFile, MalformedFilesAreReadAsFarAsWholeRecordsGo) {
    struct Case {
        const char* what;
        size_t size;
        int count;
    } cases[] = {
        {"empty", 0, 0},
        {"shorter than a record", 9, 0},
        {"a record and a half", 24, 1},
        {"odd size", 16 * 5 + 3, 5},
        {"exactly the limit", 16 * 1024, 1024},
        {"more than the limit", 16 * 1030 + 1, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = RandomBytes(c.size, static_cast<unsigned>(c.size));
        WriteBytes(folder_.File("m.lht"), bytes);
        // Presetting 77 shows that reading replaces the count instead of adding to it.
        LearnedCount = 77;
        // The count is the number of whole records, capped at 1024. For example, 16*5+3 bytes
        // gives 5, and 16*1030+1 bytes gives 1024.
        EXPECT_EQ(ReadLearningFile(folder_.File("m.lht").c_str()), c.count);
        EXPECT_EQ(LearnedCount, c.count);
        // Whatever was read goes into the table without harm, and a save
        // writes back the whole records that were read.
        LoadLearnedIntoHash();
        ASSERT_TRUE(SaveLearning(folder_.File("m2.lht").c_str()));
        const std::vector<uint8_t> saved = ReadBytes(folder_.File("m2.lht"));
        ASSERT_EQ(saved.size(), 16u * c.count);
        // The saved file must equal the leading whole records of what was read.
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), bytes.begin()));
    }
    LearnedCount = 5;
    // A missing path or a folder reads as zero records.
    EXPECT_EQ(ReadLearningFile(folder_.File("missing.lht").c_str()), 0) << "a missing file";
    EXPECT_EQ(ReadLearningFile(folder_.Path().c_str()), 0) << "a folder";
}

TEST_F(LearningFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::vector<uint8_t> old = RandomBytes(16 * 4, 11);
    const std::string path = folder_.File("keep.lht");
    WriteBytes(path, old);
    ASSERT_EQ(ReadLearningFile(path.c_str()), 4);
    // The save would shorten the four-record file to two, so an unchanged file proves the save did
    // not happen.
    LearnedCount = 2;  // would shorten the file
    // Something in the way of the temporary file: the save cannot happen.
    std::filesystem::create_directory(path + ".tmp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveLearning(path.c_str()));
    const std::string err = testing::internal::GetCapturedStderr();
    // The failure goes to standard error with "not saved" and the file's name, and SaveLearning
    // returns false.
    EXPECT_NE(err.find("not saved"), std::string::npos) << err;
    EXPECT_NE(err.find("keep.lht"), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(path), old);

    // A folder that does not exist.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveLearning(folder_.File("no/such/folder.lht").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);

    // Once the way is clear the save replaces the file.
    std::filesystem::remove(path + ".tmp");
    EXPECT_TRUE(SaveLearning(path.c_str()));
    // With the blocker removed, the two-entry table replaces the file, giving 32 bytes.
    EXPECT_EQ(ReadBytes(path).size(), 32u);
}

// After a failed read, SaveLearning refuses to write to that path, prints "could not be read", and
// creates no temporary file, so records on disk that could not be loaded are never overwritten.
TEST_F(LearningFile, AFileThatCouldNotBeReadIsNeverSavedOver) {
    // A folder stands for a file the engine cannot read.
    const std::string path = folder_.File("unreadable.lht");
    std::filesystem::create_directory(path);
    EXPECT_EQ(ReadLearningFile(path.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveLearning(path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be read"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The root user ignores permission bits and could read the file anyway, so the permission case
    // runs only for other users.
    if (geteuid() != 0) {
        // A file without read permission keeps its records.
        const std::string locked = folder_.File("locked.lht");
        const std::vector<uint8_t> old = RandomBytes(64, 5);
        WriteBytes(locked, old);
        // Mode 0200 gives write permission only, so the read fails while the file's records stay
        // on disk.
        chmod(locked.c_str(), 0200);
        EXPECT_EQ(ReadLearningFile(locked.c_str()), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveLearning(locked.c_str()));
        testing::internal::GetCapturedStderr();
        chmod(locked.c_str(), 0600);
        EXPECT_EQ(ReadBytes(locked), old);
    }
    // Reading a readable file lifts the guard.
    const std::string other = folder_.File("fine.lht");
    WriteBytes(other, RandomBytes(32, 6));
    // Any successful read clears the refusal, so the next save goes through.
    EXPECT_EQ(ReadLearningFile(other.c_str()), 2);
    EXPECT_TRUE(SaveLearning(other.c_str()));
}

TEST_F(LearningFile, AnEmptyTableSavesAnEmptyFile) {
    const std::string path = folder_.File("e.lht");
    LearnedCount = 0;
    // Even with no entries, the save creates the file, with a length of zero.
    ASSERT_TRUE(SaveLearning(path.c_str()));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// ---- Opening book -------------------------------------------------------------

class Book : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineOnce();
        AllocateHashTable(1);
        ASSERT_TRUE(PositionFromText(kInitial));
    }
    // Each test's book is closed in TearDown, so a test never starts with the previous test's book
    // loaded.
    void TearDown() override { CloseBook(); }

    // The root moves of the start position and the key of the position after
    // each, worked out from its text with the independent key derivation.
    struct RootMove {
        std::string text;
        uint64_t keyAfter;
    };
    // After each root move, the engine's PositionKey is checked against a key computed
    // independently from the position text. SideToMove is flipped so the text names the side that
    // moves next, and flipped back before UnmakeMove.
    std::vector<RootMove> RootMoves() {
        std::vector<RootMove> out;
        ResetMoveList();
        GenLegalMoves();
        const ReferenceKeys ref;
        for (MoveRecord* m = MoveStack; m < MoveStackFree; ++m) {
            MakeMove(m, 0);
            SideToMove ^= 1;
            out.push_back({TextOf(*m), ref.KeyOf(CurrentPositionText())});
            EXPECT_EQ(PositionKey, out.back().keyAfter) << "the engine's key after " << out.back().text;
            SideToMove ^= 1;
            UnmakeMove(m);
        }
        // The list is emptied again so later move generation starts from a clean stack.
        ResetMoveList();
        return out;
    }

    // Writes a book of (key, weight) records sorted by signed key.
    void WriteBook(const std::string& path, std::vector<std::pair<uint64_t, int32_t>> entries,
                   size_t trailingBytes = 0) {
        // The book must be sorted by key read as a signed 64-bit number, which is the order
        // BookLookup searches in.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return static_cast<int64_t>(a.first) < static_cast<int64_t>(b.first);
        });
        std::vector<uint8_t> bytes;
        for (const auto& [key, weight] : entries) {
            uint8_t rec[16];
            // The fourth field fills out the 16 bytes and is not used by any lookup in these
            // tests.
            EncodeBookRecord({static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), weight, 0xDEADBEEF}, rec);
            bytes.insert(bytes.end(), rec, rec + 16);
        }
        // The trailing bytes are 0x5A filler and form no whole record, to test how malformed
        // lengths are handled.
        bytes.insert(bytes.end(), trailingBytes, 0x5A);
        WriteBytes(path, bytes);
    }

    // Loads a book quietly; returns what LoadBook printed.
    std::string Load(const std::string& path, int64_t* records = nullptr) {
        testing::internal::CaptureStdout();
        // LoadBook returns the record count and prints it, so stdout is captured to keep the test
        // output quiet and to check the message.
        const int64_t n = LoadBook(path.c_str());
        if (records) *records = n;
        return testing::internal::GetCapturedStdout();
    }

    // The weight BookLookup gives after each root move, by move text.
    std::map<std::string, int32_t> LookUpEveryRootMove() {
        std::map<std::string, int32_t> out;
        ResetMoveList();
        GenLegalMoves();
        for (MoveRecord* m = MoveStack; m < MoveStackFree; ++m) {
            MakeMove(m, 0);
            // BookLookup reads the key of the position after the move, and gives 0 when that key
            // is not in the book.
            out[TextOf(*m)] = BookLookup();
            UnmakeMove(m);
        }
        ResetMoveList();
        return out;
    }

    // ChooseBookMove over the root moves; the chosen move's text or "".
    std::string Choose() {
        ResetMoveList();
        GenLegalMoves();
        testing::internal::CaptureStdout();
        // ChooseBookMove prints its choice, which is discarded here. A null result means no book
        // move was chosen.
        MoveRecord* m = ChooseBookMove(MoveStack);
        testing::internal::GetCapturedStdout();
        return m ? TextOf(*m) : "";
    }

    TempFolder folder_;
};

TEST_F(Book, FindsPositionKeysInASignedSortedBook) {
    const std::vector<RootMove> moves = RootMoves();
    ASSERT_EQ(moves.size(), 7u);
    // Three book moves among unrelated keys on both sides of zero, so the
    // search must follow the signed order.
    std::vector<std::pair<uint64_t, int32_t>> entries = {
        {moves[1].keyAfter, 40}, {moves[4].keyAfter, 7}, {moves[6].keyAfter, 1000}};
    std::mt19937_64 rng(99);
    for (int i = 0; i < 200; ++i) entries.push_back({rng(), 3});
    // This key is the smallest signed key and the next one is the largest, so the search must
    // reach both ends of the file.
    entries.push_back({0x8000000000000000ull, 5});
    entries.push_back({0x7FFFFFFFFFFFFFFFull, 6});
    const std::string path = folder_.File("book.bk");
    WriteBook(path, entries);
    int64_t records = 0;
    EXPECT_EQ(Load(path, &records), "205 positions in book\n");
    EXPECT_EQ(records, 205);
    EXPECT_EQ(BookSize, 205 * 16);
    const auto weights = LookUpEveryRootMove();
    for (size_t i = 0; i < moves.size(); ++i) {
        const int32_t expected = i == 1 ? 40 : i == 4 ? 7 : i == 6 ? 1000 : 0;
        EXPECT_EQ(weights.at(moves[i].text), expected) << moves[i].text;
    }
    // The extreme keys are found too.
    PositionKey = 0x8000000000000000ull;
    EXPECT_EQ(BookLookup(), 5);
    PositionKey = 0x7FFFFFFFFFFFFFFFull;
    EXPECT_EQ(BookLookup(), 6);
}

TEST_F(Book, MalformedAndMissingBooksFindNothingOrOnlyWholeRecords) {
    const std::vector<RootMove> moves = RootMoves();
    struct Case {
        const char* what;
        size_t records;
        size_t trailing;
        const char* printed;
    } cases[] = {
        {"trailing bytes after whole records", 7, 9, "7 positions in book\n"},
        {"one record and a half", 1, 8, "1 positions in book\n"},
        {"shorter than a record", 0, 10, "0 positions in book\n"},
        {"empty", 0, 0, "0 positions in book\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<uint64_t, int32_t>> entries;
        // Each record gets a non-zero weight, so the number of moves found must equal the number
        // of whole records.
        for (size_t i = 0; i < c.records; ++i) entries.push_back({moves[i].keyAfter, static_cast<int32_t>(i + 1)});
        const std::string path = folder_.File("odd.bk");
        WriteBook(path, entries, c.trailing);
        EXPECT_EQ(Load(path), c.printed);
        const auto weights = LookUpEveryRootMove();
        int found = 0;
        for (const auto& [text, weight] : weights) found += weight != 0;
        EXPECT_EQ(found, static_cast<int>(c.records));
    }
    EXPECT_EQ(Load(folder_.File("missing.bk")), "0 positions in book\n");
    EXPECT_EQ(BookLookup(), 0);
    EXPECT_EQ(Choose(), "");
    // When no book is loaded, failing to find a move does not count as a miss.
    EXPECT_EQ(BookMissCount, 0) << "no book is no miss";
    EXPECT_EQ(Load(folder_.Path()), "0 positions in book\n") << "a folder";
    EXPECT_EQ(BookLookup(), 0);
}

TEST_F(Book, ChoosesAmongPositiveWeightsAndHalvesLargeSums) {
    const std::vector<RootMove> moves = RootMoves();
    const std::string path = folder_.File("c.bk");
    // One book move: always chosen; the other moves get ordering key 0.
    WriteBook(path, {{moves[2].keyAfter, 12}});
    Load(path);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Choose(), moves[2].text);
    // The chosen move's sortKey is its weight, and moves that are not in the book get 0.
    EXPECT_EQ(MoveStack[2].sortKey, 12);
    EXPECT_EQ(MoveStack[0].sortKey, 0);

    // 20000 + 20000 is halved once, to 10000 each.
    WriteBook(path, {{moves[0].keyAfter, 20000}, {moves[5].keyAfter, 20000}});
    Load(path);
    const std::string chosen = Choose();
    EXPECT_TRUE(chosen == moves[0].text || chosen == moves[5].text) << chosen;
    // The weight sum of 40000 is halved once, leaving each weight at 10000.
    EXPECT_EQ(MoveStack[0].sortKey, 10000);
    EXPECT_EQ(MoveStack[5].sortKey, 10000);

    // Huge weights neither overflow the sum nor stop the choice.
    WriteBook(path, {{moves[0].keyAfter, INT32_MAX}, {moves[1].keyAfter, INT32_MAX}, {moves[2].keyAfter, 1}});
    Load(path);
    const std::string big = Choose();
    // Neither the huge weights nor their sum may break the choice. The test expects one of the two
    // INT32_MAX moves, not the weight-1 move.
    EXPECT_TRUE(big == moves[0].text || big == moves[1].text) << big;

    // Weights that are not positive are no book moves.
    WriteBook(path, {{moves[3].keyAfter, -100000}, {moves[4].keyAfter, 3}, {moves[6].keyAfter, 0}});
    Load(path);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Choose(), moves[4].text);
    // A weight of zero or below makes no book move, and its sortKey stays 0.
    EXPECT_EQ(MoveStack[3].sortKey, 0);
    WriteBook(path, {{moves[3].keyAfter, -5}, {moves[4].keyAfter, INT32_MIN}});
    Load(path);
    EXPECT_EQ(Choose(), "");
    // When every weight in the book is non-positive, no move is chosen and the call counts as one
    // miss.
    EXPECT_EQ(BookMissCount, 1);
}

TEST_F(Book, BookMovesAreWrittenToStandardOutput) {
    const std::vector<RootMove> moves = RootMoves();
    const std::string path = folder_.File("o.bk");
    WriteBook(path, {{moves[3].keyAfter, 25}});
    Load(path);
    ResetMoveList();
    GenLegalMoves();
    testing::internal::CaptureStdout();
    ChooseBookMove(MoveStack);
    // A chosen move is printed as its text, a tab, its weight, and a newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), moves[3].text + "\t25\n");
}

TEST_F(Book, TheFourthMissGivesTheBookUpUntilItIsLoadedAgain) {
    const std::vector<RootMove> moves = RootMoves();
    const std::string path = folder_.File("m.bk");
    WriteBook(path, {{moves[0].keyAfter, 10}});
    Load(path);
    // An empty root list is a miss too.
    ResetMoveList();
    // An empty root list returns null and still counts as a miss.
    EXPECT_EQ(ChooseBookMove(MoveStack), nullptr);
    EXPECT_EQ(BookMissCount, 1);
    // A position out of the book.
    ASSERT_TRUE(PositionFromText(PositionOf({"c3"}, {}, {"f6"}, {}, 'w').c_str()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Choose(), "");
    // The first miss came from the empty list, and these three bring the count to 4.
    EXPECT_EQ(BookMissCount, 4);
    // Back at the start, where the book has a move: given up, also across a
    // new game.
    SetInitialPosition();
    // After the fourth miss, the book is not consulted even in a position it contains, and the
    // count stays at 4.
    EXPECT_EQ(Choose(), "");
    EXPECT_EQ(BookMissCount, 4);
    Load(path);
    // Loading the book again resets the miss count, and the book's move is found again.
    EXPECT_EQ(BookMissCount, 0);
    EXPECT_EQ(Choose(), moves[0].text);
}

}  // namespace

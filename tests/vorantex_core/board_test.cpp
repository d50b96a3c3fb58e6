// The engine board: set-up, texts, make and unmake.
#include <random>

#include "random_positions.h"
#include "test_support.h"

namespace {

using namespace vxtest;

const char* const kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineOnce();
        ResetMoveList();
    }
};

TEST_F(BoardTest, InitialPositionFromBothSetUpsIsTheSame) {
    GamePly = 37;
    SetInitialPosition();
    EXPECT_EQ(GamePly, 0) << "a new game starts the game ply again";
    EXPECT_TRUE(BoardConsistent());
    EXPECT_EQ(CurrentPositionText(), kInitial);
    EXPECT_EQ(Material, 0);
    EXPECT_EQ(SideToMove, 1);
    EXPECT_EQ(WhiteListEnd - WhiteList, 12);
    EXPECT_EQ(BlackListEnd - BlackList, 12);
    const Snapshot fromStart = TakeSnapshot();

    GamePly = 5;
    ASSERT_TRUE(PositionFromText(kInitial));
    EXPECT_EQ(GamePly, 0);
    EXPECT_TRUE(BoardConsistent());
    EXPECT_TRUE(TakeSnapshot() == fromStart);
    EXPECT_EQ(PositionKey, ReferenceKeys().KeyOf(kInitial));
}

TEST_F(BoardTest, SetUpEmptiesTheTranspositionTable) {
    SetInitialPosition();
    StoreHash(3, 10, HashExact, 0, 28, 24);
    ASSERT_EQ(EntryKey(HashSlot(PositionKey)), PositionKey);
    ASSERT_TRUE(PositionFromText(kInitial));
    const HashEntry& e = HashSlot(PositionKey);
    EXPECT_EQ(EntryKey(e), 0u);
    EXPECT_EQ(e.depth, kEmptyDepth);
    EXPECT_EQ(e.flags, 0);
}

TEST_F(BoardTest, SideCharacterOtherThanLowerWMeansBlack) {
    for (const char* side : {"w", "b", "W", "B", "x", ""}) {
        std::string text = std::string(32, '.') + side;
        text[IndexOfCell(CellOf("c3"))] = 'w';
        ASSERT_TRUE(PositionFromText(text.c_str()));
        EXPECT_EQ(SideToMove, std::string(side) == "w" ? 1 : 0) << "side '" << side << "'";
        EXPECT_EQ(PositionKey, ReferenceKeys().KeyOf(text)) << side;
    }
}

TEST_F(BoardTest, UnknownCharactersAndShortTextsKeepTheCellsContent) {
    SetInitialPosition();
    // 'x' on square 1 (b8, a black man) and on square 21 (a3, a white man),
    // a king on square 13 (a5).
    std::string text = kInitial;
    text[0] = 'x';
    text[12] = 'W';
    text[20] = 'x';
    ASSERT_TRUE(PositionFromText(text.c_str()));
    EXPECT_EQ(CurrentPositionText(), "bbbbbbbbbbbbW.......wwwwwwwwwwwww");
    EXPECT_TRUE(BoardConsistent());
    EXPECT_EQ(Material, kKingValue);
    EXPECT_EQ(PositionKey, KeyOfPosition());

    // A text that ends after ten squares: the rest keep their content and
    // Black is to move.
    ASSERT_TRUE(PositionFromText(".........."));
    EXPECT_EQ(CurrentPositionText(), "..........bbW.......wwwwwwwwwwwwb");
    EXPECT_TRUE(BoardConsistent());
    EXPECT_EQ(Material, MaterialFromBoard());
    EXPECT_EQ(PositionKey, KeyOfPosition());
    ASSERT_TRUE(PositionFromText(""));
    EXPECT_EQ(CurrentPositionText(), "..........bbW.......wwwwwwwwwwwwb");
}

TEST_F(BoardTest, PositionsTheListsCannotHoldAreRefused) {
    ASSERT_TRUE(PositionFromText(kInitial));
    const Snapshot before = TakeSnapshot();
    // 17 white men; 17 black pieces; and a null text.
    std::string whites = std::string(15, '.') + std::string(17, 'w') + "w";
    std::string blacks = std::string(17, 'B') + std::string(15, '.') + "b";
    EXPECT_FALSE(PositionFromText(whites.c_str()));
    EXPECT_FALSE(PositionFromText(blacks.c_str()));
    EXPECT_FALSE(PositionFromText(nullptr));
    EXPECT_TRUE(TakeSnapshot() == before);
    EXPECT_TRUE(BoardConsistent());
    // Sixteen of a colour still fit.
    std::string sixteen = std::string(16, 'b') + std::string(16, 'W') + "w";
    ASSERT_TRUE(PositionFromText(sixteen.c_str()));
    EXPECT_TRUE(BoardConsistent());
    EXPECT_EQ(Material, 16 * kKingValue - 16 * kManValue);
}

TEST_F(BoardTest, SquareNamesAndMoveTexts) {
    struct Case {
        int cell;
        const char* name;
    } cases[] = {{5, "b8"}, {8, "h8"}, {9, "a7"}, {28, "c3"}, {36, "a1"}, {39, "g1"}, {13, "??"}, {44, "??"}};
    for (const Case& c : cases) {
        char name[kSquareNameSize];
        SquareName(c.cell, name);
        EXPECT_STREQ(name, c.name) << c.cell;
    }

    MoveRecord quiet{};
    quiet.from = &Board[CellOf("c3")];
    quiet.to = &Board[CellOf("d4")];
    EXPECT_EQ(TextOf(quiet), "c3d4");

    MoveRecord capture{};
    capture.from = &Board[CellOf("c3")];
    capture.to = &Board[CellOf("e5")];
    capture.captured[0] = &Board[CellOf("d4")];
    EXPECT_EQ(TextOf(capture), "c3:d4:e5");

    // Twelve captures fill the record without a closing null: 41 characters.
    MoveRecord full{};
    full.from = full.to = &Board[CellOf("c3")];
    for (int k = 0; k < kMaxCaptures; ++k) full.captured[k] = &Board[SquareOrder[k]];
    const std::string text = TextOf(full);
    EXPECT_EQ(text.size(), 41u);
    EXPECT_EQ(text.substr(0, 9), "c3:b8:d8:");
    EXPECT_EQ(text.substr(text.size() - 3), ":c3");

    testing::internal::CaptureStdout();
    WriteMoveToLog(&capture);
    WriteSquareToLog(&Board[CellOf("h8")]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "c3:d4:e5h8");
}

// One move of each kind made and taken back, with the quiet-king flag it
// leaves for its ply.
TEST_F(BoardTest, MakeAndUnmakeRestoreEverythingAndSetTheQuietKingFlag) {
    struct Case {
        const char* what;
        std::string position;
        const char* move;
        uint8_t quietKing;
        int materialChange;  // for the mover, White-relative
    } cases[] = {
        {"white man step", PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), "c3d4", 0, 0},
        {"white king step", PositionOf({}, {"c3"}, {"f6"}, {}, 'w'), "c3b2", 1, 0},
        {"white king capture", PositionOf({}, {"c3"}, {"d4"}, {}, 'w'), "c3:d4:e5", 0, kManValue},
        {"white crowning", PositionOf({"a7"}, {}, {"f6"}, {}, 'w'), "a7b8", 0, kKingValue - kManValue},
        {"white crowning capture of a king", PositionOf({"d6"}, {}, {"f2"}, {"c7"}, 'w'), "d6:c7:b8",
         0, kKingValue - kManValue + kKingValue},
        {"black crowning capture of a king", PositionOf({"f6"}, {"d2"}, {"e3"}, {}, 'b'), "e3:d2:c1",
         0, -(kKingValue - kManValue + kKingValue)},
        {"black king step", PositionOf({"f6"}, {}, {}, {"e3"}, 'b'), "e3f4", 1, 0},
        {"black king loop ending on its origin", PositionOf({"d4", "f4", "f2", "d2"}, {}, {}, {"c3"}, 'b'),
         "c3:d4:f4:f2:d2:c3", 0, -4 * kManValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        GamePly = 3;
        const Snapshot before = TakeSnapshot();
        ResetMoveList();
        GenLegalMoves();
        const MoveRecord* chosen = nullptr;
        for (const MoveRecord* m = MoveStack; m < MoveStackFree; ++m)
            if (TextOf(*m) == c.move) chosen = m;
        ASSERT_NE(chosen, nullptr) << "move " << c.move << " not generated";
        QuietKingMove[QuietKingIndex(2)] = 7;
        const double nodes = Nodes;
        MakeMove(chosen, 2);
        EXPECT_EQ(Nodes, nodes + 1);
        EXPECT_EQ(QuietKingMove[QuietKingIndex(2)], c.quietKing);
        EXPECT_EQ(Material - before.material, c.materialChange);
        EXPECT_TRUE(BoardConsistent());
        // The incremental key is the key of the new position with the other
        // side to move.
        SideToMove ^= 1;
        EXPECT_EQ(PositionKey, KeyOfPosition());
        EXPECT_EQ(PositionKey, ReferenceKeys().KeyOf(CurrentPositionText()));
        SideToMove ^= 1;
        UnmakeMove(chosen);
        EXPECT_TRUE(TakeSnapshot() == before);
        EXPECT_TRUE(BoardConsistent());
    }
}

TEST_F(BoardTest, UnmakeAppendsRestoredPiecesToTheOpponentsList) {
    // Black's list holds a5, c5, e3 in set-up order; the capture takes c5,
    // the list's second entry.
    ASSERT_TRUE(PositionFromText(PositionOf({}, {"b4"}, {"a5", "c5", "e3"}, {}, 'w').c_str()));
    ASSERT_EQ(BlackListEnd - BlackList, 3);
    ResetMoveList();
    GenWhiteCaptures();
    ASSERT_EQ(TextsFrom(MoveStack), std::vector<std::string>{"b4:c5:d6"});
    MakeWhiteMove(&MoveStack[0], 0);
    // c5 was removed by moving the last entry (e5) into its place.
    ASSERT_EQ(BlackListEnd - BlackList, 2);
    EXPECT_EQ(CellIndex(BlackList[0]), CellOf("a5"));
    EXPECT_EQ(CellIndex(BlackList[1]), CellOf("e3"));
    UnmakeWhiteMove(&MoveStack[0]);
    EXPECT_EQ(CellIndex(BlackList[2]), CellOf("c5"));
    EXPECT_TRUE(BoardConsistent());
}

TEST_F(BoardTest, QuietKingFlagsNeverRunPastTheTableInLongGames) {
    // However long the game and however deep the search, the flag of a move
    // lands inside the table and is the one read back for that ply.
    ASSERT_TRUE(PositionFromText(PositionOf({}, {"c3"}, {}, {"f6"}, 'w').c_str()));
    ResetMoveList();
    GenLegalMoves();
    const MoveRecord kingStep = MoveStack[0];
    for (int gamePly = 0; gamePly < 3 * kQuietKingMoveSize; gamePly += 7) {
        GamePly = gamePly;
        for (int searchPly : {0, 1, int{kMaxSearchPly} - 1, int{kMaxSearchPly}}) {
            const int i = QuietKingIndex(searchPly);
            ASSERT_GE(i, 0);
            ASSERT_LT(i, kQuietKingMoveSize);
            QuietKingMove[i] = 0;
            MakeWhiteMove(&kingStep, searchPly);
            ASSERT_EQ(QuietKingMove[i], 1);
            // A node one ply deeper reads the entry of the ply before it.
            ASSERT_EQ(QuietKingIndex(searchPly + 1 - 1), i);
            UnmakeWhiteMove(&kingStep);
        }
    }
    EXPECT_TRUE(BoardConsistent());
}

// Random play from the start and from random positions: every generated move
// made and taken back restores the position exactly; the incremental key
// always equals the key from scratch; a whole game taken back returns to its
// start.
class RandomPlay : public BoardTest {
protected:
    std::mt19937 rng{12345};

    void PlayOut(int maxPlies) {
        const Snapshot start = TakeSnapshot();
        std::vector<MoveRecord> played;
        for (int ply = 0; ply < maxPlies; ++ply) {
            MoveRecord* first = MoveStackFree;
            const int n = GenLegalMoves();
            if (n == 0) break;
            for (MoveRecord* m = first; m < MoveStackFree; ++m) {
                const Snapshot before = TakeSnapshot();
                // Every capture takes distinct pieces of the opponent.
                std::vector<BoardCell*> taken;
                for (int k = 0; k < kMaxCaptures && m->captured[k]; ++k) taken.push_back(m->captured[k]);
                std::sort(taken.begin(), taken.end());
                ASSERT_TRUE(std::adjacent_find(taken.begin(), taken.end()) == taken.end()) << TextOf(*m);
                MakeMove(m, ply);
                SideToMove ^= 1;
                ASSERT_TRUE(BoardConsistent()) << TextOf(*m);
                ASSERT_EQ(PositionKey, KeyOfPosition()) << TextOf(*m);
                ASSERT_EQ(Material, MaterialFromBoard()) << TextOf(*m);
                SideToMove ^= 1;
                UnmakeMove(m);
                ASSERT_TRUE(TakeSnapshot() == before) << TextOf(*m);
                ASSERT_TRUE(BoardConsistent());
            }
            std::uniform_int_distribution<int> pick(0, n - 1);
            played.push_back(first[pick(rng)]);
            MoveStackFree = first;
            MakeMove(&played.back(), ply);
            SideToMove ^= 1;
        }
        while (!played.empty()) {
            SideToMove ^= 1;
            UnmakeMove(&played.back());
            played.pop_back();
        }
        ASSERT_TRUE(TakeSnapshot() == start);
        ASSERT_TRUE(BoardConsistent());
    }
};

TEST_F(RandomPlay, GamesFromTheStart) {
    for (int game = 0; game < 40; ++game) {
        SetInitialPosition();
        ASSERT_NO_FATAL_FAILURE(PlayOut(150));
    }
}

TEST_F(RandomPlay, GamesFromRandomPositions) {
    for (int game = 0; game < 150; ++game) {
        const std::string position = rref::KingRichPosition(rng, 12, 25);
        SCOPED_TRACE(position);
        ASSERT_TRUE(PositionFromText(position.c_str()));
        ASSERT_EQ(PositionKey, ReferenceKeys().KeyOf(position));
        ASSERT_EQ(Material, MaterialFromBoard());
        ASSERT_NO_FATAL_FAILURE(PlayOut(60));
    }
}

}  // namespace

// Zetpel's board and Russian move generation against published perft counts
// and, move by move, against the shared independent reference.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <random>

#include "board.h"
#include "draughts_reference.h"
#include "engine.h"
#include "zetpel_test_util.h"

using namespace zetpel;

namespace {

// ResetBoard first, then SetupPosition, which must return 0; a failed ASSERT leaves only this
// helper.
void SetUpPosition(const char* text) {
    ResetBoard();
    ASSERT_EQ(SetupPosition(text), 0);
}

// Board cells, piece lists, counts and bitboards agree with each other.
void ExpectConsistent() {
    // Recounts men, kings and their square bits from the piece lists. Entry 0 of each list is
    // skipped; pieces occupy entries 1 to entryCount - 1.
    int men[2] = {0, 0}, kings[2] = {0, 0};
    uint32_t menB[2] = {0, 0}, kingB[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        for (int e = 1; e < entryCount[c]; ++e) {
            const PieceEntry& p = pieces[c][e];
            // Each listed piece must be uncaptured and stand on a cell holding its own colour, and
            // that cell's index must point back to its entry.
            ASSERT_FALSE(p.captured) << "colour " << c << " entry " << e;
            ASSERT_EQ(board[p.cell].content, c) << "entry " << e;
            ASSERT_EQ(board[p.cell].index, e);
            // The conditional picks which array, kings or men, receives this piece's count and
            // bit.
            ++(p.king ? kings : men)[c];
            (p.king ? kingB : menB)[c] |= SquareBit(p.cell);
        }
        EXPECT_EQ(men[c], menCount[c]);
        EXPECT_EQ(kings[c], kingCount[c]);
        EXPECT_EQ(menB[c], menBits[c]);
        EXPECT_EQ(kingB[c], kingBits[c]);
    }
    int occupied = 0;
    // Content 0 or 1 is a piece of that colour. Counting over all 120 cells catches a piece left
    // on the board without a list entry.
    for (int cell = 0; cell < 120; ++cell) occupied += board[cell].content < 2;
    EXPECT_EQ(occupied, men[0] + men[1] + kings[0] + kings[1]);
}

std::vector<std::string> ReferenceTexts(const std::string& position) {
    std::vector<std::string> out;
    // The reference builds its own position from the same text, so both generators see only what
    // the text says.
    for (const rref::Move& m : rref::Generator(rref::FromText(position)).LegalMoves()) out.push_back(rref::MoveText(m));
    return out;
}

// The engine's moves and the reference's for one position, as sorted lists
// (duplicates kept, so a move generated twice shows).
void ExpectAgreement(const std::string& position) {
    SetUpPosition(position.c_str());
    GenerateRootMoves();
    std::vector<std::string> engine = zt::RootMoveTexts(), reference = ReferenceTexts(position);
    std::sort(engine.begin(), engine.end());
    std::sort(reference.begin(), reference.end());
    ASSERT_EQ(engine, reference) << position;
}

}  // namespace

TEST(ZetpelPerft, InitialPositionMatchesPublishedCounts) {
    // Depths 1 to 7, each starting again from ResetBoard.
    const uint64_t expected[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    for (int depth = 1; depth <= 7; ++depth) {
        ResetBoard();
        EXPECT_EQ(Perft(depth), expected[depth - 1]) << "depth " << depth;
    }
}

TEST(ZetpelPerft, KingsCaptureOrdersCount) {
    // Flying kings in the middle of crowded positions, checked against the
    // reference's own perft.
    const char* positions[] = {
        "........b.b.....W...b.b.........w",
        ".B......w.w..W..b.b.....w.w.....b",
        "b.b.B...w...W..w..b..w...B.w...Ww",
    };
    for (const char* p : positions) {
        for (int depth = 1; depth <= 4; ++depth) {
            SetUpPosition(p);
            // The position is set up again for every depth and compared with the reference's perft
            // of the same text and depth.
            EXPECT_EQ(Perft(depth), rref::Perft(rref::FromText(p), depth)) << p << " depth " << depth;
        }
    }
}

TEST(ZetpelMoves, StartPositionInListOrder) {
    ResetBoard();
    // The seven moves come in generation order: the men from a3 to g3 in turn, each man's left
    // step before its right.
    ASSERT_EQ(GenerateRootMoves(), 7);
    std::vector<std::string> texts;
    char buf[kMoveTextSize];
    for (int i = 0; i < 7; ++i) {
        MoveToText(&moveStack[i], buf);
        texts.push_back(buf);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a3b4", "c3b4", "c3d4", "e3d4", "e3f4", "g3f4", "g3h4"}));
}

using zt::Position;

// Reads the first RootMoveCount records of moveStack unsorted, so tests that check generation
// order use this rather than ExpectAgreement.
std::vector<std::string> EngineTexts() {
    std::vector<std::string> texts;
    char buf[kMoveTextSize];
    for (int i = 0; i < RootMoveCount(); ++i) {
        MoveToText(&moveStack[i], buf);
        texts.push_back(buf);
    }
    return texts;
}

TEST(ZetpelMoves, RuleFixtures) {
    struct Fixture {
        const char* name;
        std::string position;
        std::vector<std::string> expected;  // in generation order
        std::vector<bool> promotion;
    };
    const std::vector<Fixture> fixtures = {
        {"a man captures backwards when nothing else captures", Position({"d4w", "c3b", "h8b"}, 'w'),
         {"d4:c3:b2"}, {false}},
        {"a black man captures backwards too", Position({"e5b", "f6w", "a1w"}, 'b'), {"e5:f6:g7"}, {false}},
        {"a man crowned during a capture goes on as a king", Position({"b6w", "c7b", "f6b"}, 'w'),
         {"b6:c7:f6:g5", "b6:c7:f6:h4"}, {true, true}},
        {"a man crowned with nothing more to take stops on the last row", Position({"b6w", "c7b", "h2b"}, 'w'),
         {"b6:c7:d8"}, {true}},
        {"a black man crowned during a capture goes on as a king", Position({"e3b", "d2w", "b2w"}, 'b'),
         {"e3:d2:b2:a3"}, {true}},
        {"only landing squares from which the king goes on", Position({"a1W", "c3b", "f4b"}, 'w'),
         {"a1:c3:f4:g3", "a1:c3:f4:h2"}, {false, false}},
        {"every landing square when none goes on", Position({"a1W", "c3b", "h2b"}, 'w'),
         {"a1:c3:d4", "a1:c3:e5", "a1:c3:f6", "a1:c3:g7", "a1:c3:h8"}, {false, false, false, false, false}},
        {"quiet king moves: +11, +9, -11, -9, nearest first", Position({"d4W", "a1b"}, 'w'),
         {"d4e3", "d4f2", "d4g1", "d4c3", "d4b2", "d4c5", "d4b6", "d4a7", "d4e5", "d4f6", "d4g7", "d4h8"}, {}},
        {"a white man steps onto the last row crowned", Position({"c7w", "a1b"}, 'w'), {"c7b8", "c7d8"},
         {true, true}},
        {"a black man steps onto the last row crowned", Position({"f2b", "h8w"}, 'b'), {"f2g1", "f2e1"},
         {true, true}},
        {"no pieces: no move", Position({"a1b"}, 'w'), {}, {}},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        SetUpPosition(f.position.c_str());
        const int n = GenerateRootMoves();
        EXPECT_EQ(EngineTexts(), f.expected);
        // Flags are compared only for as many moves as both the fixture and the generator have; an
        // empty vector checks no flag.
        for (size_t i = 0; i < f.promotion.size() && i < static_cast<size_t>(n); ++i)
            EXPECT_EQ(moveStack[i].promotion != 0, f.promotion[i]) << i;
        // After the order check, the sorted comparison with the reference sets the position up
        // again from the same text.
        ExpectAgreement(f.position);
    }
}

TEST(ZetpelMoves, NoMoveReturnsFalse) {
    // The h8 man cannot step, and g7 cannot be jumped with f6 behind it.
    SetUpPosition(Position({"h8w", "g7b", "f6b"}, 'w').c_str());
    // The h8 man is blocked and White has nothing to capture, so generation at ply 1 reports
    // false. With no White piece at all it reports false for either value of the second argument.
    EXPECT_FALSE(GenerateMovesWhite(1, false));
    SetUpPosition(Position({"a1b"}, 'w').c_str());
    EXPECT_FALSE(GenerateMovesWhite(1, false));
    EXPECT_FALSE(GenerateMovesWhite(1, true));
}

// Full state snapshot for make/unmake checks.
struct State {
    std::vector<int> cells;
    std::vector<int> entries;
    std::vector<int> counts;
    std::vector<uint32_t> bits;
    uint32_t key;
    int depth;
    bool operator==(const State&) const = default;
};
// Empty cells record only their content, so an index left on an empty cell is never compared.
// DepthLimit is included because a capture raises it.
State Snapshot() {
    State s{};
    for (int c = 0; c < 120; ++c) {
        s.cells.push_back(board[c].content);
        if (board[c].content < 2) s.cells.push_back(board[c].index);
    }
    for (int c = 0; c < 2; ++c)
        for (int e = 1; e < entryCount[c]; ++e) {
            // Every entry up to entryCount is recorded with its captured flag, so a make that
            // leaves a flag set shows as a difference.
            s.entries.push_back(pieces[c][e].king);
            s.entries.push_back(pieces[c][e].captured);
            s.entries.push_back(pieces[c][e].cell);
        }
    s.counts = {entryCount[0], entryCount[1], menCount[0], menCount[1], kingCount[0], kingCount[1]};
    s.bits = {menBits[0], menBits[1], kingBits[0], kingBits[1]};
    s.key = positionKey;
    s.depth = DepthLimit;
    return s;
}

template <int C>
void MakeUnmakeEveryRootMove() {
    // Every root move is made and unmade from the same starting state, and after each pair the
    // whole snapshot must equal it. The colour is a template argument, fixed at compile time.
    const State before = Snapshot();
    for (int i = 0; i < RootMoveCount(); ++i) {
        MakeSearchMove<C>(i);
        UnmakeSearchMove<C>(i);
        ASSERT_TRUE(Snapshot() == before) << "move " << i << " of " << zt::EnginePositionText();
    }
}

void MakeUnmakeEveryRootMove() {
    // Chooses the instantiation from sideToMove at run time.
    if (sideToMove == kWhite)
        MakeUnmakeEveryRootMove<kWhite>();
    else
        MakeUnmakeEveryRootMove<kBlack>();
}

TEST(ZetpelMoves, KingCaptureEndingOnItsOwnSquare) {
    const std::string position = Position({"d4W", "e5b", "e7b", "c7b", "c5b"}, 'w');
    ExpectAgreement(position);
    SetUpPosition(position.c_str());
    GenerateRootMoves();
    const std::vector<std::string> texts = EngineTexts();
    const auto it = std::find(texts.begin(), texts.end(), "d4:e5:e7:c7:c5:d4");
    ASSERT_NE(it, texts.end());
    const int index = static_cast<int>(it - texts.begin());
    // Starting at 5 makes the capture's extension visible as 6 after the make, and the snapshot
    // taken here checks that unmake restores it.
    DepthLimit = 5;
    const State before = Snapshot();
    MakeSearchMove<kWhite>(index);
    // The king takes e5, e7, c7 and c5 and lands on d4 again, so d4 holds White and the king bits
    // are that one square.
    EXPECT_EQ(board[CellOfName("d4")].content, kWhite);
    EXPECT_EQ(kingBits[kWhite], SquareBit(CellOfName("d4")));
    EXPECT_EQ(menCount[kBlack], 0);
    EXPECT_EQ(DepthLimit, 6);  // a capture extends the search
    UnmakeSearchMove<kWhite>(index);
    EXPECT_TRUE(Snapshot() == before);

    // Played at the root, every captured piece leaves Black's list.
    GenerateRootMoves();
    // FindMove is called after a fresh GenerateRootMoves, as everywhere in this file.
    ASSERT_TRUE(FindMove("d4:e5:e7:c7:c5:d4"));
    // Black had five entries, entry 0 and four men. After the root capture only entry 0 is left,
    // so the count is 1.
    EXPECT_EQ(entryCount[kBlack], 1);
    ExpectConsistent();
}

TEST(ZetpelMoves, CaptureTextInAnotherOrderIsNotFound) {
    // c3 takes d4 and f6 in that order; the same squares in the other order
    // are not one of its moves, and the position stays as it was.
    SetUpPosition(Position({"c3w", "d4b", "f6b", "a7b"}, 'w').c_str());
    GenerateRootMoves();
    ASSERT_EQ(EngineTexts(), std::vector<std::string>{"c3:d4:f6:g7"});
    const State before = Snapshot();
    // A wrong capture order, a plain-move text for a capture and an empty text all fail without
    // touching the board.
    EXPECT_FALSE(FindMove("c3:f6:d4:g7"));
    EXPECT_FALSE(FindMove("c3g7"));
    EXPECT_FALSE(FindMove(""));
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_TRUE(FindMove("c3:d4:f6:g7"));
    EXPECT_EQ(zt::EnginePositionText(), Position({"g7w", "a7b"}, 'w'));  // the caller toggles the side
    ExpectConsistent();
}

TEST(ZetpelMoves, SetupReadsUpToTheEndAndKeepsTwelvePerColour) {
    ResetBoard();
    // Short text: the squares it names, the rest empty, Black to move.
    EXPECT_EQ(SetupPosition("wW"), 0);
    // Two squares are named and the other thirty read as empty. With no side character, Black is
    // to move.
    EXPECT_EQ(zt::EnginePositionText(), std::string("wW") + std::string(30, '.') + "b");
    ResetBoard();
    EXPECT_EQ(SetupPosition(nullptr), 0);
    // With a null text nothing is placed: entryCount 1 is entry 0 alone, with no White piece.
    EXPECT_EQ(entryCount[kWhite], 1);
    // Unknown characters are empty squares; any side character but 'w' is Black.
    ResetBoard();
    // Of thirty-three characters, 'x' and '?' become empty squares. The last one, 'W', is the side
    // character and is not 'w', so Black moves.
    EXPECT_EQ(SetupPosition("xw?B............................W"), 0);
    EXPECT_EQ(zt::EnginePositionText(), ".w.B" + std::string(28, '.') + "b");
    ExpectConsistent();
    // Thirteen white pieces: the thirteenth is left off and the lists stay whole.
    ResetBoard();
    // Thirty-two 'w's and a 'w' side character: only entries 1 to 12 are filled, so entryCount is
    // 13, and the call returns 20 rather than 0.
    EXPECT_EQ(SetupPosition("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"), 20);
    EXPECT_EQ(entryCount[kWhite], 13);
    EXPECT_EQ(menCount[kWhite], 12);
    EXPECT_EQ(sideToMove, kWhite);
    ExpectConsistent();
    GenerateRootMoves();
    // Make and unmake must also hold on this clipped setup.
    MakeUnmakeEveryRootMove();
}

TEST(ZetpelMoves, RandomKingRichPositionsAgreeWithTheReference) {
    // A fixed seed gives the same 3000 positions on every run.
    std::mt19937 rng(20261217);
    int positions = 0, captures = 0, crownings = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text(32, '.');
        // One to seven pieces a side, each a king with probability 55 in 100.
        const int whites = 1 + static_cast<int>(rng() % 7), blacks = 1 + static_cast<int>(rng() % 7);
        for (int k = 0; k < whites + blacks; ++k) {
            const bool white = k < whites;
            const bool king = rng() % 100 < 55;
            int sq;
            do sq = static_cast<int>(rng() % 32);
            while (text[sq] != '.' || (!king && white && sq < 4) || (!king && !white && sq >= 28));
            text[sq] = white ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
        }
        text += (rng() & 1) ? 'w' : 'b';
        ExpectAgreement(text);
        // ExpectAgreement's ASSERT only leaves the helper, so the test stops here on its failure.
        if (HasFatalFailure()) return;
        ++positions;
        // Captures are compulsory in Russian draughts, so a capture as the first root move marks a
        // capturing position.
        if (RootMoveCount() && Captures(moveStack[0])) ++captures;
        for (int i = 0; i < RootMoveCount(); ++i) crownings += Captures(moveStack[i]) && moveStack[i].promotion;
        MakeUnmakeEveryRootMove();
        if (HasFatalFailure()) return;
    }
    // The sample really exercises captures and crowning captures.
    EXPECT_GT(captures, 500);
    EXPECT_GT(crownings, 20);
    printf("%d positions agree with the reference (%d with captures, %d crowning captures)\n", positions, captures,
           crownings);
}

TEST(ZetpelMoves, RandomGamesKeepTheListsConsistent) {
    std::mt19937 rng(7);
    int compared = 0, moves = 0;
    for (int game = 0; game < 200; ++game) {
        ResetBoard();
        // The engine's own list check prints no error line along the game.
        zt::StdoutCapture diagrams;
        for (int ply = 0; ply < 150; ++ply) {
            const std::string position = zt::EnginePositionText();
            std::vector<std::string> reference = ReferenceTexts(position);
            GenerateRootMoves();
            std::vector<std::string> engine = zt::RootMoveTexts();
            std::sort(reference.begin(), reference.end());
            std::vector<std::string> sorted = engine;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted, reference) << position;
            ++compared;
            moves += static_cast<int>(engine.size());
            // A side with no move ends the game.
            if (engine.empty()) break;
            MakeUnmakeEveryRootMove();
            ASSERT_FALSE(HasFatalFailure());
            // The pick indexes the unsorted engine list, which is in moveStack order, so the text
            // made from moveStack[pick] is that same move.
            const int pick = static_cast<int>(rng() % engine.size());
            char text[kMoveTextSize];
            MoveToText(&moveStack[pick], text);
            ASSERT_TRUE(FindMove(text)) << text;
            // FindMove leaves the side to move as it was, so the test toggles it.
            sideToMove = 1 - sideToMove;
            ExpectConsistent();
            ASSERT_FALSE(HasFatalFailure());
            PrintBoard();
        }
        const std::string out = diagrams.Text();
        ASSERT_EQ(out.find("Error"), std::string::npos) << out;
        // Diagram rows start with two tabs, so their absence means PrintBoard printed nothing.
        ASSERT_NE(out.find("\t\t"), std::string::npos);
    }
    printf("%d positions of 200 random games agree with the reference (%d moves)\n", compared, moves);
}

TEST(ZetpelMoves, FullMoveStackIsNeverOverrun) {
    // Generation at a ply whose records start near the end of the stack
    // stops at its end and says so (the search then scores the node as a
    // leaf); nothing is written past it.
    ResetBoard();
    // The start position has seven moves, but only four records fit from this bound. Generation
    // still reports moves, sets moveStackFull and ends the next ply's records at the stack's end.
    plyBound[5] = kMoveStackSize - 4;
    moveStackFull = false;
    EXPECT_TRUE(GenerateMovesWhite(5, false));
    EXPECT_TRUE(moveStackFull);
    EXPECT_EQ(plyBound[6], kMoveStackSize);
    // A capture at the very end of the stack likewise.
    SetUpPosition(zt::Position({"d4w", "c3b", "e5b", "h8b"}, 'w').c_str());
    // One record is left while the d4 man can take c3 or e5, so the stack fills again and the
    // bound stops at its end.
    plyBound[7] = kMoveStackSize - 1;
    moveStackFull = false;
    EXPECT_TRUE(GenerateMovesWhite(7, false));
    EXPECT_TRUE(moveStackFull);
    EXPECT_EQ(plyBound[8], kMoveStackSize);
    // The flag is cleared so no later test starts with a full stack reported.
    moveStackFull = false;
}

// The generator's board: colour flip, console print, make and unmake.
#include <gtest/gtest.h>

#include <random>

#include "gen_board.h"
#include "gen_moves.h"
#include "gen_test_util.h"

using gentest::BoardPosition;
using gentest::PositionOf;
using gentest::SetBoard;

namespace {

// Every occupied cell's slot points back to it and the lists hold exactly the
// occupied cells.
void ExpectListsConsistent() {
    // Counts each colour from the cell flags alone, so that a list entry left behind for an
    // emptied cell, or a piece missing from its list, shows up below as a mismatch with the
    // board's own piece counts.
    int white = 0, black = 0;
    for (int c = 0; c < kBoardCells; ++c) {
        // A cell with neither colour bit set (empty or off the board) is skipped, so only occupied
        // cells must own a slot.
        const uint32_t f = Board[c].flags;
        if (f & (CellWhite | CellBlack)) {
            // ASSERT_NE returns from this helper only, which keeps the dereference on the next
            // line from ever running on a null slot.
            ASSERT_NE(Board[c].slot, nullptr) << c;
            // The slot points at the cell's entry in a piece list, and that entry must point back
            // at this very cell.
            EXPECT_EQ(*Board[c].slot, &Board[c]) << c;
            ((f & CellWhite) ? white : black)++;
        }
    }
    // Only the sizes are compared here. The order of the lists is checked separately in the
    // double-flip test.
    EXPECT_EQ(WhitePieceCount(), white);
    EXPECT_EQ(BlackPieceCount(), black);
}

// Draws a square and a kind, and retries on an occupied square, on a white man on squares 0 to 3,
// or on a black man on squares 28 to 31, the rows where it would already be crowned. It can leave
// one side with no pieces, and it never ends if pieces is above 32. Callers pass 2 to 13.
ref::Position RandomPosition(std::mt19937& rng, int pieces) {
    ref::Position p = ref::EmptyPosition();
    const char kinds[4] = {'w', 'W', 'b', 'B'};
    int placed = 0;
    while (placed < pieces) {
        const int s = rng() % 32;
        const char k = kinds[rng() % 4];
        if (p.sq[s] != '.' || (k == 'w' && s < 4) || (k == 'b' && s > 27)) continue;
        p.sq[s] = k;
        ++placed;
    }
    return p;
}

}  // namespace

// Playable cells must read exactly 1, all other cells 0, and both piece lists must be empty.
TEST(GenBoard, ClearBoardMarksOffBoardCells) {
    ClearBoard();
    for (int c = 0; c < kBoardCells; ++c) EXPECT_EQ(Board[c].flags, IsPlayableCell(c) ? 1u : 0u) << c;
    EXPECT_EQ(WhitePieceCount(), 0);
    EXPECT_EQ(BlackPieceCount(), 0);
}

TEST(GenBoard, FlipTurnsRoundAndSwapsColours) {
    // A white man on square 4 becomes a black man on square 27; kings stay kings.
    SetBoard(PositionOf({{9, 'w'}, {5, 'B'}}));
    // Flipping maps square s to 31 − s and swaps the colours. Cell 9, square 4, goes to 27, and
    // cell 5, square 0, goes to 31.
    FlipColours();
    ref::Position expected = ref::EmptyPosition();
    expected.sq[27] = 'b';
    expected.sq[31] = 'W';
    EXPECT_EQ(ref::PositionText(BoardPosition()), ref::PositionText(expected));
    ExpectListsConsistent();
}

TEST(GenBoard, FlipTwiceRestoresCellsWithListsInCellOrder) {
    // A fixed seed makes the 200 positions, of 2 to 11 pieces, the same on every run.
    std::mt19937 rng(7);
    for (int k = 0; k < 200; ++k) {
        const ref::Position p = RandomPosition(rng, 2 + k % 10);
        SetBoard(p);
        FlipColours();
        EXPECT_EQ(BoardPosition(), ref::Flip(p));
        FlipColours();
        ASSERT_EQ(BoardPosition(), p);
        ExpectListsConsistent();
        // Board is one array, so strictly rising pointers mean the lists are in cell order with no
        // duplicates.
        for (BoardCell** q = WhiteList; q + 1 < WhiteEnd; ++q) EXPECT_LT(q[0], q[1]);
        for (BoardCell** q = BlackList; q + 1 < BlackEnd; ++q) EXPECT_LT(q[0], q[1]);
    }
}

TEST(GenBoard, PrintOfTheEmptyBoard) {
    ClearBoard();
    gentest::StdoutCapture out;
    PrintBoard();
    std::string expected = "\n";
    // Even rows start two spaces further in, so each dot sits over a playable cell. The expected
    // text also has one blank line above the rows and one below.
    for (int row = 0; row < 8; ++row) expected += row % 2 == 0 ? "\t\t  .   .   .   . \n" : "\t\t.   .   .   .   \n";
    expected += "\n";
    EXPECT_EQ(out.Stop(), expected);
}

TEST(GenBoard, PrintShowsPiecesAndListFaults) {
    SetBoard(PositionOf({{5, 'W'}, {10, 'w'}, {39, 'B'}, {38, 'b'}}));
    // A list entry whose cell was emptied behind the lists' back, and a cell
    // whose slot no longer points back to it.
    Board[10].flags = CellEmpty;
    // Cell 38 keeps its black man, but its slot now points at cell 39's list entry.
    Board[38].slot = Board[39].slot;
    gentest::StdoutCapture out;
    PrintBoard();
    const std::string text = out.Stop();
    EXPECT_NE(text.find("\t\t  W   .   .   . \n"), std::string::npos) << text;
    // The "+" after b marks cell 38, whose slot no longer points back to it.
    EXPECT_NE(text.find("\t\t.   .   b+   B   \n"), std::string::npos) << text;
    EXPECT_NE(text.find("White piece is not on board\n"), std::string::npos);
    // Both black list entries still point at occupied cells, so no black list fault is reported.
    EXPECT_EQ(text.find("Black piece is not on board\n"), std::string::npos);
}

TEST(GenBoard, MakeAndUnmakeRestoreEveryMove) {
    // Every move of every rule family, made and taken back on random positions.
    std::mt19937 rng(11);
    // Every white generator of every rule family runs on the same position. Each move must leave
    // consistent lists when made and restore the exact position when unmade.
    void (*generators[])() = {GenWhiteMoves,           GenWhiteCaptures,         GenWhiteCapturesRussian,
                              GenWhiteCapturesMajority, GenWhiteMovesCheckers,   GenWhiteCapturesCheckers};
    // There are 400 positions of 2 to 13 pieces, from seed 11.
    for (int k = 0; k < 400; ++k) {
        const ref::Position p = RandomPosition(rng, 2 + k % 12);
        for (auto gen : generators) {
            SetBoard(p);
            // The stack is emptied before each generator, so MoveStack to MoveTop holds only this
            // generator's moves.
            ResetMoveStack();
            gen();
            for (MoveRecord* m = MoveStack; m < MoveTop; ++m) {
                MakeWhiteMove(m);
                ExpectListsConsistent();
                UnmakeWhiteMove(m);
                // This stops at the first failure, since later moves would start from a board that
                // is already wrong.
                ASSERT_EQ(BoardPosition(), p);
                ExpectListsConsistent();
            }
        }
        // Black's captures and un-moves through the black routines.
        for (auto gen : {GenBlackCaptures, GenBlackCapturesRussian, GenBlackUnmoves, GenBlackUnmovesCheckers}) {
            SetBoard(p);
            ResetMoveStack();
            gen();
            for (MoveRecord* m = MoveStack; m < MoveTop; ++m) {
                MakeBlackMove(m);
                ExpectListsConsistent();
                UnmakeBlackMove(m);
                ASSERT_EQ(BoardPosition(), p);
            }
        }
    }
}

TEST(GenBoard, KingCaptureEndingOnItsOwnCell) {
    // A white man on cell 33 takes four black men round a loop back to 33.
    SetBoard(PositionOf({{33, 'W'}, {29, 'b'}, {20, 'b'}, {19, 'b'}, {28, 'b'}}));
    // Zero-initialised, so the unused capture slots are null and the move does not crown.
    MoveRecord m{};
    // From and to are the same cell, so making the move must not clear the landing cell after
    // placing the king there.
    m.from = m.to = &Board[33];
    BoardCell* taken[4] = {&Board[29], &Board[20], &Board[19], &Board[28]};
    for (int k = 0; k < 4; ++k) {
        m.captured[k] = taken[k];
        // Unmake puts each taken piece back with the kind recorded here.
        m.capturedFlags[k] = CellBlackMan;
    }
    const ref::Position before = BoardPosition();
    MakeWhiteMove(&m);
    EXPECT_EQ(Board[33].flags, static_cast<uint32_t>(CellWhiteKing));
    EXPECT_EQ(BlackPieceCount(), 0);
    UnmakeWhiteMove(&m);
    EXPECT_EQ(BoardPosition(), before);
    ExpectListsConsistent();
}

TEST(GenBoard, PromotionIsTakenBack) {
    SetBoard(PositionOf({{9, 'w'}, {30, 'b'}}));
    MoveRecord m{};
    m.from = &Board[9];
    m.to = &Board[5];
    // Making the move turns the man on 9 into a king on 5, and unmaking must put a man, not a
    // king, back on 9.
    m.promotion = 1;
    MakeWhiteMove(&m);
    EXPECT_EQ(Board[5].flags, static_cast<uint32_t>(CellWhiteKing));
    UnmakeWhiteMove(&m);
    EXPECT_EQ(Board[9].flags, static_cast<uint32_t>(CellWhiteMan));
    EXPECT_EQ(Board[5].flags, static_cast<uint32_t>(CellEmpty));
    // The same record, still marked as crowning, is reused for a black man moving 30 to 35.
    m.from = &Board[30];
    m.to = &Board[35];
    MakeBlackMove(&m);
    EXPECT_EQ(Board[35].flags, static_cast<uint32_t>(CellBlackKing));
    UnmakeBlackMove(&m);
    EXPECT_EQ(Board[30].flags, static_cast<uint32_t>(CellBlackMan));
}

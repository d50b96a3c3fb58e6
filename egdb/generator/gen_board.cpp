// The generator's board: placement, colour flip, console print, make/unmake.
#include "gen_board.h"

#include <stdio.h>

// Each thread's cells. A listed piece's slot points at the entry of its colour's list that holds
// the cell, so RemovePiece and MovePiece reach that entry without a search.
constinit thread_local BoardCell Board[kBoardCells] = {};
constinit thread_local BoardCell* WhiteList[kPieceListSize] = {};
constinit thread_local BoardCell** WhiteEnd = nullptr;
constinit thread_local BoardCell* BlackList[kPieceListSize] = {};
constinit thread_local BoardCell** BlackEnd = nullptr;

// Cells 0..4, 13, 22, 31 and 40..44 are off the board (-1). The 32 squares fill the other cells in
// ascending order, eight between each pair of off cells.
const int SquareOfCell[kBoardCells] = {
    -1, -1, -1, -1, -1, 0,  1,  2,  3,  4,  5,  6,  7,  -1, 8,  9,  10, 11, 12, 13, 14, 15, -1,
    16, 17, 18, 19, 20, 21, 22, 23, -1, 24, 25, 26, 27, 28, 29, 30, 31, -1, -1, -1, -1, -1,
};

void ClearBoard() {
    for (int c = 0; c < kBoardCells; ++c) {
        Board[c].flags = IsPlayableCell(c) ? CellEmpty : CellOff;
        Board[c].slot = nullptr;
    }
    WhiteEnd = WhiteList;
    BlackEnd = BlackList;
}

void PlaceWhitePiece(int cell, uint32_t flags) {
    Board[cell].flags = flags;
    Board[cell].slot = WhiteEnd;
    *WhiteEnd++ = &Board[cell];
}

void PlaceBlackPiece(int cell, uint32_t flags) {
    Board[cell].flags = flags;
    Board[cell].slot = BlackEnd;
    *BlackEnd++ = &Board[cell];
}

namespace {

// Removes the entry of cell from a list by moving the list's last entry into it.
inline void RemoveFromList(BoardCell* cell, BoardCell**& end) {
    // Example: with the list A, B, C and A removed, C moves into A's entry, C's slot is pointed
    // there and the end drops, giving C, B. When the cell is itself the last entry, it is written
    // back onto its own entry and only the end moves.
    BoardCell** slot = cell->slot;
    BoardCell* last = *--end;
    *slot = last;
    last->slot = slot;
}

}  // namespace

void RemovePiece(BoardCell* cell) {
    // The flags alone tell the colour, so an empty or off cell returns before its flags are
    // touched. A removed cell keeps its old slot.
    if (cell->flags & CellWhite)
        RemoveFromList(cell, WhiteEnd);
    else if (cell->flags & CellBlack)
        RemoveFromList(cell, BlackEnd);
    else
        return;
    cell->flags = CellEmpty;
}

void FlipColours() {
    // Cell c pairs with cell 44 - c, so 5..21 against 39..23 covers every square once. Cell 22 is
    // off the board and is its own partner.
    for (int c = 5; c <= 21; ++c) {
        BoardCell& a = Board[c];
        BoardCell& b = Board[44 - c];
        if (a.flags != b.flags) {
            const uint32_t f = a.flags;
            a.flags = b.flags;
            b.flags = f;
            BoardCell** s = a.slot;
            a.slot = b.slot;
            b.slot = s;
        }
        // A piece changes colour but keeps its king bit. Empty and off cells carry neither colour
        // bit and stay as they are.
        if (a.flags & (CellWhite | CellBlack)) a.flags ^= CellWhite | CellBlack;
        if (b.flags & (CellWhite | CellBlack)) b.flags ^= CellWhite | CellBlack;
    }
    // After the swap the slots still point into the old colour's list, so both lists are rebuilt
    // in ascending cell order.
    WhiteEnd = WhiteList;
    BlackEnd = BlackList;
    for (int c = 5; c <= 39; ++c) {
        BoardCell* cell = &Board[c];
        if (cell->flags & CellWhite) {
            cell->slot = WhiteEnd;
            *WhiteEnd++ = cell;
        } else if (cell->flags & CellBlack) {
            cell->slot = BlackEnd;
            *BlackEnd++ = cell;
        }
    }
}

std::string BoardText() {
    std::string out = "\n";
    for (int row = 0; row < 8; ++row) {
        out += "\t\t";
        for (int col = 0; col < 8; ++col) {
            const int c = CellTable[row * 8 + col];
            if (c == 0) {
                out += "  ";
                continue;
            }
            const BoardCell* cell = &Board[c];
            const uint32_t f = cell->flags;
            char text = '.';
            if (f & CellWhite)
                text = (f & CellKing) ? 'W' : 'w';
            else if (f & CellBlack)
                text = (f & CellKing) ? 'B' : 'b';
            out += text;
            // '+' marks a piece whose slot does not lead back to its cell, which breaks the rule
            // the list routines keep (*slot == cell).
            if ((f & (CellWhite | CellBlack)) && (cell->slot == nullptr || *cell->slot != cell)) out += '+';
            out += ' ';
        }
        out += '\n';
    }
    for (BoardCell** p = WhiteList; p < WhiteEnd; ++p)
        if ((*p)->flags & CellEmpty) out += "White piece is not on board\n";
    for (BoardCell** p = BlackList; p < BlackEnd; ++p)
        if ((*p)->flags & CellEmpty) out += "Black piece is not on board\n";
    out += '\n';
    return out;
}

void PrintBoard() {
    fputs(BoardText().c_str(), stdout);
    fflush(stdout);
}

namespace {

inline void MovePiece(BoardCell* from, BoardCell* to) {
    // Moving a piece onto its own cell would copy the flags and then clear them, so that case
    // returns early.
    if (from == to) return;
    to->flags = from->flags;
    to->slot = from->slot;
    *to->slot = to;
    from->flags = CellEmpty;
}

}  // namespace

void MakeWhiteMove(const MoveRecord* move) {
    MovePiece(move->from, move->to);
    if (move->promotion) move->to->flags = CellWhiteKing;
    // Captures end at the first null entry or after kMaxCaptures. Each taken piece leaves the
    // black list by swap-with-last, so that list's order changes.
    for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
        BoardCell* cell = move->captured[k];
        RemoveFromList(cell, BlackEnd);
        cell->flags = CellEmpty;
    }
}

void UnmakeWhiteMove(const MoveRecord* move) {
    // The steps run in reverse order: the piece goes back, is demoted if it crowned, then each
    // taken piece gets its saved flags and is appended at the list's end. The list ends up holding
    // the same pieces, possibly in another order.
    MovePiece(move->to, move->from);
    if (move->promotion) move->from->flags = CellWhiteMan;
    for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
        BoardCell* cell = move->captured[k];
        cell->flags = move->capturedFlags[k];
        cell->slot = BlackEnd;
        *BlackEnd++ = cell;
    }
}

void MakeBlackMove(const MoveRecord* move) {
    MovePiece(move->from, move->to);
    if (move->promotion) move->to->flags = CellBlackKing;
    for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
        BoardCell* cell = move->captured[k];
        RemoveFromList(cell, WhiteEnd);
        cell->flags = CellEmpty;
    }
}

void UnmakeBlackMove(const MoveRecord* move) {
    MovePiece(move->to, move->from);
    if (move->promotion) move->from->flags = CellBlackMan;
    for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
        BoardCell* cell = move->captured[k];
        cell->flags = move->capturedFlags[k];
        cell->slot = WhiteEnd;
        *WhiteEnd++ = cell;
    }
}

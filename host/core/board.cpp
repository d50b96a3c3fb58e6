// The host board, its piece lists and the text forms of positions and moves.
#include "board.h"

#include <string.h>

BoardCell Board[kBoardCells];
BoardCell* WhitePieces[kPieceListSize];
BoardCell** WhitePiecesEnd = WhitePieces;
BoardCell* BlackPieces[kPieceListSize];
BoardCell** BlackPiecesEnd = BlackPieces;
uint8_t SideToMove = kWhiteToMove;
int32_t KingMoveCount = 0;

namespace {

// Appends a cell to a list and points its slot at the new entry; false (and
// nothing changed) when the list is full.
bool AppendToList(BoardCell** list, BoardCell**& end, BoardCell* cell) {
    if (end - list >= kPieceListSize) return false;
    *end = cell;
    cell->slot = end;
    ++end;
    return true;
}

// Moves the list's last entry into the cell's entry and shortens the list.
void RemoveFromList(BoardCell**& end, BoardCell* cell) {
    BoardCell** entry = cell->slot;
    --end;
    *entry = *end;
    (*entry)->slot = entry;
}

bool IsOffBoardCell(int cell) { return !IsPlayableCell(cell); }

void AppendNumber(char*& out, int value) {
    if (value >= 10) *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
}

void AppendSquare(char*& out, const BoardCell* cell) {
    SquareName(cell, out);
    out += 2;
}

// The pieces of one colour of a PositionString in PDN form: ",K12" etc.
void AppendFenPieces(char*& out, const char* position, char man, char king) {
    bool first = true;
    for (int i = 0; i < kPlayableSquares; ++i) {
        char c = position[i];
        if (c != man && c != king) continue;
        if (!first) *out++ = ',';
        first = false;
        if (c == king) *out++ = 'K';
        AppendNumber(out, i + 1);
    }
}

}  // namespace

void ClearBoard() {
    for (int i = 0; i < kBoardCells; ++i) {
        Board[i].flags = IsOffBoardCell(i) ? CellOff : CellEmpty;
    }
    WhitePiecesEnd = WhitePieces;
    BlackPiecesEnd = BlackPieces;
}

void SetInitialPosition() {
    KingMoveCount = 0;
    SideToMove = kWhiteToMove;
    ClearBoard();
    for (int cell = 5; cell <= 17; ++cell) {
        if (cell != 13) PlaceBlackMan(cell);
    }
    for (int cell = 27; cell <= 39; ++cell) {
        if (cell != 31) PlaceWhiteMan(cell);
    }
}

void PlaceWhiteMan(int cell) {
    if (AppendToList(WhitePieces, WhitePiecesEnd, &Board[cell])) Board[cell].flags = CellWhiteMan;
}

void PlaceBlackMan(int cell) {
    if (AppendToList(BlackPieces, BlackPiecesEnd, &Board[cell])) Board[cell].flags = CellBlackMan;
}

void RemovePiece(BoardCell* cell) {
    if (cell->flags & CellWhite) {
        RemoveFromList(WhitePiecesEnd, cell);
    } else if (cell->flags & CellBlack) {
        RemoveFromList(BlackPiecesEnd, cell);
    } else {
        return;
    }
    cell->flags = CellEmpty;
}

void PositionStringToBoard(const char* position) {
    for (int i = 0; i < kPlayableSquares; ++i) {
        BoardCell& cell = Board[SquareOrder[i]];
        switch (position[i]) {
            case '.': cell.flags = CellEmpty; break;
            case 'w': cell.flags = CellWhiteMan; break;
            case 'W': cell.flags = CellWhiteKing; break;
            case 'b': cell.flags = CellBlackMan; break;
            case 'B': cell.flags = CellBlackKing; break;
            default: break;
        }
    }
    SideToMove = position[32] == 'w' ? kWhiteToMove : kBlackToMove;
    KingMoveCount = 0;
    WhitePiecesEnd = WhitePieces;
    BlackPiecesEnd = BlackPieces;
    for (int i = 5; i <= 39; ++i) {
        BoardCell* cell = &Board[i];
        bool listed = true;
        if (cell->flags & CellWhite) {
            listed = AppendToList(WhitePieces, WhitePiecesEnd, cell);
        } else if (cell->flags & CellBlack) {
            listed = AppendToList(BlackPieces, BlackPiecesEnd, cell);
        }
        // A piece with no room in its list would be invisible to the move
        // generators and the make/unmake code: keep board and lists in step.
        if (!listed) cell->flags = CellEmpty;
    }
}

void BoardToPositionString(char* out) {
    for (int i = 0; i < kPlayableSquares; ++i) {
        uint32_t flags = Board[SquareOrder[i]].flags;
        char c = '.';
        if (flags & CellWhite) {
            c = (flags & CellKing) ? 'W' : 'w';
        } else if (flags & CellBlack) {
            c = (flags & CellKing) ? 'B' : 'b';
        }
        out[i] = c;
    }
    out[32] = SideToMove == kWhiteToMove ? 'w' : 'b';
    out[33] = '\0';
}

const char* ValidatePositionString(const char* text) {
    if (text == nullptr) return "The position is missing";
    int white = 0;
    int black = 0;
    for (int i = 0; i < kPlayableSquares; ++i) {
        switch (text[i]) {
            case '.': break;
            case 'w':
            case 'W': ++white; break;
            case 'b':
            case 'B': ++black; break;
            case '\0': return "The position is too short: it needs 32 squares and the side to move";
            default: return "A square of the position is not one of '.', 'w', 'W', 'b', 'B'";
        }
    }
    if (text[32] == '\0') return "The position is too short: it needs 32 squares and the side to move";
    if (text[32] != 'w' && text[32] != 'b') return "The side to move of the position is not 'w' or 'b'";
    if (text[33] != '\0') return "The position is too long: it has more than 32 squares and the side to move";
    if (white > 12) return "The position has more than 12 white pieces";
    if (black > 12) return "The position has more than 12 black pieces";
    return nullptr;
}

void PositionStringToFen(const char* position, char* out) {
    *out++ = (position[32] == 'W' || position[32] == 'w') ? 'W' : 'B';
    *out++ = ':';
    *out++ = 'W';
    AppendFenPieces(out, position, 'w', 'W');
    *out++ = ':';
    *out++ = 'B';
    AppendFenPieces(out, position, 'b', 'B');
    *out = '\0';
}

void SquareName(const BoardCell* cell, char* out) {
    int number = CellNumber(cell);
    for (int i = 0; i < 64; ++i) {
        if (CellTable[i] == number) {
            out[0] = static_cast<char>('a' + i % 8);
            out[1] = static_cast<char>('8' - i / 8);
            out[2] = '\0';
            return;
        }
    }
    // Not a playable cell: no name.
    out[0] = '?';
    out[1] = '?';
    out[2] = '\0';
}

bool IsSquareName(const char* name) {
    return name[0] >= 'a' && name[0] <= 'h' && name[1] >= '1' && name[1] <= '8';
}

BoardCell* SquareFromName(const char* name) {
    // The second character is read only when the first is a file letter, so
    // a NUL in the first place stops the reading.
    if (name[0] < 'a' || name[0] > 'h') return &Board[0];
    if (name[1] < '1' || name[1] > '8') return &Board[0];
    return &Board[CellTable[(name[0] - 'a') + ('8' - name[1]) * 8]];
}

void ParseSimpleMove(const char* text, MoveRecord* out) {
    out->from = SquareFromName(text);
    // Read the second name only when the first is whole, so a short text
    // is never read beyond its end.
    out->to = IsSquareName(text) ? SquareFromName(text + 2) : &Board[0];
    out->promotion = 0;
    out->captured[0] = nullptr;
}

int CapturedCount(const MoveRecord* move) {
    int n = 0;
    while (n < kMaxCaptures && move->captured[n] != nullptr) ++n;
    return n;
}

void ShortMoveTextOf(const MoveRecord* move, char* out) {
    AppendSquare(out, move->from);
    *out++ = move->captured[0] != nullptr ? ':' : '-';
    AppendSquare(out, move->to);
    *out = '\0';
}

void FullMoveTextOf(const MoveRecord* move, char* out) {
    AppendSquare(out, move->from);
    if (move->captured[0] != nullptr) {
        int n = CapturedCount(move);
        for (int k = 0; k < n; ++k) {
            *out++ = ':';
            AppendSquare(out, move->captured[k]);
        }
        *out++ = ':';
    }
    AppendSquare(out, move->to);
    *out = '\0';
}

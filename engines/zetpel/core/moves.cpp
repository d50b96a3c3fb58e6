// Russian move generation into the move stack: compulsory captures followed
// to their end, flying kings, men capturing in all four directions and
// crowned at once when a capture reaches the last row (they go on capturing
// as kings). Jumped pieces are only flagged, so they stay on the board,
// block the line and cannot be jumped twice until the move is complete.
#include <initializer_list>

#include "board.h"

namespace zetpel {

namespace {

template <int C>
struct Dir {
    // Forward directions of a man and the crowning test of a landing cell.
    static constexpr int kLeft = C == kWhite ? -11 : +11;
    static constexpr int kRight = C == kWhite ? -9 : +9;
    static bool CrowningCell(int cell) { return C == kWhite ? cell < 30 : cell > 88; }
};

// The two directions at right angles to d, in the order they are tried.
inline void Perpendicular(int d, int* p1, int* p2) {
    switch (d) {
        case -11: *p1 = +9; *p2 = -9; break;
        case -9: *p1 = -11; *p2 = +11; break;
        case +11: *p1 = -9; *p2 = +9; break;
        default: *p1 = +11; *p2 = -11; break;  // +9
    }
}

inline ZetpelMoveRecord* NextRecord() {
    if (writePosition >= kMoveStackSize) {
        moveStackFull = true;
        return nullptr;
    }
    return &moveStack[writePosition++];
}

template <int C>
void WriteCapture(int to, int captures, uint8_t promotion) {
    ZetpelMoveRecord* r = NextRecord();
    if (!r) return;
    r->piece = capturingPiece;
    r->from = pieces[C][capturingPiece].cell;
    r->to = to;
    for (int k = 0; k < captures; ++k) r->captured[k] = captureStack[k];
    r->captured[captures] = 0;
    r->promotion = promotion;
}

template <int C>
bool KingCapture(int cell, int d, int depth, uint8_t promotion) {
    constexpr int O = 1 - C;
    if (depth >= kMaxCaptures) return false;  // cannot happen: twelve pieces at most
    int x = cell + d;
    while (board[x].content == kEmpty) x += d;
    if (board[x].content != O || pieces[O][board[x].index].captured || board[x + d].content != kEmpty) return false;
    const int victim = board[x].index;
    captureStack[depth] = victim;
    pieces[O][victim].captured = 1;

    int p1, p2;
    Perpendicular(d, &p1, &p2);
    bool goesOn = false;
    int last = x + d;
    for (int l = x + d; board[l].content == kEmpty; l += d) {
        if (KingCapture<C>(l, p1, depth + 1, promotion)) goesOn = true;
        if (KingCapture<C>(l, p2, depth + 1, promotion)) goesOn = true;
        last = l;
    }
    if (KingCapture<C>(last, d, depth + 1, promotion)) goesOn = true;
    if (!goesOn) {
        for (int l = x + d; board[l].content == kEmpty; l += d) WriteCapture<C>(l, depth + 1, promotion);
    }
    pieces[O][victim].captured = 0;
    return true;
}

template <int C>
void ManCapture(int cell, int depth) {
    constexpr int O = 1 - C;
    static constexpr int kDirections[4] = {-11, +11, -9, +9};
    bool found = false;
    if (depth < kMaxCaptures) {
        for (int d : kDirections) {
            const int n = cell + d, landing = n + d;
            if (board[n].content != O || pieces[O][board[n].index].captured || board[landing].content != kEmpty)
                continue;
            const int victim = board[n].index;
            captureStack[depth] = victim;
            pieces[O][victim].captured = 1;
            found = true;
            const bool forward = d == Dir<C>::kLeft || d == Dir<C>::kRight;
            if (forward && Dir<C>::CrowningCell(landing)) {
                // Crowned at once: the new king goes on along the one
                // direction that leads away from the edge.
                const int q = d == Dir<C>::kLeft ? -Dir<C>::kRight : -Dir<C>::kLeft;
                if (!KingCapture<C>(landing, q, depth + 1, 1)) WriteCapture<C>(landing, depth + 1, 1);
            } else {
                ManCapture<C>(landing, depth + 1);
            }
            pieces[O][victim].captured = 0;
        }
    }
    if (!found && depth > 0) WriteCapture<C>(cell, depth, 0);
}

template <int C>
void QuietMoves(int ply) {
    writePosition = plyBound[ply];
    for (int e = 1; e < entryCount[C]; ++e) {
        const PieceEntry& p = pieces[C][e];
        if (p.captured) continue;
        if (p.king) {
            for (int d : {+11, +9, -11, -9}) {
                for (int l = p.cell + d; board[l].content == kEmpty; l += d) {
                    ZetpelMoveRecord* r = NextRecord();
                    if (!r) return;
                    *r = ZetpelMoveRecord{e, p.cell, l, {0}, 0};
                }
            }
        } else {
            for (int d : {Dir<C>::kLeft, Dir<C>::kRight}) {
                const int l = p.cell + d;
                if (board[l].content != kEmpty) continue;
                ZetpelMoveRecord* r = NextRecord();
                if (!r) return;
                *r = ZetpelMoveRecord{e, p.cell, l, {0}, static_cast<uint8_t>(Dir<C>::CrowningCell(l))};
            }
        }
    }
}

}  // namespace

template <int C>
bool CaptureDriver(int ply) {
    writePosition = plyBound[ply];
    for (int e = 1; e < entryCount[C]; ++e) {
        const PieceEntry& p = pieces[C][e];
        if (p.captured) continue;
        capturingPiece = e;
        const int cell = p.cell;
        const int content = board[cell].content;
        board[cell].content = kEmpty;
        if (p.king) {
            for (int d : {+11, +9, -11, -9}) KingCapture<C>(cell, d, 0, 0);
        } else {
            ManCapture<C>(cell, 0);
        }
        board[cell].content = content;
    }
    if (writePosition > plyBound[ply]) {
        plyBound[ply + 1] = writePosition;
        return true;
    }
    return false;
}

template <int C>
bool GenerateMoves(int ply, bool capturesOnly) {
    if (CaptureDriver<C>(ply)) return true;
    if (capturesOnly) return false;
    QuietMoves<C>(ply);
    plyBound[ply + 1] = writePosition;
    return writePosition > plyBound[ply];
}

template bool CaptureDriver<kWhite>(int);
template bool CaptureDriver<kBlack>(int);
template bool GenerateMoves<kWhite>(int, bool);
template bool GenerateMoves<kBlack>(int, bool);

}  // namespace zetpel

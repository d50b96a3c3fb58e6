#include "english_moves.h"

#include "russian_moves.h"

namespace vorantex {

namespace {

// What mirrors between the colours.
template <bool White>
struct Side {
    static constexpr uint32_t kOpponent = White ? CellBlack : CellWhite;
    // A man's forward steps, in the order they are tried.
    static constexpr int kForward1 = White ? StepUpLeft : StepDownLeft;
    static constexpr int kForward2 = White ? StepUpRight : StepDownRight;
    // A king's quiet steps and its continued jumps: forward first, then
    // backward (White: -5, -4, +4, +5; Black: +4, +5, -5, -4).
    static constexpr int kKingOrder[4] = {kForward1, kForward2, -kForward2, -kForward1};
    static bool OnLastRow(const BoardCell* cell) {
        const int c = CellIndex(cell);
        return White ? c <= 8 : c >= 36;
    }
    static BoardCell** ListBegin() { return White ? WhiteList : BlackList; }
    static BoardCell** ListEnd() { return White ? WhiteListEnd : BlackListEnd; }
};

// A king's first jumps: the same order for both colours.
constexpr int kFirstKingJumps[4] = {StepUpLeft, StepUpRight, StepDownLeft, StepDownRight};

inline MoveRecord* NextRecord() {
    if (MoveStackFree == MoveStack + kMoveStackSize) {
        MoveStackOverflow = true;
        return nullptr;
    }
    return MoveStackFree++;
}

inline void StoreSequence(const MoveRecord* work, int count, BoardCell* to) {
    MoveRecord* dst = NextRecord();
    if (!dst) return;
    CopyCapturePath(dst, work, count);
    dst->to = to;
    dst->sortKey = 0;
}

inline bool AlreadyCaptured(const MoveRecord* work, int count, const BoardCell* cell) {
    for (int k = 0; k < count; ++k)
        if (work->captured[k] == cell) return true;
    return false;
}

template <bool White>
void AddStep(BoardCell* cell, int dir) {
    BoardCell* target = cell + dir;
    if (!(target->flags & CellEmpty)) return;
    MoveRecord* m = NextRecord();
    if (!m) return;
    m->from = cell;
    m->to = target;
    m->promotion = (!(cell->flags & CellKing) && Side<White>::OnLastRow(target)) ? 1 : 0;
    m->captured[0] = nullptr;
    m->sortKey = 0;
}

template <bool White>
int GenMoves() {
    typedef Side<White> S;
    MoveRecord* first = MoveStackFree;
    for (BoardCell** p = S::ListBegin(); p < S::ListEnd(); ++p) {
        BoardCell* cell = *p;
        const int steps = (cell->flags & CellKing) ? 4 : 2;
        for (int i = 0; i < steps; ++i) AddStep<White>(cell, S::kKingOrder[i]);
    }
    return static_cast<int>(MoveStackFree - first);
}

template <bool White>
void ManCapturePath(BoardCell* cell, MoveRecord* work, int count);
template <bool White>
void KingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back);

// One further jump from cell over cell + dir onto cell + 2 dir. The record
// holds at most 12 captured pieces; a sequence that has filled it ends there.
// (Jumped pieces stand on inner squares of one colour class, nine at most,
// so no English sequence comes near that.)
template <bool White>
inline bool CanJump(BoardCell* cell, const MoveRecord* work, int count, int dir) {
    if (count >= kMaxCaptures) return false;
    const BoardCell* over = cell + dir;
    if (!(over->flags & Side<White>::kOpponent)) return false;
    // over is a playable cell, so cell + 2 dir lies within the board array.
    if (!((over + dir)->flags & CellEmpty)) return false;
    return !AlreadyCaptured(work, count, over);
}

template <bool White>
void ManJump(BoardCell* cell, MoveRecord* work, int count, int dir, bool* found) {
    if (!CanJump<White>(cell, work, count, dir)) return;
    *found = true;
    BoardCell* over = cell + dir;
    BoardCell* landing = over + dir;
    work->captured[count] = over;
    work->capturedFlags[count] = over->flags;
    if (!Side<White>::OnLastRow(landing)) {
        ManCapturePath<White>(landing, work, count + 1);
    } else {
        // Crowned: a man on its last row has no forward jump, so the
        // sequence is stored there.
        work->promotion = 1;
        ManCapturePath<White>(landing, work, count + 1);
        work->promotion = 0;
    }
}

template <bool White>
void ManCapturePath(BoardCell* cell, MoveRecord* work, int count) {
    bool found = false;
    ManJump<White>(cell, work, count, Side<White>::kForward1, &found);
    ManJump<White>(cell, work, count, Side<White>::kForward2, &found);
    if (!found) StoreSequence(work, count, cell);
}

template <bool White>
void KingJump(BoardCell* cell, MoveRecord* work, int count, int back, int dir, bool* found) {
    if (dir == back) return;
    if (!CanJump<White>(cell, work, count, dir)) return;
    *found = true;
    BoardCell* over = cell + dir;
    work->captured[count] = over;
    work->capturedFlags[count] = over->flags;
    KingCapturePath<White>(over + dir, work, count + 1, -dir);
}

template <bool White>
void KingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back) {
    bool found = false;
    for (int dir : Side<White>::kKingOrder) KingJump<White>(cell, work, count, back, dir, &found);
    if (!found) StoreSequence(work, count, cell);
}

// The first jump of the piece on cell in direction dir. The origin counts as
// empty while the piece's sequences are built; jumped pieces stay on the
// board until the move is made.
template <bool White, bool King>
void FirstJump(BoardCell* cell, int dir) {
    BoardCell* over = cell + dir;
    if (!(over->flags & Side<White>::kOpponent)) return;
    BoardCell* landing = over + dir;
    if (!(landing->flags & CellEmpty)) return;
    MoveRecord work;
    const uint32_t saved = cell->flags;
    cell->flags = CellEmpty;
    work.from = cell;
    work.captured[0] = over;
    work.capturedFlags[0] = over->flags;
    work.promotion = 0;
    if (King) {
        KingCapturePath<White>(landing, &work, 1, -dir);
    } else if (Side<White>::OnLastRow(landing)) {
        work.promotion = 1;
        StoreSequence(&work, 1, landing);
    } else {
        ManCapturePath<White>(landing, &work, 1);
    }
    cell->flags = saved;
}

template <bool White>
int GenCaptures() {
    typedef Side<White> S;
    MoveRecord* first = MoveStackFree;
    for (BoardCell** p = S::ListBegin(); p < S::ListEnd(); ++p) {
        BoardCell* cell = *p;
        if (cell->flags & CellKing) {
            for (int dir : kFirstKingJumps) FirstJump<White, true>(cell, dir);
        } else {
            FirstJump<White, false>(cell, S::kForward1);
            FirstJump<White, false>(cell, S::kForward2);
        }
    }
    return static_cast<int>(MoveStackFree - first);
}

}  // namespace

void CopyCapturePath(MoveRecord* dst, const MoveRecord* work, int count) {
    dst->from = work->from;
    dst->promotion = work->promotion;
    for (int k = 0; k < count; ++k) {
        dst->captured[k] = work->captured[k];
        dst->capturedFlags[k] = work->capturedFlags[k];
    }
    if (count < kMaxCaptures) dst->captured[count] = nullptr;
}

int GenWhiteMoves() { return GenMoves<true>(); }
int GenBlackMoves() { return GenMoves<false>(); }
int GenWhiteCaptures() { return GenCaptures<true>(); }
int GenBlackCaptures() { return GenCaptures<false>(); }
void AddWhiteStep(BoardCell* cell, int dir) { AddStep<true>(cell, dir); }
void AddBlackStep(BoardCell* cell, int dir) { AddStep<false>(cell, dir); }
void FirstManJumpWhite(BoardCell* cell, int dir) { FirstJump<true, false>(cell, dir); }
void FirstManJumpBlack(BoardCell* cell, int dir) { FirstJump<false, false>(cell, dir); }
void FirstKingJumpWhite(BoardCell* cell, int dir) { FirstJump<true, true>(cell, dir); }
void FirstKingJumpBlack(BoardCell* cell, int dir) { FirstJump<false, true>(cell, dir); }
void WhiteManCapturePath(BoardCell* cell, MoveRecord* work, int count) { ManCapturePath<true>(cell, work, count); }
void BlackManCapturePath(BoardCell* cell, MoveRecord* work, int count) { ManCapturePath<false>(cell, work, count); }
void WhiteManJump(BoardCell* cell, MoveRecord* work, int count, int dir, bool* found) {
    ManJump<true>(cell, work, count, dir, found);
}
void BlackManJump(BoardCell* cell, MoveRecord* work, int count, int dir, bool* found) {
    ManJump<false>(cell, work, count, dir, found);
}
void WhiteKingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back) {
    KingCapturePath<true>(cell, work, count, back);
}
void BlackKingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back) {
    KingCapturePath<false>(cell, work, count, back);
}
void WhiteKingJump(BoardCell* cell, MoveRecord* work, int count, int back, int dir, bool* found) {
    KingJump<true>(cell, work, count, back, dir, found);
}
void BlackKingJump(BoardCell* cell, MoveRecord* work, int count, int back, int dir, bool* found) {
    KingJump<false>(cell, work, count, back, dir, found);
}

int GenLegalMoves() {
    // The Russian give-away build plays by Russian move rules.
    if constexpr (kSettings.russianRules) return GenLegalMovesRussian();
    if (SideToMove) {
        int n = GenWhiteCaptures();
        return n ? n : GenWhiteMoves();
    }
    int n = GenBlackCaptures();
    return n ? n : GenBlackMoves();
}

}  // namespace vorantex

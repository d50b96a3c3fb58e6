#include "russian_moves.h"

#include "english_moves.h"

namespace vorantex {

namespace {

// The four diagonal steps in the order first jumps and a king's turns are
// tried, the same for both colours.
constexpr int kAllSteps[4] = {StepUpLeft, StepUpRight, StepDownLeft, StepDownRight};

// What mirrors between the colours.
template <bool White>
struct Side {
    static constexpr uint32_t kOpponent = White ? CellBlack : CellWhite;
    // A man's forward steps, in the order they are tried.
    static constexpr int kForward1 = White ? StepUpLeft : StepDownLeft;
    static constexpr int kForward2 = White ? StepUpRight : StepDownRight;
    // A king's quiet slides and a man's further jumps: forward first, then
    // backward (White: -5, -4, +4, +5; Black: +4, +5, -5, -4).
    static constexpr int kOwnOrder[4] = {kForward1, kForward2, -kForward2, -kForward1};
    static bool OnLastRank(const BoardCell* cell) {
        const int c = CellIndex(cell);
        return White ? c <= 8 : c >= 36;
    }
    // A man crowned after a jump along step can go on only along the other
    // diagonal through its landing cell, away from its last rank: White +4
    // after -5 and +5 after -4, Black -5 after +4 and -4 after +5.
    static constexpr int CrownedStep(int step) {
        const bool alongFive = step == 5 || step == -5;
        if (White) return alongFive ? StepDownLeft : StepDownRight;
        return alongFive ? StepUpRight : StepUpLeft;
    }
    static BoardCell** ListBegin() { return White ? WhiteList : BlackList; }
    static BoardCell** ListEnd() { return White ? WhiteListEnd : BlackListEnd; }
};

inline MoveRecord* NextRecord() {
    if (MoveStackFree >= MoveStack + kMoveStackSize) {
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

// Whether the piece on cell can be taken as the sequence's next piece: it is
// the opponent's, the cell beyond it along step is empty, it has not been
// taken already and the record has room for it. A sequence can only meet a
// piece it has taken once it has taken three (a man never jumps straight
// back, a king never turns back along its own line), so the record is
// searched from then on.
template <bool White>
inline bool CanTake(const BoardCell* cell, int step, const MoveRecord* work, int count) {
    if (!(cell->flags & Side<White>::kOpponent)) return false;
    // cell is playable, so the cell beyond it lies within the board array.
    if (!((cell + step)->flags & CellEmpty)) return false;
    if (count >= kMaxCaptures) return false;
    return count < 3 || !AlreadyCaptured(work, count, cell);
}

inline void Take(MoveRecord* work, int count, BoardCell* cell) {
    work->captured[count] = cell;
    work->capturedFlags[count] = cell->flags;
}

// The first cell along step from cell that is not empty (possibly an
// off-board cell, whose flags are 0).
inline BoardCell* FirstNonEmpty(BoardCell* cell, int step) {
    BoardCell* p = cell + step;
    while (p->flags & CellEmpty) p += step;
    return p;
}

template <bool White>
void KingCapturePath(BoardCell* cell, MoveRecord* work, int count, int step);
template <bool White>
void ManCapturePath(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep);

template <bool White>
void ContinueAsKing(BoardCell* cell, MoveRecord* work, int count, int step) {
    BoardCell* piece = FirstNonEmpty(cell, step);
    if (CanTake<White>(piece, step, work, count)) {
        Take(work, count, piece);
        KingCapturePath<White>(piece + step, work, count + 1, step);
    } else {
        StoreSequence(work, count, cell);  // crowned there
    }
}

template <bool White>
void KingCapturePath(BoardCell* cell, MoveRecord* work, int count, int step) {
    BoardCell* runStart = cell;
    for (;;) {
        bool found = false;
        // Along the run, nearest first, turns onto the other diagonal.
        BoardCell* p = runStart;
        for (; p->flags & CellEmpty; p += step) {
            for (int turn : kAllSteps) {
                if (turn == step || turn == -step) continue;
                BoardCell* piece = FirstNonEmpty(p, turn);
                if (!CanTake<White>(piece, turn, work, count)) continue;
                found = true;
                Take(work, count, piece);
                KingCapturePath<White>(piece + turn, work, count + 1, turn);
            }
        }
        // Straight on over the piece that ends the run: the cells before it
        // are no landing cells, since the capture must go on.
        if (CanTake<White>(p, step, work, count)) {
            Take(work, count, p);
            ++count;
            runStart = p + step;
            continue;
        }
        if (!found)
            for (BoardCell* q = runStart; q != p; q += step) StoreSequence(work, count, q);
        return;
    }
}

template <bool White>
void ManJump(BoardCell* cell, MoveRecord* work, int count, int step, bool* found) {
    BoardCell* piece = cell + step;
    if (!CanTake<White>(piece, step, work, count)) return;
    *found = true;
    Take(work, count, piece);
    BoardCell* landing = piece + step;
    if (!Side<White>::OnLastRank(landing)) {
        ManCapturePath<White>(landing, work, count + 1, -step);
        return;
    }
    work->promotion = 1;
    ContinueAsKing<White>(landing, work, count + 1, Side<White>::CrownedStep(step));
    work->promotion = 0;
}

template <bool White>
void ManCapturePath(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep) {
    bool found = false;
    for (int step : Side<White>::kOwnOrder) {
        if (step == forbiddenStep) continue;
        if ((cell + step)->flags & Side<White>::kOpponent) ManJump<White>(cell, work, count, step, &found);
    }
    if (!found) StoreSequence(work, count, cell);
}

// The first jump of the man on cell over cell + step. The origin counts as
// empty while the man's sequences are built.
template <bool White>
void FirstManJump(BoardCell* cell, int step) {
    BoardCell* piece = cell + step;
    BoardCell* landing = piece + step;
    if (!(landing->flags & CellEmpty)) return;
    MoveRecord work;
    const uint32_t saved = cell->flags;
    cell->flags = CellEmpty;
    work.from = cell;
    Take(&work, 0, piece);
    if (Side<White>::OnLastRank(landing)) {
        work.promotion = 1;
        ContinueAsKing<White>(landing, &work, 1, Side<White>::CrownedStep(step));
    } else {
        work.promotion = 0;
        ManCapturePath<White>(landing, &work, 1, -step);
    }
    cell->flags = saved;
}

// The first jumps of the king on cell along step: over the empty cells to
// the first piece, which it takes when it is the opponent's and the cell
// beyond is empty.
template <bool White>
void FirstKingJump(BoardCell* cell, int step) {
    BoardCell* piece = FirstNonEmpty(cell, step);
    if (!(piece->flags & Side<White>::kOpponent)) return;
    if (!((piece + step)->flags & CellEmpty)) return;
    MoveRecord work;
    const uint32_t saved = cell->flags;
    cell->flags = CellEmpty;
    work.from = cell;
    work.promotion = 0;
    Take(&work, 0, piece);
    KingCapturePath<White>(piece + step, &work, 1, step);
    cell->flags = saved;
}

template <bool White>
int GenCaptures() {
    typedef Side<White> S;
    MoveRecord* first = MoveStackFree;
    for (BoardCell** p = S::ListBegin(); p < S::ListEnd(); ++p) {
        BoardCell* cell = *p;
        if (cell->flags & CellKing) {
            for (int step : kAllSteps) FirstKingJump<White>(cell, step);
        } else {
            for (int step : kAllSteps)
                if ((cell + step)->flags & S::kOpponent) FirstManJump<White>(cell, step);
        }
    }
    return static_cast<int>(MoveStackFree - first);
}

template <bool White>
void AddManStep(BoardCell* cell, int step) {
    BoardCell* target = cell + step;
    if (!(target->flags & CellEmpty)) return;
    MoveRecord* m = NextRecord();
    if (!m) return;
    m->from = cell;
    m->to = target;
    m->promotion = Side<White>::OnLastRank(target) ? 1 : 0;
    m->captured[0] = nullptr;
    m->sortKey = 0;
}

template <bool White>
int GenMoves() {
    typedef Side<White> S;
    MoveRecord* first = MoveStackFree;
    for (BoardCell** p = S::ListBegin(); p < S::ListEnd(); ++p) {
        BoardCell* cell = *p;
        if (cell->flags & CellKing) {
            for (int step : S::kOwnOrder) SlideKing(cell, step);
        } else {
            AddManStep<White>(cell, S::kForward1);
            AddManStep<White>(cell, S::kForward2);
        }
    }
    return static_cast<int>(MoveStackFree - first);
}

}  // namespace

void SlideKing(BoardCell* cell, int step) {
    for (BoardCell* target = cell + step; target->flags & CellEmpty; target += step) {
        MoveRecord* m = NextRecord();
        if (!m) return;
        m->from = cell;
        m->to = target;
        m->promotion = 0;
        m->captured[0] = nullptr;
        m->sortKey = 0;
    }
}

int GenWhiteMovesRussian() { return GenMoves<true>(); }
int GenBlackMovesRussian() { return GenMoves<false>(); }
int GenWhiteCapturesRussian() { return GenCaptures<true>(); }
int GenBlackCapturesRussian() { return GenCaptures<false>(); }

void FirstManJumpWhiteRussian(BoardCell* cell, int step) {
    if ((cell + step)->flags & CellBlack) FirstManJump<true>(cell, step);
}
void FirstManJumpBlackRussian(BoardCell* cell, int step) {
    if ((cell + step)->flags & CellWhite) FirstManJump<false>(cell, step);
}
void WhiteManCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep) {
    ManCapturePath<true>(cell, work, count, forbiddenStep);
}
void BlackManCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep) {
    ManCapturePath<false>(cell, work, count, forbiddenStep);
}
void WhiteManJumpRussian(BoardCell* cell, MoveRecord* work, int count, int step, bool* found) {
    ManJump<true>(cell, work, count, step, found);
}
void BlackManJumpRussian(BoardCell* cell, MoveRecord* work, int count, int step, bool* found) {
    ManJump<false>(cell, work, count, step, found);
}
void ContinueAsKingWhite(BoardCell* cell, MoveRecord* work, int count, int step) {
    ContinueAsKing<true>(cell, work, count, step);
}
void ContinueAsKingBlack(BoardCell* cell, MoveRecord* work, int count, int step) {
    ContinueAsKing<false>(cell, work, count, step);
}
void WhiteKingCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int step) {
    KingCapturePath<true>(cell, work, count, step);
}
void BlackKingCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int step) {
    KingCapturePath<false>(cell, work, count, step);
}

int GenLegalMovesRussian() {
    if (SideToMove) {
        int n = GenWhiteCapturesRussian();
        return n ? n : GenWhiteMovesRussian();
    }
    int n = GenBlackCapturesRussian();
    return n ? n : GenBlackMovesRussian();
}

}  // namespace vorantex

// Move generators of the generator: pool, Russian and Brazilian captures,
// English checkers, and black's un-moves. White and black share one template
// per routine; the side only changes the colour taken, the crowning row and
// the men's directions.
#include "gen_moves.h"

#include <assert.h>

#include <memory>

#include "gen_board.h"

constinit thread_local MoveRecord* MoveStack = nullptr;
constinit thread_local MoveRecord* MoveTop = nullptr;

namespace {

thread_local std::unique_ptr<MoveRecord[]> MoveStackStorage;

// The capture being searched: from cell, promotion byte and captures so far.
thread_local MoveRecord Scratch;
// Brazilian filter: where this generation began and the most pieces taken so far.
thread_local MoveRecord* MajorityBase;
thread_local int BestCount;

constexpr int kAllDirections[4] = {StepUpLeft, StepUpRight, StepDownLeft, StepDownRight};

template <bool White>
struct Side {
    static constexpr uint32_t Opponent = White ? CellBlack : CellWhite;
    // The order in which a man looks for the next capture of a path.
    static constexpr int ManPathOrder[4] = {White ? StepUpLeft : StepDownLeft, White ? StepUpRight : StepDownRight,
                                            White ? StepDownLeft : StepUpLeft, White ? StepDownRight : StepUpRight};
    static constexpr int ManForward[2] = {White ? StepUpLeft : StepDownLeft, White ? StepUpRight : StepDownRight};
    static bool Crowning(const BoardCell* c) { return White ? IsWhiteCrowningCell(c) : IsBlackCrowningCell(c); }
    static BoardCell** ListBegin() { return White ? WhiteList : BlackList; }
    static BoardCell** ListEnd() { return White ? WhiteEnd : BlackEnd; }
    // The one diagonal open to a man crowned on its far row by a jump in
    // direction d that does not lead back over the piece just taken.
    static int KingDirectionAfter(int d) {
        if (White) return d == StepUpLeft ? StepDownLeft : StepDownRight;
        return d == StepDownRight ? StepUpRight : StepUpLeft;
    }
};

inline MoveRecord* PushRecord() {
    assert(MoveTop < MoveStack + kMoveStackSize);
    return MoveTop++;
}

inline void AppendQuiet(BoardCell* from, BoardCell* to, uint8_t promotion) {
    MoveRecord* r = PushRecord();
    r->from = from;
    r->to = to;
    r->promotion = promotion;
    r->captured[0] = nullptr;
    r->sortKey = 0;
}

inline bool AlreadyCaptured(const BoardCell* cell, int depth) {
    for (int k = 0; k < depth; ++k)
        if (Scratch.captured[k] == cell) return true;
    return false;
}

inline void RecordCapture(BoardCell* cell, int depth) {
    Scratch.captured[depth] = cell;
    Scratch.capturedFlags[depth] = cell->flags;
}

// Appends the scratch record with its first depth captures (CopyCapturePath);
// the caller sets the destination. Under the Brazilian filter a shorter path
// than the best found is dropped (null) and a longer one drops every record
// of this generation found before it.
template <bool Majority>
inline MoveRecord* CopyCapturePath(int depth) {
    if (Majority) {
        if (depth > BestCount) {
            MoveTop = MajorityBase;
            BestCount = depth;
        } else if (depth < BestCount) {
            return nullptr;
        }
    }
    MoveRecord* r = PushRecord();
    r->from = Scratch.from;
    r->promotion = Scratch.promotion;
    for (int k = 0; k < depth; ++k) {
        r->captured[k] = Scratch.captured[k];
        r->capturedFlags[k] = Scratch.capturedFlags[k];
    }
    if (depth < kMaxCaptures) r->captured[depth] = nullptr;
    r->sortKey = 0;
    return r;
}

// True when the piece on cell can be taken by a jump in direction d: it is
// the opponent's, the cell beyond is empty and it was not taken before
// (checked from depth 3 on, or always when checkAlways).
template <bool White>
inline bool CanTake(const BoardCell* cell, int d, int depth, bool checkAlways = false) {
    return (cell->flags & Side<White>::Opponent) && cell[d].flags == CellEmpty && depth < kMaxCaptures &&
           ((depth < 3 && !checkAlways) || !AlreadyCaptured(cell, depth));
}

// ---- Pool and Brazilian paths ----------------------------------------------

template <bool White, bool Majority>
void ManCapturePath(BoardCell* cell, int depth, int back) {
    bool continued = false;
    for (int d : Side<White>::ManPathOrder) {
        if (d == back) continue;
        BoardCell* n = cell + d;
        if (CanTake<White>(n, d, depth)) {
            RecordCapture(n, depth);
            ManCapturePath<White, Majority>(n + d, depth + 1, -d);
            continued = true;
        }
    }
    if (!continued) {
        if (MoveRecord* r = CopyCapturePath<Majority>(depth)) {
            r->to = cell;
            r->promotion = Side<White>::Crowning(cell) ? 1 : 0;
        }
    }
}

// A flying king's capture from the landing run that starts at cell (an empty
// cell) in direction step, with depth pieces taken so far. It may stop only on
// a cell of its last run, and only when no cell of that run allows a further
// capture.
template <bool White, bool Majority>
void KingCapturePath(BoardCell* cell, int depth, int step) {
    for (;;) {
        BoardCell* runEnd = cell;
        while (runEnd->flags == CellEmpty) runEnd += step;
        bool continued = false;
        for (BoardCell* landing = cell; landing != runEnd; landing += step) {
            for (int e : kAllDirections) {
                if (e == step || e == -step) continue;
                BoardCell* p = landing + e;
                while (p->flags == CellEmpty) p += e;
                if (CanTake<White>(p, e, depth)) {
                    RecordCapture(p, depth);
                    KingCapturePath<White, Majority>(p + e, depth + 1, e);
                    continued = true;
                }
            }
        }
        if (CanTake<White>(runEnd, step, depth)) {
            // Straight on over the next piece: a new run, looked at afresh.
            RecordCapture(runEnd, depth);
            ++depth;
            cell = runEnd + step;
            continue;
        }
        if (!continued) {
            for (BoardCell* landing = cell; landing != runEnd; landing += step)
                if (MoveRecord* r = CopyCapturePath<Majority>(depth)) r->to = landing;
        }
        return;
    }
}

// A king's first capture in direction d from its (lifted) cell.
template <bool White, bool Majority>
void KingCaptures(BoardCell* from) {
    for (int d : kAllDirections) {
        BoardCell* c = from + d;
        while (c->flags == CellEmpty) c += d;
        if (CanTake<White>(c, d, 0)) {
            RecordCapture(c, 0);
            KingCapturePath<White, Majority>(c + d, 1, d);
        }
    }
}

template <bool White, bool Majority>
void GenCaptures() {
    if (Majority) {
        MajorityBase = MoveTop;
        BestCount = 0;
    }
    for (BoardCell** it = Side<White>::ListBegin(); it < Side<White>::ListEnd(); ++it) {
        BoardCell* from = *it;
        const uint32_t saved = from->flags;
        from->flags = CellEmpty;
        Scratch.from = from;
        Scratch.promotion = 0;
        if (saved & CellKing) {
            KingCaptures<White, Majority>(from);
        } else {
            for (int d : kAllDirections) {
                BoardCell* n = from + d;
                if (CanTake<White>(n, d, 0)) {
                    RecordCapture(n, 0);
                    ManCapturePath<White, Majority>(n + d, 1, -d);
                }
            }
        }
        from->flags = saved;
    }
}

// ---- Russian captures -------------------------------------------------------

template <bool White>
void ManCapturePathRussian(BoardCell* cell, int depth, int back);

// A man crowned on cell goes on as a king along direction d, or stops there.
template <bool White>
void ContinueAsKing(int depth, BoardCell* cell, int d) {
    BoardCell* p = cell + d;
    while (p->flags == CellEmpty) p += d;
    if (CanTake<White>(p, d, depth)) {
        RecordCapture(p, depth);
        KingCapturePath<White, false>(p + d, depth + 1, d);
    } else if (MoveRecord* r = CopyCapturePath<false>(depth)) {
        r->to = cell;
    }
}

template <bool White>
bool ManJumpRussian(BoardCell* cell, int d, int depth) {
    BoardCell* n = cell + d;
    if (!CanTake<White>(n, d, depth)) return false;
    RecordCapture(n, depth);
    if (Side<White>::Crowning(n + d)) {
        Scratch.promotion = 1;
        ContinueAsKing<White>(depth + 1, n + d, Side<White>::KingDirectionAfter(d));
        Scratch.promotion = 0;
    } else {
        ManCapturePathRussian<White>(n + d, depth + 1, -d);
    }
    return true;
}

template <bool White>
void ManCapturePathRussian(BoardCell* cell, int depth, int back) {
    bool jumped = false;
    for (int d : Side<White>::ManPathOrder)
        if (d != back && ManJumpRussian<White>(cell, d, depth)) jumped = true;
    if (!jumped) {
        if (MoveRecord* r = CopyCapturePath<false>(depth)) r->to = cell;
    }
}

template <bool White>
void GenCapturesRussian() {
    for (BoardCell** it = Side<White>::ListBegin(); it < Side<White>::ListEnd(); ++it) {
        BoardCell* from = *it;
        const uint32_t saved = from->flags;
        from->flags = CellEmpty;
        Scratch.from = from;
        Scratch.promotion = 0;
        if (saved & CellKing) {
            KingCaptures<White, false>(from);
        } else {
            for (int d : kAllDirections) ManJumpRussian<White>(from, d, 0);
        }
        from->flags = saved;
    }
}

// ---- English checkers -------------------------------------------------------

template <bool White>
void ManCapturePathCheckers(BoardCell* cell, int depth);

template <bool White>
bool ManJumpCheckers(int d, BoardCell* cell, int depth) {
    BoardCell* n = cell + d;
    if (!CanTake<White>(n, d, depth, true)) return false;
    RecordCapture(n, depth);
    if (Side<White>::Crowning(n + d)) {
        // Crowned: no forward jump is possible from the far row, so the path
        // only appends the record.
        Scratch.promotion = 1;
        ManCapturePathCheckers<White>(n + d, depth + 1);
        Scratch.promotion = 0;
    } else {
        ManCapturePathCheckers<White>(n + d, depth + 1);
    }
    return true;
}

template <bool White>
void ManCapturePathCheckers(BoardCell* cell, int depth) {
    bool jumped = false;
    for (int d : Side<White>::ManForward)
        if (ManJumpCheckers<White>(d, cell, depth)) jumped = true;
    if (!jumped) {
        if (MoveRecord* r = CopyCapturePath<false>(depth)) r->to = cell;
    }
}

template <bool White>
void KingCapturePathCheckers(BoardCell* cell, int depth, int back) {
    bool continued = false;
    for (int d : kAllDirections) {
        if (d == back) continue;
        BoardCell* n = cell + d;
        if (CanTake<White>(n, d, depth, true)) {
            RecordCapture(n, depth);
            KingCapturePathCheckers<White>(n + d, depth + 1, -d);
            continued = true;
        }
    }
    if (!continued) {
        if (MoveRecord* r = CopyCapturePath<false>(depth)) r->to = cell;
    }
}

template <bool White>
void GenCapturesCheckers() {
    for (BoardCell** it = Side<White>::ListBegin(); it < Side<White>::ListEnd(); ++it) {
        BoardCell* from = *it;
        const uint32_t saved = from->flags;
        from->flags = CellEmpty;
        Scratch.from = from;
        Scratch.promotion = 0;
        if (saved & CellKing) {
            for (int d : kAllDirections) {
                BoardCell* n = from + d;
                if (CanTake<White>(n, d, 0)) {
                    RecordCapture(n, 0);
                    KingCapturePathCheckers<White>(n + d, 1, -d);
                }
            }
        } else {
            for (int d : Side<White>::ManForward) {
                BoardCell* n = from + d;
                if (!CanTake<White>(n, d, 0)) continue;
                RecordCapture(n, 0);
                if (Side<White>::Crowning(n + d)) {
                    Scratch.promotion = 1;
                    if (MoveRecord* r = CopyCapturePath<false>(1)) r->to = n + d;
                    Scratch.promotion = 0;
                } else {
                    ManCapturePathCheckers<White>(n + d, 1);
                }
            }
        }
        from->flags = saved;
    }
}

}  // namespace

void ResetMoveStack() {
    if (!MoveStack) {
        MoveStackStorage.reset(new MoveRecord[kMoveStackSize]);
        MoveStack = MoveStackStorage.get();
    }
    MoveTop = MoveStack;
}

void GenWhiteMoves() {
    for (BoardCell** it = WhiteList; it < WhiteEnd; ++it) {
        BoardCell* from = *it;
        if (from->flags & CellKing) {
            for (int d : kAllDirections)
                for (BoardCell* c = from + d; c->flags == CellEmpty; c += d) AppendQuiet(from, c, 0);
        } else {
            for (int d : {StepUpLeft, StepUpRight}) {
                BoardCell* c = from + d;
                if (c->flags == CellEmpty) AppendQuiet(from, c, IsWhiteCrowningCell(c) ? 1 : 0);
            }
        }
    }
}

void GenWhiteCaptures() { GenCaptures<true, false>(); }
void GenBlackCaptures() { GenCaptures<false, false>(); }
void GenWhiteCapturesRussian() { GenCapturesRussian<true>(); }
void GenBlackCapturesRussian() { GenCapturesRussian<false>(); }
void GenWhiteCapturesMajority() { GenCaptures<true, true>(); }
void GenBlackCapturesMajority() { GenCaptures<false, true>(); }
void GenWhiteCapturesCheckers() { GenCapturesCheckers<true>(); }
void GenBlackCapturesCheckers() { GenCapturesCheckers<false>(); }

void GenBlackUnmoves() {
    for (BoardCell** it = BlackList; it < BlackEnd; ++it) {
        BoardCell* from = *it;
        if (from->flags & CellKing) {
            for (int d : {StepDownLeft, StepDownRight, StepUpLeft, StepUpRight})
                for (BoardCell* c = from + d; c->flags == CellEmpty; c += d) AppendQuiet(from, c, 0);
        } else {
            for (int d : {StepUpLeft, StepUpRight}) {
                BoardCell* c = from + d;
                if (c->flags == CellEmpty) AppendQuiet(from, c, 0);
            }
        }
    }
}

void GenWhiteMovesCheckers() {
    for (BoardCell** it = WhiteList; it < WhiteEnd; ++it) {
        BoardCell* from = *it;
        const bool king = from->flags & CellKing;
        for (int d : kAllDirections) {
            if (!king && d > 0) break;
            BoardCell* c = from + d;
            if (c->flags == CellEmpty) AppendQuiet(from, c, !king && IsWhiteCrowningCell(c) ? 1 : 0);
        }
    }
}

void GenBlackUnmovesCheckers() {
    for (BoardCell** it = BlackList; it < BlackEnd; ++it) {
        BoardCell* from = *it;
        if (from->flags & CellKing) {
            for (int d : {StepDownLeft, StepDownRight, StepUpLeft, StepUpRight}) {
                BoardCell* c = from + d;
                if (c->flags == CellEmpty) AppendQuiet(from, c, 0);
            }
        } else {
            for (int d : {StepUpLeft, StepUpRight}) {
                BoardCell* c = from + d;
                if (c->flags == CellEmpty) AppendQuiet(from, c, 0);
            }
        }
    }
}

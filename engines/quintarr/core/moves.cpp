/*
 * Generates one side's moves as complete resulting positions, each with its key updated step by
 * step and the path taken. Generator, built for each colour, writes into the caller's MoveList:
 * quiet moves for men and sliding kings, or captures. A capture is extended in its own list entry
 * for as long as it can go on, and each further branch becomes a new entry. GenerateLegalMoves
 * makes captures compulsory, and Perft counts the leaf positions using one list per depth.
 */
#include "moves.h"

namespace quintarr {

// Shifts entries 0..i-1 up one place and puts entry i first; an index of 0 or out of range changes
// nothing.
void MoveList::MoveToFront(int i) {
    if (i <= 0 || i >= Size()) return;
    const Move m = moves_[static_cast<std::size_t>(i)];
    for (int k = i; k > 0; --k) moves_[static_cast<std::size_t>(k)] = moves_[static_cast<std::size_t>(k - 1)];
    moves_[0] = m;
}

namespace {

constexpr int kOpposite[4] = {kSE, kSW, kNE, kNW};

template <bool kIsWhite>
class Generator {
public:
    explicit Generator(MoveList& list) : list_(list) {}

    int Quiet(const Position& p) {
        list_.Clear();
        const Mask occupied = p.white | p.black;
        const Mask empty = kDarkSquares & ~occupied;
        const Mask men = Own(p) & ~p.kings;
        const int manDirections[2] = {kIsWhite ? kNW : kSW, kIsWhite ? kNE : kSE};
        for (int d : manDirections) {
            // All men step at once: men on the step edge are removed before the shift, and only
            // free dark squares are kept. A white man on c3 (bit 18) stepping NW lands on 25, b4.
            for (Mask dest = Step(men & ~kTables.stepEdgeMasks[d], d) & empty; dest; dest &= dest - 1) {
                const Mask to = LowestBit(dest);
                const Mask from = Step(to, kOpposite[d]);
                Move m = Start(p, from);
                MoveMover(m, from, to);
                // Crowning moves are put ahead of all others in the list.
                if (to & kCrownRow) {
                    Crown(m, to);
                    list_.PushFront(m);
                } else {
                    list_.Push(m);
                }
            }
        }
        for (Mask kings = Own(p) & p.kings; kings; kings &= kings - 1) {
            const Mask from = LowestBit(kings);
            for (int d = 0; d < 4; ++d) {
                Mask to = from;
                // The king slides one square at a time until it reaches the edge or an occupied
                // square, adding one move for each free square.
                while (!(to & kTables.stepEdgeMasks[d])) {
                    to = Step(to, d);
                    if (to & occupied) break;
                    Move m = Start(p, from);
                    MoveMover(m, from, to);
                    list_.Push(m);
                }
            }
        }
        return list_.Size();
    }

    int Captures(const Position& p) {
        list_.Clear();
        const Mask occupied = p.white | p.black;
        const Mask empty = kDarkSquares & ~occupied;
        const Mask men = Own(p) & ~p.kings;
        static constexpr int kManOrder[4] = {kNW, kNE, kSE, kSW};
        for (int d : kManOrder) {
            const Mask candidates = men & ~kTables.jumpEdgeMasks[d];
            // Finds jump landings for all men at once: one step onto an opposing piece, then
            // another step onto a free square. A white man on c3 (18) with an opponent on d4 (27)
            // lands on e5 (36) going NE.
            for (Mask lands = Step(Step(candidates, d) & Opp(p), d) & empty; lands; lands &= lands - 1) {
                const Mask to = LowestBit(lands);
                const Mask piece = Step(to, kOpposite[d]);
                const Mask from = Step(piece, kOpposite[d]);
                Move m = Start(p, from);
                MoveMover(m, from, to);
                Take(m, piece);
                const int slot = list_.Push(m);
                AfterManJump(slot, to, piece, d);
            }
        }
        for (Mask kings = Own(p) & p.kings; kings; kings &= kings - 1) {
            const Mask from = LowestBit(kings);
            for (int d = 0; d < 4; ++d) {
                const Mask blockers = kTables.rayMasks[d][BitIndex(from)] & occupied;
                if (!blockers) continue;
                const Mask piece = NearestOnRay(blockers, d);
                // Only the nearest piece on the ray counts: it must be an opponent and must not
                // stand on the edge, so that a square lies behind it.
                if (!(piece & Opp(p)) || (piece & kTables.stepEdgeMasks[d])) continue;
                const Mask to = Step(piece, d);
                if (!(to & empty)) continue;
                Move m = Start(p, from);
                MoveMover(m, from, to);
                Take(m, piece);
                const int slot = list_.Push(m);
                KingCaptureStep(slot, to, piece, d);
            }
        }
        return list_.Size();
    }

private:
    static constexpr Mask kCrownRow = kIsWhite ? kRow8 : kRow1;
    static constexpr int kOwnMan = kIsWhite ? kWhiteMenKeys : kBlackMenKeys;
    static constexpr int kOwnKing = kIsWhite ? kWhiteKingKeys : kBlackKingKeys;
    static constexpr int kOppMan = kIsWhite ? kBlackMenKeys : kWhiteMenKeys;
    static constexpr int kOppKing = kIsWhite ? kBlackKingKeys : kWhiteKingKeys;

    static Mask& Own(Position& p) { return kIsWhite ? p.white : p.black; }
    static Mask& Opp(Position& p) { return kIsWhite ? p.black : p.white; }
    static Mask Own(const Position& p) { return kIsWhite ? p.white : p.black; }
    static Mask Opp(const Position& p) { return kIsWhite ? p.black : p.white; }

    // Each move starts from a copy of the position with SideKey toggled, because the side to move
    // changes. The path begins and ends on the origin until MoveMover sets the landing square.
    static Move Start(const Position& p, Mask from) {
        Move m;
        m.pos = p;
        m.pos.key ^= SideKey;
        m.path.from = static_cast<uint8_t>(BitIndex(from));
        m.path.to = m.path.from;
        m.path.count = 0;
        return m;
    }
    static void MoveMover(Move& m, Mask from, Mask to) {
        // The king flag is read before the move, so the mover's keys come from the table it stood
        // in.
        const bool king = (m.pos.kings & from) != 0;
        const uint64_t* keys = SquareKeys[king ? kOwnKing : kOwnMan];
        const int f = BitIndex(from), t = BitIndex(to);
        m.pos.key ^= keys[f] ^ keys[t];
        Own(m.pos) = (Own(m.pos) & ~from) | to;
        if (king) m.pos.kings = (m.pos.kings & ~from) | to;
        m.path.to = static_cast<uint8_t>(t);
    }
    static void Crown(Move& m, Mask square) {
        const int n = BitIndex(square);
        m.pos.kings |= square;
        m.pos.key ^= SquareKeys[kOwnMan][n] ^ SquareKeys[kOwnKing][n];
    }
    static void Take(Move& m, Mask piece) {
        const int n = BitIndex(piece);
        // The piece's key is read while its king bit is still set; the next lines clear it.
        m.pos.key ^= SquareKeys[(m.pos.kings & piece) ? kOppKing : kOppMan][n];
        Opp(m.pos) &= ~piece;
        m.pos.kings &= ~piece;
        // Captures beyond kMaxCaptured still change the position but are no longer recorded in the
        // path.
        if (m.path.count < kMaxCaptured) m.path.captured[m.path.count++] = static_cast<uint8_t>(n);
    }

    // The list entry to write a continuation into: the record's own slot for
    // the first continuation found, a new slot at the end for the others.
    int SlotFor(int slot, bool* found, const Move& m) {
        // The first continuation overwrites the shorter capture in its slot, so a capture that can
        // go on never stays in the list as a move.
        if (!*found) {
            *found = true;
            list_[slot] = m;
            return slot;
        }
        return list_.Push(m);
    }

    // A man has just jumped in direction d onto `landing`.
    void AfterManJump(int slot, Mask landing, Mask captured, int d) {
        if (landing & kCrownRow) {
            Crown(list_[slot], landing);
            // The way back is blocked by the piece just taken: a crowned man
            // can only go on perpendicular to its last jump.
            int next;
            // White crowns on row 8, so after a NW jump only SW remains (NE would leave the
            // board). Black crowns on row 1 and turns NE after SE, or NW after SW.
            if (kIsWhite)
                next = d == kNW ? kSW : kSE;
            else
                next = d == kSE ? kNE : kNW;
            ContinueAsKing(slot, landing, captured, next);
        } else {
            ContinueManCapture(slot, landing, captured);
        }
    }

    void ContinueManCapture(int slot, Mask landing, Mask captured) {
        const Move entry = list_[slot];
        // Taken squares stay blocked even though Take removed their pieces, so no landing can use
        // them. A piece is jumped only while it is still in Opp, so no piece is taken twice.
        const Mask blocked = entry.pos.white | entry.pos.black | captured;
        bool found = false;
        static constexpr int kOrder[4] = {kNW, kNE, kSE, kSW};
        for (int d : kOrder) {
            if (landing & kTables.jumpEdgeMasks[d]) continue;
            const Mask piece = Step(landing, d);
            if (!(piece & Opp(entry.pos))) continue;
            const Mask to = Step(piece, d);
            if (to & blocked) continue;
            Move m = entry;
            MoveMover(m, landing, to);
            Take(m, piece);
            const int s = SlotFor(slot, &found, m);
            AfterManJump(s, to, captured | piece, d);
        }
    }

    void ContinueAsKing(int slot, Mask square, Mask captured, int d) {
        Move m = list_[slot];
        const Mask to = FindKingCapture(m, &captured, square, square, d);
        // With no capture in that direction, the crowned man's move ends as it already stands in
        // the slot.
        if (!to) return;
        list_[slot] = m;
        KingCaptureStep(slot, to, captured, d);
    }

    // A capture in direction d by the king standing on `king`, looking from
    // `from`: the nearest piece or taken square along the ray must be an
    // opposing piece not yet taken with a free square behind it. The king
    // then stands on that square, the piece is taken; returns the square, or
    // 0 (nothing changed) when there is no such capture.
    static Mask FindKingCapture(Move& m, Mask* captured, Mask king, Mask from, int d) {
        const Mask blocked = m.pos.white | m.pos.black | *captured;
        const Mask onRay = kTables.rayMasks[d][BitIndex(from)] & blocked;
        if (!onRay) return 0;
        const Mask piece = NearestOnRay(onRay, d);
        if (!(piece & Opp(m.pos)) || (piece & kTables.stepEdgeMasks[d])) return 0;
        const Mask to = Step(piece, d);
        if (to & blocked) return 0;
        MoveMover(m, king, to);
        Take(m, piece);
        *captured |= piece;
        return to;
    }

    // The king stands on s, the first landing square after a capture in
    // direction d.
    void KingCaptureStep(int slot, Mask s, Mask captured, int d) {
        const Move entry = list_[slot];
        const Mask blocked = entry.pos.white | entry.pos.black | captured;
        // The squares along the ray in d, starting at s, from which a perpendicular capture can
        // fit.
        const Mask turns = kTables.turnMasks[d][BitIndex(s)];
        // Perpendicular directions, the one towards row 1 first.
        const int first = (d == kNW || d == kSE) ? kSW : kSE;
        const int second = (d == kNW || d == kSE) ? kNE : kNW;
        bool found = false;
        // l walks from s along d over free squares. At each turn square both perpendicular
        // captures are tried, each on its own copy of the entry, with the king leaving from s.
        for (Mask l = s;;) {
            if (l & turns) {
                for (int pd : {first, second}) {
                    Move m = entry;
                    Mask c = captured;
                    const Mask to = FindKingCapture(m, &c, s, l, pd);
                    if (!to) continue;
                    const int t = SlotFor(slot, &found, m);
                    KingCaptureStep(t, to, c, pd);
                }
            }
            if (l & kTables.stepEdgeMasks[d]) break;
            l = Step(l, d);
            if (l & blocked) break;
        }
        {
            Move m = entry;
            Mask c = captured;
            const Mask to = FindKingCapture(m, &c, s, s, d);
            if (to) {
                const int t = SlotFor(slot, &found, m);
                KingCaptureStep(t, to, c, d);
            }
        }
        // A continuation means the slot now holds a longer capture, so no endings on this ray are
        // added.
        if (found) return;
        // The capture ends here: every free square behind the piece is a
        // move of its own, the nearest (the record's own slot) first.
        for (Mask l = s; !(l & kTables.stepEdgeMasks[d]);) {
            l = Step(l, d);
            if (l & blocked) break;
            Move m = entry;
            MoveMover(m, s, l);
            list_.Push(m);
        }
    }

    // The caller's list is the generator's only state, so a new generator is built for each call.
    MoveList& list_;
};

}  // namespace

int GenerateQuietMovesWhite(const Position& p, MoveList& list) { return Generator<true>(list).Quiet(p); }
int GenerateQuietMovesBlack(const Position& p, MoveList& list) { return Generator<false>(list).Quiet(p); }
int GenerateCapturesWhite(const Position& p, MoveList& list) { return Generator<true>(list).Captures(p); }
int GenerateCapturesBlack(const Position& p, MoveList& list) { return Generator<false>(list).Captures(p); }

int GenerateLegalMoves(const Position& p, int side, MoveList& list, bool* isCapture) {
    // Quiet moves are generated only when no capture exists.
    int n = GenerateCaptures(p, side, list);
    if (isCapture) *isCapture = n > 0;
    if (n == 0) n = GenerateQuietMoves(p, side, list);
    return n;
}

namespace {

uint64_t PerftFrom(const Position& p, int side, int depth, std::vector<MoveList>& lists) {
    // Each remaining depth has its own list, so generating a child's moves never overwrites the
    // list its parent is looping over.
    MoveList& list = lists[static_cast<std::size_t>(depth)];
    const int n = GenerateLegalMoves(p, side, list);
    if (depth == 1) return static_cast<uint64_t>(n);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) total += PerftFrom(list[i].pos, side ^ 3, depth - 1, lists);
    return total;
}

}  // namespace

uint64_t Perft(const Position& p, int side, int depth) {
    if (depth <= 0) return 1;
    // The list index is the remaining depth, from 1 to depth, so index 0 is never used.
    std::vector<MoveList> lists(static_cast<std::size_t>(depth) + 1);
    return PerftFrom(p, side, depth, lists);
}

}  // namespace quintarr

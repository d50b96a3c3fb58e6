// Board, piece lists, move generation and make/unmake of the Tradox engine.
#include "board.h"

#include <stdio.h>
#include <string.h>

#include "table.h"

namespace tradox {

// Cell steps of the four diagonals. Rows hold four playable cells, with gap cells 9, 18, 27 and 36
// after every second row, so +-4 and +-5 reach the diagonal neighbours and a run stops at a gap or
// border cell.
const int kDirections[4] = {4, 5, -4, -5};

// list[side][slot] is a piece's cell and slot[cell] is its slot. Slots start at 1, and a captured
// piece leaves a 0 in its slot, which the generators skip.
PieceLists gLists;
int32_t gPieceCounts[17];
int gSearchPly = 0;
uint8_t gQuietKingMoveFlags[kMaxPly];
// The list slots of the pieces a move took, per ply, so that UnmakeMove puts them back in the same
// slots.
int32_t gCapturedSlots[kMaxPly][2 + kMaxCaptures];

namespace {

// First cell of each row, row 8 first.
const int kRowStart[8] = {5, 10, 14, 19, 23, 28, 32, 37};

// Direction bits of the king-capture sets.
int DirectionBit(int d) {
    // Bits of the direction set a king capture may continue in: 4 gives 8, 5 gives 4, -4 gives 2
    // and -5 gives 1, so 15 allows all four.
    switch (d) {
        case 4: return 8;
        case 5: return 4;
        case -4: return 2;
        default: return 1;
    }
}
// The perpendicular pair of a direction.
int PerpendicularBits(int d) { return (d == 4 || d == -4) ? (4 | 1) : (8 | 2); }

// White crowns on cells 5..8 (rank 8), Black on cells 37..40.
bool LastRow(int side, int cell) { return side == kWhite ? (cell >= 5 && cell <= 8) : (cell >= 37 && cell <= 40); }

// The state of one capture generation.
struct CaptureGen {
    Board& b;
    MoveList& out;
    int side;
    int opponentBit;
    int markDelta;  // White's captures lower a taken piece's code by 1, Black's raise it
    int kingCode;
    int emitted = 0;

    void Emit(const PackedMove& m) {
        out.push_back(m);
        ++emitted;
    }

    bool Takeable(int cell) const { return (b.cell[cell] & opponentBit) != 0; }

    // Appends capture of the piece on p, landing on `landing`, to a copy.
    static PackedMove Step(const PackedMove& m, int p, int code, int landing, int toCode) {
        PackedMove n = m;
        const int k = n.count;
        n.word[k] = static_cast<uint16_t>(p | (code << 8));
        n.land[k - 1] = static_cast<int8_t>(landing);
        n.count = static_cast<uint8_t>(k + 1);
        n.word[1] = static_cast<uint16_t>(landing | (toCode << 8));
        return n;
    }

    // Looks from `from` along the two diagonals crossing d (step 5 when d is +-4, else 4), past
    // empty cells, for an opposing piece with an empty cell behind it.
    bool KingHasFurtherCapture(int from, int d) const {
        const int step = (d == 4 || d == -4) ? 5 : 4;
        for (int dir : {step, -step}) {
            int c = from + dir;
            while (b.cell[c] == kEmpty) c += dir;
            if (Takeable(c) && b.cell[c + dir] == kEmpty) return true;
        }
        return false;
    }

    // Continues a man's capture from s, skipping `forbidden`, the way back over the piece just
    // taken; men take in all four directions. A man that reaches the last row becomes a king: in a
    // corner (H8 or B8 for White, G1 or A1 for Black) the move ends, and elsewhere it goes on as a
    // king in the one direction the set names.
    void Man(int s, int forbidden, const PackedMove& m, int manCode) {
        bool found = false;
        if (m.count < 2 + kMaxCaptures) {
            for (int d : kDirections) {
                if (d == forbidden) continue;
                const int p = s + d;
                if (!Takeable(p) || b.cell[p + d] != kEmpty) continue;
                found = true;
                const int landing = p + d;
                const int code = b.cell[p];
                if (LastRow(side, landing)) {
                    PackedMove n = Step(m, p, code, landing, kingCode);
                    const bool corner = side == kWhite ? (landing == H8 || landing == B8)
                                                       : (landing == G1 || landing == A1);
                    if (corner) {
                        Emit(n);
                        continue;
                    }
                    int set;
                    if (side == kBlack) set = (d == 4) ? DirectionBit(-5) : DirectionBit(-4);
                    else set = (d == -4) ? DirectionBit(5) : DirectionBit(4);
                    b.cell[p] = code + markDelta;
                    King(landing, set, n);
                    b.cell[p] = code;
                } else {
                    PackedMove n = Step(m, p, code, landing, manCode);
                    b.cell[p] = code + markDelta;
                    Man(landing, -d, n, manCode);
                    b.cell[p] = code;
                }
            }
        }
        if (!found && m.count > 2) Emit(m);
    }

    // Continues a king's capture along the directions in `set`. Each empty cell behind the taken
    // piece that offers a crossing capture continues, the first in d and both crossings, later
    // ones in the crossings only. If none does, a further takeable piece straight ahead makes the
    // king land just behind the taken piece and go on in d; otherwise each empty cell behind is a
    // separate ending move.
    void King(int s, int set, const PackedMove& m) {
        bool found = false;
        if (m.count < 2 + kMaxCaptures) {
            for (int d : kDirections) {
                if (!(set & DirectionBit(d))) continue;
                int p = s + d;
                while (b.cell[p] == kEmpty) p += d;
                if (!Takeable(p) || b.cell[p + d] != kEmpty) continue;
                found = true;
                const int code = b.cell[p];
                int k = 0;
                int landing = p + d;
                for (; b.cell[landing] == kEmpty; landing += d) {
                    if (!KingHasFurtherCapture(landing, d)) continue;
                    ++k;
                    PackedMove n = Step(m, p, code, landing, kingCode);
                    b.cell[p] = code + markDelta;
                    King(landing, k == 1 ? (DirectionBit(d) | PerpendicularBits(d)) : PerpendicularBits(d), n);
                    b.cell[p] = code;
                }
                if (k > 0) continue;
                // `landing` is the cell after the last empty landing cell.
                if (Takeable(landing) && b.cell[landing + d] == kEmpty) {
                    PackedMove n = Step(m, p, code, p + d, kingCode);
                    b.cell[p] = code + markDelta;
                    King(p + d, DirectionBit(d), n);
                    b.cell[p] = code;
                } else {
                    for (int l = p + d; b.cell[l] == kEmpty; l += d) Emit(Step(m, p, code, l, kingCode));
                }
            }
        }
        if (!found && m.count > 2) Emit(m);
    }
};

}  // namespace

// Moves are equal when they share origin, end, captured pieces and every landing; quiet moves
// compare on their first two words only.
bool PackedMove::SameAs(const PackedMove& o) const {
    if (count != o.count || word[0] != o.word[0] || word[1] != o.word[1]) return false;
    for (int k = 2; k < count; ++k)
        if (word[k] != o.word[k] || land[k - 1] != o.land[k - 1]) return false;
    return true;
}

// Every cell, playable or not, becomes kOffBoard; the playable ones must be filled afterwards.
void ClearBoard(Board& b) {
    for (int& c : b.cell) c = kOffBoard;
}

bool IsPlayable(int cell) {
    if (cell < 5 || cell > 40) return false;
    return cell != 9 && cell != 18 && cell != 27 && cell != 36;
}

// Index 0 is cell 8, index 3 is cell 5 and index 4 is cell 13: each row runs in reverse cell
// order.
int CellOfStringIndex(int i) { return kRowStart[i / 4] + 3 - i % 4; }

// Linear search over the 32 indices; gap and border cells give -1.
int StringIndexOfCell(int cell) {
    if (!IsPlayable(cell)) return -1;
    for (int i = 0; i < 32; ++i)
        if (CellOfStringIndex(i) == cell) return i;
    return -1;
}

void SquareName(int cell, char out[3]) {
    const int i = StringIndexOfCell(cell);
    if (i < 0) {
        out[0] = '?';
        out[1] = '?';
        out[2] = 0;
        return;
    }
    const int row = i / 4;  // 0 = rank 8
    const int file = (i % 4) * 2 + (row % 2 == 0 ? 1 : 0);
    out[0] = static_cast<char>('a' + file);
    out[1] = static_cast<char>('8' - row);
    out[2] = 0;
}

// "a8" gives file 0 and row 0, an even sum, so -1; "b8" gives index 0, which is cell 8.
int CellOfSquareName(const char* name) {
    if (!name || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
    const int file = name[0] - 'a';
    const int row = '8' - name[1];
    if ((file + row) % 2 == 0) return -1;  // a light square
    return CellOfStringIndex(row * 4 + file / 2);
}

void CountColours(const Board& b, int& white, int& black) {
    white = black = 0;
    for (int c = 5; c <= 40; ++c) {
        const int v = b.cell[c];
        if (v == kWhiteMan || v == kWhiteKing) ++white;
        else if (v == kBlackMan || v == kBlackKing) ++black;
    }
}

// Counts and lists are rebuilt from the board; only the counts of the four piece codes are reset.
void BuildPieceLists(const Board& b) {
    memset(&gLists, 0, sizeof gLists);
    gPieceCounts[kWhiteMan] = gPieceCounts[kBlackMan] = gPieceCounts[kWhiteKing] = gPieceCounts[kBlackKing] = 0;
    for (int c = 5; c <= 40; ++c) {
        const int v = b.cell[c];
        if (v != kWhiteMan && v != kBlackMan && v != kWhiteKing && v != kBlackKing) continue;
        ++gPieceCounts[v];
        const int side = (v & kWhite) ? kWhite : kBlack;
        if (gLists.count[side] >= kListRoom) continue;  // cannot happen: 32 playable cells
        const int slot = ++gLists.count[side];
        gLists.list[side][slot] = c;
        gLists.slot[c] = slot;
    }
}

// Returns 1 if any piece of `side` can take: a king looks past empty cells and a man at its
// neighbour, in every direction. GenerateMoves uses it to make capturing compulsory.
int HasCapture(const Board& b, int side) {
    const int opp = side ^ 3;
    for (int slot = 1; slot <= gLists.count[side]; ++slot) {
        const int s = gLists.list[side][slot];
        if (!s) continue;
        const bool king = (b.cell[s] & kKingBit) != 0;
        for (int d : kDirections) {
            int p = s + d;
            if (king)
                while (b.cell[p] == kEmpty) p += d;
            if ((b.cell[p] & opp) && b.cell[p + d] == kEmpty) return 1;
        }
    }
    return 0;
}

// Each piece starts a two-word move whose origin and end are its own cell. The cell is emptied
// meanwhile so that a sequence may pass over or end on it, and kings start with all four
// directions (15).
int GenerateCaptures(Board& b, MoveList& moves, int side) {
    CaptureGen gen{b, moves, side, side ^ 3, side == kWhite ? -1 : 1, side == kWhite ? kWhiteKing : kBlackKing};
    for (int slot = 1; slot <= gLists.count[side]; ++slot) {
        const int s = gLists.list[side][slot];
        if (!s) continue;
        const int code = b.cell[s];
        PackedMove m{};
        m.word[0] = m.word[1] = static_cast<uint16_t>(s | (code << 8));
        m.count = 2;
        b.cell[s] = kEmpty;
        if (code & kManBit) gen.Man(s, 0, m, code);
        else gen.King(s, 15, m);
        b.cell[s] = code;
    }
    return gen.emitted;
}

// White men step toward lower cells and Black men toward higher ones. A White man below cell 14 or
// a Black man from cell 32 up crowns on arrival. Kings slide until they meet a non-empty cell.
int GenerateQuietMoves(const Board& b, MoveList& moves, int side) {
    int n = 0;
    auto add = [&](int from, int fromCode, int to, int toCode) {
        PackedMove m{};
        m.word[0] = static_cast<uint16_t>(from | (fromCode << 8));
        m.word[1] = static_cast<uint16_t>(to | (toCode << 8));
        m.count = 2;
        moves.push_back(m);
        ++n;
    };
    for (int slot = 1; slot <= gLists.count[side]; ++slot) {
        const int s = gLists.list[side][slot];
        if (!s) continue;
        const int code = b.cell[s];
        if (code & kManBit) {
            const bool crowns = side == kWhite ? s < 14 : s >= 32;
            const int newCode = crowns ? (side == kWhite ? kWhiteKing : kBlackKing) : code;
            const int d1 = side == kWhite ? -4 : 4, d2 = side == kWhite ? -5 : 5;
            if (b.cell[s + d1] == kEmpty) add(s, code, s + d1, newCode);
            if (b.cell[s + d2] == kEmpty) add(s, code, s + d2, newCode);
        } else {
            for (int d : kDirections)
                for (int t = s + d; b.cell[t] == kEmpty; t += d) add(s, code, t, code);
        }
    }
    return n;
}

// Quiet moves are generated only when no capture exists; the return value says whether the list
// holds captures.
bool GenerateMoves(Board& b, MoveList& moves, int side) {
    if (HasCapture(b, side)) {
        GenerateCaptures(b, moves, side);
        return true;
    }
    GenerateQuietMoves(b, moves, side);
    return false;
}

void MakeMove(Board& b, const PackedMove& m, int side) {
    // Beyond kMaxPly, the last row of the per-ply arrays is reused.
    const int ply = gSearchPly < kMaxPly ? gSearchPly : kMaxPly - 1;
    const int from = m.From(), to = m.To(), oldCode = m.OldCode(), newCode = m.NewCode();
    const int other = side ^ 3;
    // The origin is emptied before the destination is set, so a king capture that ends on its
    // starting cell leaves the piece there.
    b.cell[from] = kEmpty;
    --gPieceCounts[oldCode & 15];
    gQuietKingMoveFlags[ply] = ((oldCode & kKingBit) && m.count == 2) ? 1 : 0;
    b.cell[to] = newCode;
    ++gPieceCounts[newCode & 15];
    const int slot = gLists.slot[from];
    gLists.slot[from] = 0;
    gLists.slot[to] = slot;
    gLists.list[side][slot] = to;
    for (int k = 2; k < m.count; ++k) {
        // Cells are below 64, so the low six bits of a captured word give its cell and the bits
        // from 8 up give its code.
        const int c = m.word[k] & 63;
        b.cell[c] = kEmpty;
        const int s = gLists.slot[c];
        gCapturedSlots[ply][k] = s;
        gLists.list[other][s] = 0;
        gLists.slot[c] = 0;
        --gPieceCounts[(m.word[k] >> 8) & 15];
    }
    ++gSearchPly;
}

// Updates gPositionKey by XOR before playing the move: the side key, the mover out with its old
// code and in with its new one, and each captured piece out. UnmakeMove leaves gPositionKey
// unchanged.
void MakeMoveHashed(Board& b, const PackedMove& m, int side) {
    uint64_t key = gPositionKey ^ gSideKey;
    key ^= gKeyTable[m.From()][m.OldCode() & 15];
    key ^= gKeyTable[m.To()][m.NewCode() & 15];
    for (int k = 2; k < m.count; ++k) key ^= gKeyTable[m.word[k] & 63][(m.word[k] >> 8) & 15];
    gPositionKey = key;
    MakeMove(b, m, side);
}

// Takes the same move and side as the matching MakeMove, in reverse order. The ply is clamped the
// same way, so the same gCapturedSlots row is read.
void UnmakeMove(Board& b, const PackedMove& m, int side) {
    --gSearchPly;
    const int ply = gSearchPly < kMaxPly ? (gSearchPly < 0 ? 0 : gSearchPly) : kMaxPly - 1;
    const int from = m.From(), to = m.To(), oldCode = m.OldCode(), newCode = m.NewCode();
    const int other = side ^ 3;
    // The destination is emptied before the origin is restored, so a move ending on its own origin
    // gets its piece back.
    b.cell[to] = kEmpty;
    --gPieceCounts[newCode & 15];
    b.cell[from] = oldCode;
    ++gPieceCounts[oldCode & 15];
    const int slot = gLists.slot[to];
    gLists.slot[to] = 0;
    gLists.slot[from] = slot;
    gLists.list[side][slot] = from;
    for (int k = 2; k < m.count; ++k) {
        const int c = m.word[k] & 63;
        const int code = m.word[k] >> 8;
        b.cell[c] = code;
        ++gPieceCounts[code & 15];
        const int s = gCapturedSlots[ply][k];
        gLists.list[other][s] = c;
        gLists.slot[c] = s;
    }
}

// A quiet move is written as "c3d4"; a capture is written as its origin, each taken square and its
// end joined by ':', as in "c3:d4:e5".
void MoveToHostText(char* out, size_t size, const PackedMove& m) {
    if (!out || size == 0) return;
    char buf[3 * (kMaxCaptures + 2) + 1];
    char name[3];
    size_t n = 0;
    SquareName(m.From(), name);
    buf[n++] = name[0];
    buf[n++] = name[1];
    if (m.count > 2) {
        for (int i = 0; i < m.Captures(); ++i) {
            SquareName(m.CapturedCell(i), name);
            buf[n++] = ':';
            buf[n++] = name[0];
            buf[n++] = name[1];
        }
        buf[n++] = ':';
    }
    SquareName(m.To(), name);
    buf[n++] = name[0];
    buf[n++] = name[1];
    buf[n] = 0;
    snprintf(out, size, "%s", buf);
}

// Numbers the cells 1..32 in string-index order: cell 8 gives 1, cell 5 gives 4 and cell 13 gives
// 5.
int SquareNumber(int cell) {
    const int c = cell - cell / 9 - 5;
    return c - 2 * (c & 3) + 4;
}

void MoveToNumericText(char* out, size_t size, const PackedMove& m) {
    if (!out || size == 0) return;
    // Two-wide numbers joined by 'x' for a capture and '-' otherwise, as in " 1- 5".
    snprintf(out, size, "%2li%c%2li", static_cast<long>(SquareNumber(m.From())), m.count > 2 ? 'x' : '-',
             static_cast<long>(SquareNumber(m.To())));
}

}  // namespace tradox

/*
 * Keeps the mailbox board with its derived bit sets and counts, generates the moves of the side to
 * move, and makes and unmakes them. Generate sets file-level state and hands each own man or king
 * to ManMoves or KingMoves; quiet moves are kept only until the first capture, which clears the
 * list, so a result is all captures or all quiet moves. Captures recurse landing by landing,
 * flipping each taken piece's colour bits so it stays an obstacle but cannot be taken twice.
 * InitTables must run first, and UnmakeMove must undo MakeMove calls in reverse order.
 */
#include "board.h"

#include <stdio.h>
#include <string.h>

namespace sov {

uint8_t Board[kCells];
int SideColour = kWhite;
int ColourIndex = 0;
uint32_t WhiteMenSet = 0, BlackMenSet = 0, KingsSet = 0;
uint32_t PieceCounts[11];
uint32_t PieceTotal = 0;
// Per search ply, 1 when the move made at that ply was a king move without capture.
uint8_t QuietKingMoveFlags[kMaxPly];
uint32_t SearchPly = 0;

// Row ColourIndex holds the mover's four steps; indices 0 and 1 are the steps men make as quiet
// moves, and j ^ 2 is always the opposite of j.
const int Directions[2][4] = {{-5, -4, 5, 4}, {5, 4, -5, -4}};
uint8_t SquareNumbers[kCells];
uint8_t BorderTable[2 * kCells];
uint8_t SquareCells[33];

namespace {

const char* const kSquareNames[33] = {
    "",   "b8", "d8", "f8", "h8", "a7", "c7", "e7", "g7", "b6", "d6", "f6", "h6", "a5", "c5", "e5", "g5",
    "b4", "d4", "f4", "h4", "a3", "c3", "e3", "g3", "b2", "d2", "f2", "h2", "a1", "c1", "e1", "g1"};

// ---- Generation state ----------------------------------------------------------------

MoveList* gOut = nullptr;
bool gCaptureFound = false;
int gOwnMan = 0, gOwnKing = 0, gOpponentBits = 0;

inline bool IsOpponent(int cell) { return (Board[cell] & gOpponentBits) != 0; }

void AddQuiet(int from, int fromCode, int to, int toCode) {
    CountedMove m;
    m.count = 2;
    m.score = 0;
    m.from = static_cast<uint16_t>(from | fromCode << 8);
    m.to = static_cast<uint16_t>(to | toCode << 8);
    gOut->push_back(m);
}

// The first capture found drops every quiet move listed before it.
void FirstCapture() {
    if (!gCaptureFound) {
        gCaptureFound = true;
        gOut->clear();
    }
}

// r extended by the capture of the piece on `taken` landing on `land`.
CountedMove Extend(const CountedMove& r, int taken, int land, int toCode) {
    CountedMove e = r;
    const int k = r.count - 2;
    // The code is read before the caller flips the piece, so UnmakeMove can restore the original
    // piece; the k-th capture fills slot count - 2, and count 2 means no captures.
    e.captured[k] = static_cast<uint16_t>(taken | Board[taken] << 8);
    e.landing[k] = static_cast<uint16_t>(land);
    e.count = static_cast<uint16_t>(r.count + 1);
    e.to = static_cast<uint16_t>(land | toCode << 8);
    return e;
}

// A capture record holds 12 pieces; a position with more opposing pieces
// than the rules allow ends the sequence there.
inline bool Full(const CountedMove& r) { return r.count - 2 >= kMaxCaptures; }

void ContinueKingCapture(const CountedMove& r, int q, int i);

// i is the direction of the jump that reached q, and its reverse i ^ 2 is skipped. A man whose
// landing code has kKingBit continues as a king in the same direction; with no further jump, r is
// complete and is listed.
void ContinueManCapture(const CountedMove& r, int q, int i) {
    bool jumped = false;
    if (!Full(r)) {
        for (int j = 0; j < 4; ++j) {
            if (j == (i ^ 2)) continue;
            const int d = Directions[ColourIndex][j];
            if (IsOpponent(q + d) && Board[q + 2 * d] == kEmpty) {
                jumped = true;
                const int land = q + 2 * d;
                const int code = BorderTable[land + kCells * ColourIndex] | SideColour;
                CountedMove e = Extend(r, q + d, land, code);
                // The flip keeps the piece on the board as an obstacle until the move ends; the
                // second flip restores it for the sibling branches.
                Board[q + d] ^= 3;
                if (code & kKingBit)
                    ContinueKingCapture(e, land, j);
                else
                    ContinueManCapture(e, land, j);
                Board[q + d] ^= 3;
            }
        }
    }
    if (!jumped) gOut->push_back(r);
}

// q is the cell just beyond the last piece taken, and i is the direction of travel. From each
// empty cell from q onwards the two sideways directions are scanned, and past the last one a
// capture straight ahead is followed. Only when neither exists, or the record is full, is every
// landing cell listed, so a king that can continue stops only where it can.
void ContinueKingCapture(const CountedMove& r, int q, int i) {
    const int d = Directions[ColourIndex][i];
    bool jumped = false;
    int s = q;
    if (!Full(r)) {
        for (; Board[s] == kEmpty; s += d) {
            for (int j = 0; j < 4; ++j) {
                // Straight ahead is handled after the scan, and backwards would only reach the
                // piece just taken.
                if (j == i || j == (i ^ 2)) continue;
                const int dj = Directions[ColourIndex][j];
                int t = s + dj;
                while (Board[t] == kEmpty) t += dj;
                if (IsOpponent(t) && Board[t + dj] == kEmpty) {
                    jumped = true;
                    CountedMove e = Extend(r, t, t + dj, gOwnKing);
                    Board[t] ^= 3;
                    ContinueKingCapture(e, t + dj, j);
                    Board[t] ^= 3;
                }
            }
        }
        // s is the first non-empty cell beyond the landing cells.
        if (IsOpponent(s) && Board[s + d] == kEmpty) {
            CountedMove e = Extend(r, s, s + d, gOwnKing);
            Board[s] ^= 3;
            ContinueKingCapture(e, s + d, i);
            Board[s] ^= 3;
            // This returns even when sideways captures were listed too, so both kinds of
            // continuation are kept.
            return;
        }
    }
    if (jumped) return;
    for (int t = q; Board[t] == kEmpty; t += d) {
        CountedMove e = r;
        e.to = static_cast<uint16_t>(t | gOwnKing << 8);
        gOut->push_back(e);
    }
}

// t walks over empty cells, each a quiet move while no capture is known; it stops on the first
// opponent, or is set to 0 when another piece blocks. A capture needs an empty cell right behind
// that opponent.
void KingMoves(int s) {
    for (int i = 0; i < 4; ++i) {
        const int d = Directions[ColourIndex][i];
        int t = s + d;
        for (;; t += d) {
            if (IsOpponent(t)) break;
            if (Board[t] != kEmpty) {
                t = 0;  // blocked
                break;
            }
            if (!gCaptureFound) AddQuiet(s, gOwnKing, t, gOwnKing);
        }
        if (t == 0 || Board[t + d] != kEmpty) continue;
        FirstCapture();
        CountedMove r;
        r.count = 2;
        r.score = 0;
        r.from = static_cast<uint16_t>(s | gOwnKing << 8);
        r.to = 0;
        CountedMove e = Extend(r, t, t + d, gOwnKing);
        Board[t] ^= 3;
        // The king's origin is empty during the sequence, so it may pass over or end on it; it is
        // put back afterwards.
        Board[s] = kEmpty;
        ContinueKingCapture(e, t + d, i);
        Board[s] = static_cast<uint8_t>(gOwnKing);
        Board[t] ^= 3;
    }
}

// Captures are tried in all four directions and quiet steps only in 0 and 1; the destination's
// BorderTable entry with the colour gives the code on arrival, which decides whether a capture
// goes on as a king.
void ManMoves(int s) {
    for (int i = 0; i < 4; ++i) {
        const int d = Directions[ColourIndex][i];
        if (IsOpponent(s + d) && Board[s + 2 * d] == kEmpty) {
            FirstCapture();
            const int land = s + 2 * d;
            const int code = BorderTable[land + kCells * ColourIndex] | SideColour;
            CountedMove r;
            r.count = 2;
            r.score = 0;
            r.from = static_cast<uint16_t>(s | gOwnMan << 8);
            r.to = 0;
            CountedMove e = Extend(r, s + d, land, code);
            Board[s + d] ^= 3;
            Board[s] = kEmpty;
            if (code & kKingBit)
                ContinueKingCapture(e, land, i);
            else
                ContinueManCapture(e, land, i);
            Board[s] = static_cast<uint8_t>(gOwnMan);
            Board[s + d] ^= 3;
        } else if (!gCaptureFound && i < 2 && Board[s + d] == kEmpty) {
            AddQuiet(s, gOwnMan, s + d, BorderTable[s + d + kCells * ColourIndex] | SideColour);
        }
    }
}

// When occupied is given, it gets every piece cell of both sides from index 1 on, with their
// number at index 0. captureCount equals the returned count when the moves are captures, and 0
// otherwise.
int Generate(MoveList& moves, uint8_t* occupied, int& captureCount) {
    moves.clear();
    gOut = &moves;
    gCaptureFound = false;
    gOwnMan = SideColour | kManBit;
    gOwnKing = SideColour | kKingBit;
    gOpponentBits = SideColour ^ 3;
    int n = 0;
    for (int s = 5; s <= 39; ++s) {
        const int code = Board[s];
        if (code == kEmpty || code == kBorder) continue;
        if (occupied) occupied[++n] = static_cast<uint8_t>(s);
        if (code == gOwnKing)
            KingMoves(s);
        else if (code == gOwnMan)
            ManMoves(s);
    }
    if (occupied) occupied[0] = static_cast<uint8_t>(n);
    gOut = nullptr;
    const int count = static_cast<int>(moves.size());
    captureCount = gCaptureFound ? count : 0;
    return count;
}

inline uint32_t Bit(int cell) { return 1u << (SquareNumbers[cell] - 1); }

void AddPiece(int cell, int code) {
    const uint32_t b = Bit(cell);
    if (code & kKingBit)
        KingsSet |= b;
    else if (code & kWhite)
        WhiteMenSet |= b;
    else
        BlackMenSet |= b;
    if (code <= 10) ++PieceCounts[code];
}

void RemovePiece(int cell, int code) {
    const uint32_t b = Bit(cell);
    if (code & kKingBit)
        KingsSet &= ~b;
    else if (code & kWhite)
        WhiteMenSet &= ~b;
    else
        BlackMenSet &= ~b;
    if (code <= 10) --PieceCounts[code];
}

}  // namespace

// Playable cells get square numbers 1..32 in CellToIndex order, with SquareCells as the reverse
// map; non-playable cells keep number 0 and get 16 in both halves of BorderTable.
void InitTables() {
    memset(SquareNumbers, 0, sizeof SquareNumbers);
    memset(SquareCells, 0, sizeof SquareCells);
    for (int c = 0; c < kCells; ++c) {
        const bool playable = IsPlayable(c);
        if (playable) {
            SquareNumbers[c] = static_cast<uint8_t>(CellToIndex(c) + 1);
            SquareCells[SquareNumbers[c]] = static_cast<uint8_t>(c);
        }
        BorderTable[c] = playable ? (c <= 8 ? 8 : 4) : 16;
        BorderTable[c + kCells] = playable ? (c >= 36 ? 8 : 4) : 16;
    }
}

void ClearBoard() {
    for (int c = 0; c < kCells; ++c) Board[c] = IsPlayable(c) ? kEmpty : kBorder;
}

void BuildPieceSets() {
    WhiteMenSet = BlackMenSet = KingsSet = 0;
    memset(PieceCounts, 0, sizeof PieceCounts);
    PieceTotal = 0;
    for (int c = 5; c <= 39; ++c) {
        const int code = Board[c];
        if (!IsPlayable(c) || code == kEmpty) continue;
        AddPiece(c, code);
        ++PieceTotal;
    }
}

// Any value other than kBlack selects White; ColourIndex must stay SideColour - 1, which MakeMove
// and UnmakeMove keep with their paired XORs.
void SetSide(int colour) {
    SideColour = colour == kBlack ? kBlack : kWhite;
    ColourIndex = SideColour - 1;
}

int GenerateMoves(MoveList& moves, int& captureCount) { return Generate(moves, nullptr, captureCount); }

int GenerateNodeMoves(MoveList& moves, uint8_t* occupied, int& captureCount) {
    return Generate(moves, occupied, captureCount);
}

void MakeMove(const CountedMove& m) {
    const int fromCode = m.FromCode(), toCode = m.ToCode();
    if (SearchPly < kMaxPly) QuietKingMoveFlags[SearchPly] = (fromCode & kKingBit) && m.count == 2 ? 1 : 0;
    // The origin is cleared before the destination is written, and UnmakeMove clears the
    // destination before rewriting the origin, so a capture that ends on its own origin works both
    // ways.
    Board[m.FromCell()] = kEmpty;
    RemovePiece(m.FromCell(), fromCode);
    Board[m.ToCell()] = static_cast<uint8_t>(toCode);
    AddPiece(m.ToCell(), toCode);
    for (int k = 0; k < m.Captures(); ++k) {
        const int cell = m.captured[k] & 0xFF;
        RemovePiece(cell, m.captured[k] >> 8);
        Board[cell] = kEmpty;
        --PieceTotal;
    }
    SideColour ^= 3;
    ColourIndex ^= 1;
    ++SearchPly;
}

void UnmakeMove(const CountedMove& m) {
    Board[m.ToCell()] = kEmpty;
    RemovePiece(m.ToCell(), m.ToCode());
    Board[m.FromCell()] = static_cast<uint8_t>(m.FromCode());
    AddPiece(m.FromCell(), m.FromCode());
    for (int k = 0; k < m.Captures(); ++k) {
        const int cell = m.captured[k] & 0xFF;
        Board[cell] = static_cast<uint8_t>(m.captured[k] >> 8);
        AddPiece(cell, m.captured[k] >> 8);
        ++PieceTotal;
    }
    SideColour ^= 3;
    ColourIndex ^= 1;
    --SearchPly;
}

// One character per square index 0..31: w, W, b and B, with anything else empty; an early
// terminator leaves the rest empty. Character 32 being 'w' gives White to move, and anything else,
// a short string or null gives Black.
void SetupFromText(const char* text) {
    ClearBoard();
    bool ended = text == nullptr;
    for (int k = 0; k < 32; ++k) {
        const char c = ended ? '\0' : text[k];
        if (c == '\0') ended = true;
        int code = kEmpty;
        if (c == 'w') code = kWhiteMan;
        if (c == 'W') code = kWhiteKing;
        if (c == 'b') code = kBlackMan;
        if (c == 'B') code = kBlackKing;
        Board[IndexToCell(k)] = static_cast<uint8_t>(code);
    }
    SetSide(!ended && text[32] == 'w' ? kWhite : kBlack);
    BuildPieceSets();
}

const char* SquareName(int squareNumber) {
    return squareNumber >= 1 && squareNumber <= 32 ? kSquareNames[squareNumber] : "";
}

namespace {
uint64_t PerftAt(int depth, int ply, std::vector<MoveList>& lists) {
    if (static_cast<size_t>(ply) >= lists.size()) lists.resize(ply + 1);
    int captures = 0;
    const int n = GenerateMoves(lists[ply], captures);
    if (depth == 1) return static_cast<uint64_t>(n);
    uint64_t total = 0;
    for (int k = 0; k < n; ++k) {
        // The move is copied so UnmakeMove gets the same record whatever the deeper calls do to
        // the lists.
        const CountedMove m = lists[ply][k];
        MakeMove(m);
        total += PerftAt(depth - 1, ply + 1, lists);
        UnmakeMove(m);
    }
    return total;
}
}  // namespace

uint64_t Perft(int depth) {
    if (depth <= 0) return 1;
    std::vector<MoveList> lists(static_cast<size_t>(depth));
    return PerftAt(depth, 0, lists);
}

// A capture lists every taken square, as in c3:d4:e5 for one piece taken on d4, while a quiet move
// runs the two names together, as in c3d4; the text is built locally, then cut to size in out.
void MoveToHostText(const CountedMove& m, char* out, size_t size) {
    if (!out || size == 0) return;
    char text[64];
    size_t n = static_cast<size_t>(snprintf(text, sizeof text, "%s", SquareName(SquareNumbers[m.FromCell()])));
    if (m.count > 2) {
        for (int k = 0; k < m.Captures() && k < kMaxCaptures; ++k)
            n += static_cast<size_t>(
                snprintf(text + n, sizeof text - n, ":%s", SquareName(SquareNumbers[m.captured[k] & 0xFF])));
        n += static_cast<size_t>(snprintf(text + n, sizeof text - n, ":"));
    }
    snprintf(text + n, sizeof text - n, "%s", SquareName(SquareNumbers[m.ToCell()]));
    snprintf(out, size, "%s", text);
}

void MoveToInfoText(const CountedMove& m, char* out, size_t size) {
    if (!out || size == 0) return;
    snprintf(out, size, m.count > 2 ? "%sx%s" : "%s-%s", SquareName(SquareNumbers[m.FromCell()]),
             SquareName(SquareNumbers[m.ToCell()]));
}

}  // namespace sov

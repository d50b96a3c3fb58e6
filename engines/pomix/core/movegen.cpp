// Legal-move generation of the three rule builds. Captures are built on the
// board itself: the moving piece is lifted, every jumped piece is covered
// with the off-board code until the sequence is complete (so it can be
// neither jumped again nor passed), and each finished sequence is added.
#include "board.h"

namespace pomix {

namespace {

// Records past this count are dropped and the list's overflow mark is set; SetListCapacity keeps
// the value within 1..kMaxMoves.
int ListCapacity = kMaxMoves;

// Generation scratch.
int Added;
// Jumps in the sequence being built. PathSquare and PathCode are 1-based, and each entry holds a
// jumped cell and the code it had before it was covered.
int PathLength;
uint8_t PathSquare[kMaxCaptured + 1];
uint8_t PathCode[kMaxCaptured + 1];
// Start cell and code of the capturing piece, whose cell stays empty during the sequence so the
// piece may pass over it or land on it again.
int Origin;
uint8_t OriginCode;

// The next free record of the current list, or null (and the overflow mark
// set) when the list is full.
MoveRecord* NextRecord() {
    PlyRecord& cur = CurrentPly();
    if (Added >= ListCapacity) {
        cur.overflow = 1;
        return nullptr;
    }
    // Records are 1-based: the first added move is moves[1], and Added ends as the list's count.
    return &cur.moves[++Added];
}

void AddQuiet(int from, int to, uint8_t before, uint8_t after) {
    MoveRecord* m = NextRecord();
    if (!m) return;
    m->from = static_cast<uint8_t>(from);
    m->to = static_cast<uint8_t>(to);
    m->before = before;
    m->after = after;
    m->n = 0;
}

// Copies the whole current path, entries 1 to n.
void AddCapture(int to, uint8_t after) {
    MoveRecord* m = NextRecord();
    if (!m) return;
    m->from = static_cast<uint8_t>(Origin);
    m->to = static_cast<uint8_t>(to);
    m->before = OriginCode;
    m->after = after;
    m->n = static_cast<uint8_t>(PathLength);
    for (int i = 1; i <= PathLength; ++i) {
        m->captured[i] = PathSquare[i];
        m->capturedCode[i] = PathCode[i];
    }
}

template <bool White>
bool Opposing(uint8_t c) {
    return White ? IsBlack(c) : IsWhite(c);
}

template <bool White>
bool OnLastRow(int cell) {
    return White ? cell >= 144 : cell <= 48;
}

// Takes the jump over t (path entry, cover) and returns its code.
inline bool PushJump(int t) {
    // A path can never exceed the pieces on the board (at most 31), but the
    // guard keeps the scratch arrays safe whatever the board holds.
    if (PathLength >= kMaxCaptured) return false;
    ++PathLength;
    PathSquare[PathLength] = static_cast<uint8_t>(t);
    PathCode[PathLength] = Board[t];
    // Covering with kOff means later scans see neither an empty cell nor an opposing piece here,
    // so a piece can't be taken twice and a king's slide stops before it.
    Board[t] = kOff;
    return true;
}
// Restores the latest jump only, so jumps must be undone in reverse order.
inline void PopJump() {
    Board[PathSquare[PathLength]] = PathCode[PathLength];
    --PathLength;
}

// q is the empty landing cell after a jump along dir. From every empty cell along dir it tries
// side jumps in the two perpendicular directions, then a straight jump over the first piece ahead.
// Only when no landing cell allows a continuation does each landing cell become a finished
// capture, so a king that can go on must take a landing that lets it.
template <bool White>
void KingCapture(int q, int dir) {
    constexpr int kDirs[4] = {White ? 17 : -17, White ? 15 : -15, White ? -15 : 15, White ? -17 : 17};
    bool found = false;
    int s = q;
    for (; Board[s] == kEmpty; s += dir) {
        for (int d : kDirs) {
            // Backward leads to the cell just covered, and straight on is tried after the loop.
            if (d == dir || d == -dir) continue;
            int t = s + d;
            while (Board[t] == kEmpty) t += d;
            if (Opposing<White>(Board[t]) && Board[t + d] == kEmpty) {
                if (!PushJump(t)) continue;
                found = true;
                KingCapture<White>(t + d, d);
                PopJump();
            }
        }
    }
    // The first occupied cell straight ahead: a straight continuation.
    if (Opposing<White>(Board[s]) && Board[s + dir] == kEmpty) {
        if (PushJump(s)) {
            found = true;
            KingCapture<White>(s + dir, dir);
            PopJump();
        }
    }
    if (!found)
        for (int c = q; Board[c] == kEmpty; c += dir) AddCapture(c, White ? kWhiteKing : kBlackKing);
}

template <bool White>
void ManCapture(int q) {
    // The step of the last jump is q minus its jumped cell: a white man arriving with step 15 goes
    // on along 15, any other step along 17 (negated for black).
    if (kRules == kRussian && OnLastRow<White>(q)) {
        // Crowned on arrival: the capture goes on as a king in the direction
        // of arrival.
        KingCapture<White>(q, q - PathSquare[PathLength] == (White ? 15 : -15) ? (White ? 15 : -15)
                                                                             : (White ? 17 : -17));
        return;
    }
    constexpr int kDirs[4] = {White ? 17 : -17, White ? 15 : -15, White ? -15 : 15, White ? -17 : 17};
    bool jumped = false;
    for (int d : kDirs) {
        // Men capture in all four directions, backward included.
        if (Opposing<White>(Board[q + d]) && Board[q + 2 * d] == kEmpty) {
            if (!PushJump(q + d)) continue;
            jumped = true;
            ManCapture<White>(q + 2 * d);
            PopJump();
        }
    }
    // Without a further jump the sequence ends here; outside the Russian case above, a man is
    // crowned only if it ends on the last row.
    if (!jumped) {
        const uint8_t man = White ? kWhiteMan : kBlackMan;
        const uint8_t king = White ? kWhiteKing : kBlackKing;
        AddCapture(q, OnLastRow<White>(q) ? king : man);
    }
}

// A king first slides over empty cells to the first occupied one; a jump needs an opposing piece
// there with an empty cell behind it.
template <bool White>
void GenCaptures() {
    constexpr uint8_t kMan = White ? kWhiteMan : kBlackMan;
    constexpr uint8_t kKing = White ? kWhiteKing : kBlackKing;
    constexpr int kDirs[4] = {17, 15, -17, -15};
    for (int n = 0; n < 32; ++n) {
        const int s = SquareIndex[n];
        const uint8_t code = Board[s];
        if (code != kMan && code != kKing) continue;
        for (int d : kDirs) {
            int t = s + d;
            if (code == kKing)
                while (Board[t] == kEmpty) t += d;
            if (!Opposing<White>(Board[t]) || Board[t + d] != kEmpty) continue;
            // The start cell stays empty for the whole sequence and is restored after it.
            Board[s] = kEmpty;
            Origin = s;
            OriginCode = code;
            PathLength = 0;
            // Cannot fail, since the path is empty at this point.
            PushJump(t);
            if (code == kMan)
                ManCapture<White>(t + d);
            else
                KingCapture<White>(t + d, d);
            PopJump();
            Board[s] = code;
        }
    }
}

template <bool White>
void GenQuiet() {
    constexpr uint8_t kMan = White ? kWhiteMan : kBlackMan;
    constexpr uint8_t kKing = White ? kWhiteKing : kBlackKing;
    // Men step only forward and are crowned on reaching the last row.
    constexpr int kManDirs[2] = {White ? 15 : -15, White ? 17 : -17};
    constexpr int kKingDirs[4] = {17, 15, -17, -15};
    for (int n = 0; n < 32; ++n) {
        const int s = SquareIndex[n];
        const uint8_t code = Board[s];
        if (code == kMan) {
            for (int d : kManDirs)
                if (Board[s + d] == kEmpty) AddQuiet(s, s + d, kMan, OnLastRow<White>(s + d) ? kKing : kMan);
        } else if (code == kKing) {
            for (int d : kKingDirs) {
                int far = s;
                while (Board[far + d] == kEmpty) far += d;
                // Each slide is listed from its farthest cell back toward s, so the longest one
                // comes first.
                for (int c = far; c != s; c -= d) AddQuiet(s, c, kKing, kKing);
            }
        }
    }
}

template <bool White>
void GenPromotions() {
    constexpr uint8_t kMan = White ? kWhiteMan : kBlackMan;
    constexpr uint8_t kKing = White ? kWhiteKing : kBlackKing;
    constexpr int kManDirs[2] = {White ? 15 : -15, White ? 17 : -17};
    // Only square numbers 24 to 27 for white and 4 to 7 for black are scanned, and every forward
    // step from them is added as a crowning.
    const int first = White ? 24 : 4;
    for (int n = first; n < first + 4; ++n) {
        const int s = SquareIndex[n];
        if (Board[s] != kMan) continue;
        for (int d : kManDirs)
            if (Board[s + d] == kEmpty) AddQuiet(s, s + d, kMan, kKing);
    }
}

// Brazilian majority rule: the captures that take the most pieces only.
void KeepLongestCaptures() {
    PlyRecord& cur = CurrentPly();
    // Captures and quiet moves never share a list, so a quiet first record leaves nothing to cut.
    if (Added < 2 || cur.moves[1].n == 0) return;
    // Exchange sort by captured count, largest first and not stable: counts 1, 3, 3, 2 become 3,
    // 3, 2, 1, and the two 3s are kept.
    for (int i = 1; i < Added; ++i)
        for (int j = i + 1; j <= Added; ++j)
            if (cur.moves[i].n < cur.moves[j].n) {
                const MoveRecord tmp = cur.moves[i];
                cur.moves[i] = cur.moves[j];
                cur.moves[j] = tmp;
            }
    int keep = 1;
    while (keep < Added && cur.moves[keep + 1].n == cur.moves[1].n) ++keep;
    Added = keep;
}

int Generate(bool withQuiet) {
    PlyRecord& cur = CurrentPly();
    // A side without pieces has lost, so no list is built.
    if (WhiteCount == 0 || BlackCount == 0) return 0;
    Added = 0;
    cur.overflow = 0;
    if (SideToMove == 1)
        GenCaptures<true>();
    else
        GenCaptures<false>();
    // Capturing is compulsory: quiet moves are generated only when no capture exists.
    if (Added == 0 && withQuiet) {
        if (SideToMove == 1)
            GenQuiet<true>();
        else
            GenQuiet<false>();
    }
    if (kRules == kBrazil) KeepLongestCaptures();
    cur.count = static_cast<uint16_t>(Added);
    // Only a full list is marked ready, which is the mark Search tests to reuse a list already
    // built at this ply.
    cur.listReady = withQuiet ? 1 : 0;
    return Added;
}

}  // namespace

void SetListCapacity(int capacity) {
    ListCapacity = capacity < 1 ? 1 : capacity > kMaxMoves ? kMaxMoves : capacity;
}

int GenerateMoves() { return Generate(true); }
int GenerateCaptures() { return Generate(false); }

int GeneratePromotions() {
    PlyRecord& cur = CurrentPly();
    if (WhiteCount == 0 || BlackCount == 0) return 0;
    Added = 0;
    cur.overflow = 0;
    if (SideToMove == 1)
        GenPromotions<true>();
    else
        GenPromotions<false>();
    cur.count = static_cast<uint16_t>(Added);
    // A list of promotions only is never taken for a full one.
    cur.listReady = 0;
    return Added;
}

}  // namespace pomix

// The general evaluators of the three phases and the special evaluators of
// small endings, and the material dispatch.
#include "evaluate.h"

#include <stdlib.h>

#include <array>

#include "tables.h"

namespace zetpel {

// Holds one entry per material index from MaterialIndex. FillEvaluatorTables fills every entry
// before any evaluation.
Evaluator EvaluatorTable[kMaterialEntries];
// -1 marks material that is not treated as a known ending. Any other value is set by
// FillEvaluatorTables.
int32_t TableDepth[kMaterialEntries];

namespace {

// Piece-square tables by square index (b8 d8 f8 h8, a7 c7 e7 g7, ... a1 c1
// e1 g1), White's view; a Black piece on cell c uses the entry of 119 - c.
constexpr int kMenOpening[32] = {0,   0,   0,   0,   100, 210, 210, 210, 110, 130, 130, 105, 100, 120, 110, 110,
                                 110, 115, 115, 100, 100, 110, 110, 110, 105, 110, 110, 100, 95,  110, 120, 110};
// The first four entries of each men table are 0. Those squares are the crowning row, where a man
// turns into a king at once.
constexpr int kMenMiddle[32] = {0,   0,   0,   0,   105, 210, 210, 210, 110, 130, 150, 105, 95,  120, 110, 110,
                                105, 115, 115, 100, 100, 105, 105, 105, 100, 105, 105, 100, 95,  105, 115, 105};
constexpr int kMenEnding[32] = {0,   0,   0,   0,   110, 250, 250, 250, 105, 180, 210, 105, 105, 120, 120, 105,
                                105, 115, 115, 100, 100, 100, 110, 100, 95,  105, 105, 95,  90,  100, 110, 100};
constexpr int kKings[32] = {300, 325, 315, 340, 300, 330, 330, 345, 330, 335, 350, 315, 325, 335, 355, 330,
                            330, 355, 335, 325, 315, 350, 335, 330, 345, 330, 330, 300, 340, 315, 325, 300};
// The values are negative toward the a-file and positive toward the h-file. General adds the
// absolute value of Black's sum and subtracts the absolute value of White's, so a one-sided man
// formation counts against its owner.
constexpr int kFlank[32] = {0,  0,  0, 0, -9, 0,  0, 0, -8, -1, 2, 9, -9, -3, 4, 8,
                            -8, -4, 7, 9, -9, -7, 4, 8, -8, -4, 7, 9, -9, -7, 4, 8};

// p1, p3full and p3 are the bonuses for the four patterns, and back is charged for a man with both
// cells behind it empty. tempo goes to the side to move, and middle and ending switch on the extra
// terms of those phases.
struct Phase {
    const int* men;
    int p1, p3full, p3, back, tempo;
    bool middle, ending;
};
constexpr Phase kOpening = {kMenOpening, 25, 40, 20, 25, 1, false, false};
constexpr Phase kMiddle = {kMenMiddle, 90, 60, 15, 15, 4, true, false};
constexpr Phase kEnding = {kMenEnding, 45, 90, 5, 0, 10, false, true};

inline bool White(int cell) { return board[cell].content == kWhite; }
inline bool Black(int cell) { return board[cell].content == kBlack; }
inline bool Empty(int cell) { return board[cell].content == kEmpty; }
inline bool WhiteMan(int cell) { return White(cell) && !pieces[kWhite][board[cell].index].king; }
inline bool BlackMan(int cell) { return Black(cell) && !pieces[kBlack][board[cell].index].king; }

// Cells of the squares the patterns name.
constexpr int H4 = 68, G5 = 57, A5 = 51, B4 = 62, B6 = 42, C5 = 53, G3 = 77, F4 = 66;
constexpr int A7 = 31, B8 = 22, H2 = 88, G1 = 97;

int General(const Phase& ph, int side) {
    int score = 0;
    // For example, in the opening a White man on h4 facing a Black man on g5 adds p1 = 25.
    if (White(H4) && Black(G5)) score += ph.p1;
    if (Black(A5) && White(B4)) score -= ph.p1;
    if (White(A5) && Black(B6)) score += (White(B4) && Black(C5)) ? ph.p3full : ph.p3;
    if (Black(H4) && White(G3)) score -= (Black(G5) && White(F4)) ? ph.p3full : ph.p3;

    int whiteFlank = 0, blackFlank = 0;
    for (int e = 1; e < entryCount[kWhite]; ++e) {
        const PieceEntry& p = pieces[kWhite][e];
        if (p.captured) continue;
        const int sq = SquareIndexOf(p.cell);
        if (p.king) {
            score += kKings[sq];
        } else {
            score += ph.men[sq];
            whiteFlank += kFlank[sq];
            // White men move toward lower cells, so +9 and +11 are the two cells behind the man.
            // For Black the signs are reversed below.
            if (Empty(p.cell + 9) && Empty(p.cell + 11)) score -= ph.back;
        }
    }
    for (int e = 1; e < entryCount[kBlack]; ++e) {
        const PieceEntry& p = pieces[kBlack][e];
        if (p.captured) continue;
        const int sq = MirroredSquareIndex(p.cell);
        if (p.king) {
            score -= kKings[sq];
        } else {
            score -= ph.men[sq];
            blackFlank += kFlank[sq];
            if (Empty(p.cell - 9) && Empty(p.cell - 11)) score += ph.back;
        }
    }
    // For example, a White flank sum of 10 and a Black sum of 2 give 2 - 10 = -8.
    score += abs(blackFlank) - abs(whiteFlank);

    if (ph.middle) {
        // A White man on a7 with b8 empty is one step from crowning, since 31 - 9 = 22. It earns
        // 130 only in the middle phase.
        if (WhiteMan(A7) && Empty(B8)) score += 130;
        if (BlackMan(H2) && Empty(G1)) score -= 130;
    }
    if (ph.ending) {
        const int whitePieces = menCount[kWhite] + kingCount[kWhite];
        const int blackPieces = menCount[kBlack] + kingCount[kBlack];
        // Arithmetic shifts: -100 >> 3 is -13.
        if (kingCount[kWhite] > 0 && kingCount[kBlack] > 0 && abs(score) < 150) score >>= 3;
        // For example, with Black holding two kings, a White lead of 320 with four White pieces
        // becomes 320 >> 4 = 20. With three pieces or fewer it becomes 0.
        if (kingCount[kBlack] >= 2 && score > 0) score = whitePieces > 3 ? score >> 4 : 0;
        if (kingCount[kWhite] >= 2 && score < 0) score = blackPieces > 3 ? score >> 4 : 0;
    }
    // The result is from White's view, with tempo added in favour of the side to move.
    score += side == kWhite ? ph.tempo : -ph.tempo;
    return score;
}

inline int Rank(int cell) { return RankOf(cell); }
inline int Sum(int cell) { return RankOf(cell) + FileOf(cell); }
inline int RankMinusFile(int cell) { return RankOf(cell) - FileOf(cell); }
inline bool OnLongDiagonal(int cell) { return RankMinusFile(cell) == 0; }
inline bool OnDoubleCorner(int cell) { return cell == B8 || cell == A7 || cell == H2 || cell == G1; }

// The diagonal terms of three kings against one (see EvaluateThreeKingsVsKing).
int ThreeKingsTerms(int colour) {
    // The result is 0 unless one of the colour's kings stands on the long diagonal, where
    // RankMinusFile is 0. Otherwise it is 600, plus 200 each for kings on the two diagonals with
    // Sum 8 and 10, plus 50 each for differences -2 and 2. A further 25 is added for a king in a
    // double corner, unless both 200 terms are present.
    int a = 0, b = 0, c = 0, d = 0;
    bool m = false, corner = false;
    for (int e = 1; e < entryCount[colour]; ++e) {
        const PieceEntry& p = pieces[colour][e];
        if (p.captured || !p.king) continue;
        if (Sum(p.cell) == 8) a = 200;
        if (Sum(p.cell) == 10) b = 200;
        if (RankMinusFile(p.cell) == -2) c = 50;
        if (RankMinusFile(p.cell) == 2) d = 50;
        if (RankMinusFile(p.cell) == 0) m = true;
        if (OnDoubleCorner(p.cell)) corner = true;
    }
    if (!m) return 0;
    int score = 600 + a + b + c + d;
    if (!(a && b) && corner) score += 25;
    return score;
}

}  // namespace

int EvaluateOpening(int side) { return General(kOpening, side); }
int EvaluateMiddle(int side) { return General(kMiddle, side); }
int EvaluateEnding(int side) { return General(kEnding, side); }

int NullEvaluator(int) { return 0; }

int EvaluateThreeKingsVsKing(int) { return ThreeKingsTerms(kWhite); }
// The same terms are used for Black's three kings, negated because scores are from White's view.
int EvaluateKingVsThreeKings(int) { return -ThreeKingsTerms(kBlack); }

int EvaluateThreeKingsVsKingAndMan(int) {
    // When more than one Black man remains, the last one in the list decides the key cell.
    int man = 0;
    for (int e = 1; e < entryCount[kBlack]; ++e)
        if (!pieces[kBlack][e].captured && !pieces[kBlack][e].king) man = pieces[kBlack][e].cell;
    if (man == H2) return 0;
    int key = 0;
    switch (man) {
        case 73: case 31: key = 64; break;            // c3, a7 -> d4
        case 22: case 24: key = 46; break;            // b8, d8 -> f6
        case 26: case 48: case 68: key = 55; break;   // f8, h6, h4 -> e5
        case 51: key = 73; break;                     // a5 -> c3
        case 28: key = 48; break;                     // h8 -> h6
        default: break;
    }
    int score = 650;
    // The base score is 650. A White king on the key cell for that man position adds 40.
    if (key && board[key].content == kWhite && pieces[kWhite][board[key].index].king) score += 40;
    return score;
}

int EvaluateThreePiecesVsKing(int) {
    bool diagonal = false;
    int men = 0, best = 0;
    for (int e = 1; e < entryCount[kWhite]; ++e) {
        const PieceEntry& p = pieces[kWhite][e];
        if (p.captured) continue;
        if (OnLongDiagonal(p.cell)) diagonal = true;
        if (!p.king) {
            ++men;
            if (Sum(p.cell) > best) best = Sum(p.cell);
        }
    }
    // For example, two kings and one man, with a White piece on the long diagonal and the man on
    // Sum 9, give 9 + 600 = 609.
    if (!diagonal) return 0;
    return best + (men == 2 ? 580 : 600);
}

int EvaluateKingVsThreePieces(int) {
    bool diagonal = false;
    int men = 0, least = 18;
    for (int e = 1; e < entryCount[kBlack]; ++e) {
        const PieceEntry& p = pieces[kBlack][e];
        if (p.captured) continue;
        if (OnLongDiagonal(p.cell)) diagonal = true;
        if (!p.king) {
            ++men;
            if (Sum(p.cell) < least) least = Sum(p.cell);
        }
    }
    if (!diagonal) return 0;
    // For example, two Black men whose lowest Sum is 5 give 5 - 598 = -593.
    return least - (men == 2 ? 598 : 618);
}

int EvaluateTwoMenVsKing(int) {
    int k = 0, w[2] = {0, 0}, n = 0;
    for (int e = 1; e < entryCount[kBlack]; ++e)
        if (!pieces[kBlack][e].captured) k = pieces[kBlack][e].cell;
    for (int e = 1; e < entryCount[kWhite] && n < 2; ++e)
        if (!pieces[kWhite][e].captured) w[n++] = pieces[kWhite][e].cell;
    auto s = [](int c) { return RankOf(c) + FileOf(c); };
    auto f = [](int c) { return FileOf(c) - RankOf(c); };
    // Sum is rank plus file and f is file minus rank. The first live White man found is w[0] and
    // the second is w[1].
    if (s(k) < 9 && s(k) > s(w[0]) && s(k) > s(w[1])) return -90000;
    if (f(k) < 0) return -100;
    if (f(k) >= f(w[0])) return -100;
    return f(k) < f(w[1]) ? -90000 : -100;
}

void FillEvaluatorTables() {
    for (int i = 0; i < kMaterialEntries; ++i) {
        // The index is split back into counts, so 0x1203 gives 1 White king, 2 White men, 0 Black
        // kings and 3 Black men. The side with fewer pieces picks the phase: under 6 is the
        // ending, under 10 the middle phase, otherwise the opening.
        const int wk = i / 4096, wm = (i / 256) % 16, bk = (i / 16) % 16, bm = i % 16;
        const int least = wk + wm < bk + bm ? wk + wm : bk + bm;
        EvaluatorTable[i] = least < 6 ? EvaluateEnding : least < 10 ? EvaluateMiddle : EvaluateOpening;
        TableDepth[i] = -1;
    }
    auto depth = [](int wk, int wm, int bk, int bm, int d) { TableDepth[MaterialIndex(wk, wm, bk, bm)] = d; };
    // Which depths are set depends on which tables were loaded.
    if (tableManVsMan) depth(0, 1, 0, 1, 0);
    if (tableKingVsMan) {
        depth(1, 0, 0, 1, 0);
        depth(0, 1, 1, 0, 0);
    }
    depth(1, 0, 1, 0, 1);
    depth(2, 0, 2, 0, 1);
    depth(3, 0, 1, 0, 2);
    depth(1, 0, 3, 0, 2);
    // With the two-against-one table loaded, all twelve of these materials get depth 0. Without
    // it, only four two-against-one materials get depth 3.
    if (tableTwoVsOne) {
        for (const auto& m : {std::array<int, 4>{2, 0, 0, 1}, {2, 0, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 0}, {0, 2, 0, 1},
                              {0, 2, 1, 0}, {0, 1, 2, 0}, {1, 0, 2, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {0, 1, 0, 2},
                              {1, 0, 0, 2}})
            depth(m[0], m[1], m[2], m[3], 0);
    } else {
        depth(2, 0, 1, 0, 3);
        depth(1, 0, 2, 0, 3);
        depth(1, 1, 1, 0, 3);
        depth(1, 0, 1, 1, 3);
    }
    depth(1, 1, 1, 1, 1);
    depth(0, 3, 1, 0, 10);

    auto set = [](int wk, int wm, int bk, int bm, Evaluator ev) { EvaluatorTable[MaterialIndex(wk, wm, bk, bm)] = ev; };
    // Later set calls overwrite earlier ones. For example, (2,0,1,0) first gets NullEvaluator, and
    // then LookupTwoVsOne when that table is loaded. Likewise (1,0,1,0) ends with
    // EvaluateKingVsKing.
    for (const auto& m : {std::array<int, 4>{1, 1, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 2, 0}, {2, 0, 1, 1},
                          {2, 0, 1, 0}, {1, 0, 2, 0}})
        set(m[0], m[1], m[2], m[3], NullEvaluator);
    set(2, 1, 1, 0, EvaluateThreePiecesVsKing);
    set(1, 2, 1, 0, EvaluateThreePiecesVsKing);
    set(0, 2, 1, 0, EvaluateTwoMenVsKing);
    set(1, 0, 1, 0, EvaluateKingVsKing);
    set(2, 0, 2, 0, EvaluateTwoKingsVsTwoKings);
    set(1, 0, 2, 1, EvaluateKingVsThreePieces);
    set(1, 0, 1, 2, EvaluateKingVsThreePieces);
    set(0, 3, 1, 0, EvaluateThreeMenVsKing);
    set(1, 0, 0, 3, EvaluateKingVsThreeMen);
    // The table evaluators replace the phase evaluators only for materials whose table was loaded.
    if (tableKingVsMan) {
        set(1, 0, 0, 1, LookupKingVsMan);
        set(0, 1, 1, 0, LookupManVsKing);
    }
    if (tableManVsMan) set(0, 1, 0, 1, LookupManVsMan);
    if (tableTwoVsOne) {
        for (const auto& m : {std::array<int, 4>{2, 0, 0, 1}, {2, 0, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 0}, {0, 2, 0, 1},
                              {0, 2, 1, 0}})
            set(m[0], m[1], m[2], m[3], LookupTwoVsOne);
        for (const auto& m : {std::array<int, 4>{0, 1, 2, 0}, {1, 0, 2, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {0, 1, 0, 2},
                              {1, 0, 0, 2}})
            set(m[0], m[1], m[2], m[3], LookupOneVsTwo);
    }
    set(3, 0, 1, 0, EvaluateThreeKingsVsKing);
    set(3, 0, 1, 1, EvaluateThreeKingsVsKingAndMan);
    set(1, 0, 3, 0, EvaluateKingVsThreeKings);
}

}  // namespace zetpel

// The generator's move generators: the rules' edge cases as tables of
// positions and the moves expected, and every generator compared with the
// reference rules on random positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gen_board.h"
#include "gen_moves.h"
#include "gen_test_util.h"

using gentest::BoardPosition;
using gentest::PositionOf;
using gentest::SetBoard;

namespace {

// A move as "from:taken:...:to" (":" for captures, "-" for a quiet move) in
// cell numbers, with "+" when it crowns.
std::string MoveText(const MoveRecord& m) {
    // Example: "16:11:10:14+" takes 11 and 10, lands on 14 and crowns. "9-5+" is a quiet move that
    // crowns. The capture list ends at the first null or after kMaxCaptures entries.
    std::string s = std::to_string(CellIndex(m.from));
    if (!m.captured[0]) s += "-";
    for (int k = 0; k < kMaxCaptures && m.captured[k]; ++k) s += ":" + std::to_string(CellIndex(m.captured[k]));
    if (m.captured[0]) s += ":";
    s += std::to_string(CellIndex(m.to));
    if (m.promotion) s += "+";
    return s;
}

std::vector<std::string> Generate(const ref::Position& p, void (*gen)()) {
    SetBoard(p);
    ResetMoveStack();
    gen();
    std::vector<std::string> moves;
    for (MoveRecord* m = MoveStack; m < MoveTop; ++m) moves.push_back(MoveText(*m));
    // Sorted, so a generator's output order never affects the comparison.
    std::sort(moves.begin(), moves.end());
    return moves;
}

struct Case {
    const char* what;
    void (*gen)();
    ref::Position position;
    std::vector<std::string> moves;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<std::string> expected = c.moves;
        // Expected moves are sorted the same way, so tables may list them in any order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Generate(c.position, c.gen), expected) << c.what;
    }
}

// Four black men round a loop from cell 33 and back: 33 -4 29 -4 25 -5 20 -5
// 15 +4 19 +4 23 +5 28 +5 33.
ref::Position LoopPosition(char mover) {
    return PositionOf({{33, mover}, {29, 'b'}, {20, 'b'}, {19, 'b'}, {28, 'b'}});
}

}  // namespace

// Puts the pieces on the board in descending cell order, so that the piece
// lists are walked the other way round.
void SetBoardDescending(const ref::Position& p) {
    // Placing from square 31 down builds the piece lists in reverse cell order. Any generator
    // whose result depends on list order then gives different moves than SetBoard's order.
    ClearBoard();
    for (int s = 31; s >= 0; --s) {
        const int cell = SquareOrder[s];
        if (p.sq[s] == 'w') PlaceWhitePiece(cell, CellWhiteMan);
        if (p.sq[s] == 'W') PlaceWhitePiece(cell, CellWhiteKing);
        if (p.sq[s] == 'b') PlaceBlackPiece(cell, CellBlackMan);
        if (p.sq[s] == 'B') PlaceBlackPiece(cell, CellBlackKing);
    }
}

TEST(GenMovesPool, EdgeCases) {
    // All cases here are pool rules. Crowning adds "+" to the move text, a flying king slides and
    // lands anywhere past a piece it takes, and a man's capture that only crosses the far row
    // stays a man.
    RunCases({
        {"men step forward only, crowned on the far row", GenWhiteMoves,
         PositionOf({{9, 'w'}, {30, 'w'}, {39, 'b'}}), {"9-5+", "30-25", "30-26"}},
        {"a flying king slides until it meets a piece", GenWhiteMoves,
         PositionOf({{28, 'W'}, {19, 'w'}, {37, 'b'}}),
         {"19-14", "19-15", "28-23", "28-18", "28-24", "28-20", "28-16", "28-12", "28-8", "28-32", "28-36", "28-33",
          "28-38"}},
        {"a man captures backwards", GenWhiteCaptures, PositionOf({{20, 'w'}, {25, 'b'}}), {"20:25:30"}},
        {"a man crossing the far row goes on as a man", GenWhiteCaptures,
         PositionOf({{16, 'w'}, {11, 'b'}, {10, 'b'}}), {"16:11:10:14"}},
        {"a man is crowned where its capture ends", GenWhiteCaptures, PositionOf({{16, 'w'}, {11, 'b'}}),
         {"16:11:6+"}},
        {"a king may land on every cell of its run", GenWhiteCaptures,
         PositionOf({{36, 'W'}, {28, 'b'}, {12, 'w'}}), {"36:28:24", "36:28:20", "36:28:16"}},
        {"a landing cell with a further capture is forced", GenWhiteCaptures,
         PositionOf({{36, 'W'}, {28, 'b'}, {12, 'w'}, {25, 'b'}}), {"36:28:25:30", "36:28:25:35"}},
        {"a king takes straight on over the next piece", GenWhiteCaptures,
         PositionOf({{36, 'W'}, {32, 'b'}, {20, 'b'}}), {"36:32:20:16", "36:32:20:12", "36:32:20:8"}},
        {"a man's loop ends on its own cell and takes no piece twice", GenWhiteCaptures, LoopPosition('w'),
         {"33:29:20:19:28:33", "33:28:19:20:29:33"}},
        {"a king's loop may end on its own cell", GenWhiteCaptures, LoopPosition('W'),
         {"33:29:20:19:28:33", "33:29:20:19:28:38", "33:28:19:20:29:33", "33:28:19:20:29:37"}},
        {"black men capture towards rank 1 and backwards", GenBlackCaptures,
         PositionOf({{20, 'b'}, {15, 'w'}, {24, 'w'}}), {"20:15:10", "20:24:28"}},
        {"a black man crossing its far row stays a man", GenBlackCaptures,
         PositionOf({{28, 'b'}, {33, 'w'}, {34, 'w'}}), {"28:33:34:30"}},
        {"a black king's un-moves are its forward moves", GenBlackUnmoves,
         PositionOf({{28, 'B'}, {24, 'w'}}), {"28-32", "28-36", "28-33", "28-38", "28-23", "28-18"}},
        {"a black man steps back towards rank 8", GenBlackUnmoves, PositionOf({{20, 'b'}, {30, 'W'}}),
         {"20-15", "20-16"}},
        {"a black man on rank 8 has no un-moves", GenBlackUnmoves, PositionOf({{6, 'b'}, {30, 'W'}}), {}},
    });
}

TEST(GenMovesRussian, CrowningInTheMiddleOfACapture) {
    // The difference from pool: "16:11:10:14" without a crown in pool becomes "16:11:10:14+" here,
    // with the new king's second landing cell 18 added.
    RunCases({
        {"crowned on cell 6, the man goes on over cell 10 as a king", GenWhiteCapturesRussian,
         PositionOf({{16, 'w'}, {11, 'b'}, {10, 'b'}}), {"16:11:10:14+", "16:11:10:18+"}},
        {"with nothing more to take it stops crowned on cell 6", GenWhiteCapturesRussian,
         PositionOf({{16, 'w'}, {11, 'b'}}), {"16:11:6+"}},
        {"men still capture backwards", GenWhiteCapturesRussian, PositionOf({{20, 'w'}, {25, 'b'}}), {"20:25:30"}},
        {"kings capture as in pool", GenWhiteCapturesRussian,
         PositionOf({{36, 'W'}, {28, 'b'}, {12, 'w'}, {25, 'b'}}), {"36:28:25:30", "36:28:25:35"}},
        {"black is crowned on rank 1 and goes on as a king", GenBlackCapturesRussian,
         PositionOf({{28, 'b'}, {33, 'w'}, {34, 'w'}}), {"28:33:34:30+", "28:33:34:26+"}},
    });
}

namespace {

// Three white men (cells 29, 30, 38): 38 can take two pieces, 29 and 30 one each.
ref::Position MajorityPosition() {
    // Pool keeps all four captures here, and the majority generator keeps only 38's capture of
    // two.
    return PositionOf({{38, 'w'}, {30, 'w'}, {29, 'w'}, {33, 'b'}, {23, 'b'}, {25, 'b'}});
}

}  // namespace

TEST(GenMovesBrazil, OnlyTheLongestCapturesAreLegal) {
    RunCases({
        {"pool rules keep every capture", GenWhiteCaptures, MajorityPosition(),
         {"38:33:23:18", "30:25:20", "29:33:37", "29:25:21"}},
        {"one capture of two beats two captures of one", GenWhiteCapturesMajority, MajorityPosition(),
         {"38:33:23:18"}},
    });
    const ref::Position two =  // a black man on cell 15: the man on 30 now takes two as well
        PositionOf({{38, 'w'}, {30, 'w'}, {29, 'w'}, {33, 'b'}, {23, 'b'}, {25, 'b'}, {15, 'b'}});
    RunCases({{"two captures of two are both legal", GenWhiteCapturesMajority, two,
               {"38:33:23:18", "30:25:15:10"}}});
    // The same with the pieces listed the other way round.
    for (const ref::Position& p : {MajorityPosition(), two}) {
        SetBoardDescending(p);
        ResetMoveStack();
        GenWhiteCapturesMajority();
        std::vector<std::string> moves;
        for (MoveRecord* m = MoveStack; m < MoveTop; ++m) moves.push_back(MoveText(*m));
        std::sort(moves.begin(), moves.end());
        SetBoard(p);
        EXPECT_EQ(moves, Generate(p, GenWhiteCapturesMajority));
    }
    // Kings and men count alike: a king's single capture loses to a man's double.
    const ref::Position kingAndMan = PositionOf({{38, 'w'}, {33, 'b'}, {23, 'b'}, {8, 'W'}, {12, 'b'}, {20, 'w'}});
    RunCases({{"pool: the king's single and the man's double", GenWhiteCaptures, kingAndMan,
               {"38:33:23:18", "8:12:16"}},
              {"a man's two pieces beat a king's one", GenWhiteCapturesMajority, kingAndMan, {"38:33:23:18"}},
              {"black's longest capture only", GenBlackCapturesMajority,
               PositionOf({{5, 'b'}, {10, 'w'}, {20, 'w'}, {9, 'b'}, {14, 'w'}}), {"5:10:20:25"}}});
}

TEST(GenMovesCheckers, EdgeCases) {
    RunCases({
        {"men step forward, kings one square every way", GenWhiteMovesCheckers,
         PositionOf({{9, 'w'}, {30, 'w'}, {28, 'W'}, {39, 'b'}}),
         {"9-5+", "30-25", "30-26", "28-23", "28-24", "28-32", "28-33"}},
        {"a man never captures backwards", GenWhiteCapturesCheckers, PositionOf({{20, 'w'}, {25, 'b'}}), {}},
        {"a king captures backwards by a short jump", GenWhiteCapturesCheckers, PositionOf({{20, 'W'}, {25, 'b'}}),
         {"20:25:30"}},
        {"a king lands right behind the piece it takes", GenWhiteCapturesCheckers,
         PositionOf({{36, 'W'}, {32, 'b'}}), {"36:32:28"}},
        {"a king does not jump from afar", GenWhiteCapturesCheckers, PositionOf({{36, 'W'}, {28, 'b'}}), {}},
        {"a man crowned by a capture stops there", GenWhiteCapturesCheckers,
         PositionOf({{16, 'w'}, {11, 'b'}, {10, 'b'}}), {"16:11:6+"}},
        {"a man's jumps go on forward", GenWhiteCapturesCheckers, PositionOf({{33, 'w'}, {29, 'b'}, {20, 'b'}}),
         {"33:29:20:15"}},
        {"a king's loop stops before a piece already taken", GenWhiteCapturesCheckers, LoopPosition('W'),
         {"33:29:20:19:28:33", "33:28:19:20:29:33"}},
        {"black men jump towards rank 1 only", GenBlackCapturesCheckers,
         PositionOf({{20, 'b'}, {15, 'w'}, {24, 'w'}}), {"20:24:28"}},
        {"a black king's un-moves are its empty neighbours", GenBlackUnmovesCheckers,
         PositionOf({{20, 'B'}, {24, 'w'}}), {"20-25", "20-15", "20-16"}},
        {"a black man steps back towards rank 8", GenBlackUnmovesCheckers, PositionOf({{20, 'b'}, {30, 'W'}}),
         {"20-15", "20-16"}},
        {"a black man on rank 8 has no un-moves", GenBlackUnmovesCheckers, PositionOf({{7, 'b'}, {30, 'W'}}), {}},
    });
}

// ---- Against the reference rules ---------------------------------------------

namespace {

// Pairs a reference rule set with the generators that should match it. Russian and Brazil reuse
// the pool quiet-move generator and differ only in captures.
struct Family {
    const char* name;
    ref::Rules rules;
    void (*whiteMoves)();
    void (*whiteCaptures)();
    void (*blackCaptures)();
    void (*blackUnmoves)();
};

const Family kFamilies[] = {
    {"pool", {ref::Moves::Pool, false}, GenWhiteMoves, GenWhiteCaptures, GenBlackCaptures, GenBlackUnmoves},
    {"russian", {ref::Moves::Russian, false}, GenWhiteMoves, GenWhiteCapturesRussian, GenBlackCapturesRussian,
     GenBlackUnmoves},
    {"brazil", {ref::Moves::Brazil, false}, GenWhiteMoves, GenWhiteCapturesMajority, GenBlackCapturesMajority,
     GenBlackUnmoves},
    {"checkers", {ref::Moves::Checkers, false}, GenWhiteMovesCheckers, GenWhiteCapturesCheckers,
     GenBlackCapturesCheckers, GenBlackUnmovesCheckers},
};

ref::Position RandomPosition(std::mt19937& rng, int pieces, bool kingsOnly) {
    ref::Position p = ref::EmptyPosition();
    const char kinds[4] = {'w', 'W', 'b', 'B'};
    // white counts placed white pieces, so the last placement can force both sides onto the board.
    int placed = 0, white = 0;
    while (placed < pieces) {
        const int s = rng() % 32;
        char k = kinds[rng() % 4];
        if (kingsOnly) k = (k == 'w' || k == 'W') ? 'W' : 'B';
        // At least one piece of each side.
        if (placed == pieces - 1 && white == 0) k = k == 'b' ? 'w' : k == 'B' ? 'W' : k;
        if (placed == pieces - 1 && white == placed) k = k == 'w' ? 'b' : k == 'W' ? 'B' : k;
        if (p.sq[s] != '.' || (k == 'w' && s < 4) || (k == 'b' && s > 27)) continue;
        p.sq[s] = k;
        white += k == 'w' || k == 'W';
        ++placed;
    }
    return p;
}

std::vector<ref::Position> GeneratedPositions(void (*gen)(), bool white) {
    ResetMoveStack();
    gen();
    std::vector<ref::Position> out;
    // The end is read once, before any move is made, so the loop covers exactly the moves just
    // generated.
    MoveRecord* const end = MoveTop;
    for (MoveRecord* m = MoveStack; m < end; ++m) {
        const ref::Position before = BoardPosition();
        white ? MakeWhiteMove(m) : MakeBlackMove(m);
        out.push_back(BoardPosition());
        white ? UnmakeWhiteMove(m) : UnmakeBlackMove(m);
        EXPECT_EQ(BoardPosition(), before);
    }
    std::sort(out.begin(), out.end());
    // Two moves reaching the same position, like a loop taken either way round, count once, since
    // the reference yields successor positions.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

TEST(GenMovesReference, EveryGeneratorAgreesWithTheReferenceRules) {
    for (const Family& f : kFamilies) {
        // The seed is the same for each family, so all four see the same 6000 positions of 2 to 12
        // pieces, every third one kings only.
        std::mt19937 rng(2024);
        int compared = 0;
        for (int k = 0; k < 6000; ++k) {
            // Many pieces make long captures; kings only make long king paths.
            const ref::Position p = RandomPosition(rng, 2 + k % 11, k % 3 == 0);
            SetBoard(p);
            std::vector<ref::Position> mine = GeneratedPositions(f.whiteCaptures, true);
            // Captures are compulsory, so quiet moves are generated only when there is no capture,
            // as in the reference successors.
            if (mine.empty()) mine = GeneratedPositions(f.whiteMoves, true);
            ASSERT_EQ(mine, ref::Successors(p, f.rules)) << f.name << " moves of " << ref::PositionText(p);

            SetBoard(p);
            ResetMoveStack();
            f.blackCaptures();
            // Only whether black has any capture is compared. The reference is asked about the
            // flipped position, where black becomes the side to move.
            ASSERT_EQ(MoveTop != MoveStack, ref::HasCapture(ref::Flip(p), f.rules))
                << f.name << " black captures in " << ref::PositionText(p);

            SetBoard(p);
            // Un-moves are compared as sets of positions with the quiet predecessors the reference
            // gives for black.
            ASSERT_EQ(GeneratedPositions(f.blackUnmoves, false), ref::QuietPredecessorsOfBlack(p, f.rules))
                << f.name << " un-moves of " << ref::PositionText(p);
            ++compared;
        }
        EXPECT_EQ(compared, 6000);
    }
}

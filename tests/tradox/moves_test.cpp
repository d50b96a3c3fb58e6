// The rules core: perft from the initial position against the published
// Russian counts, move-by-move agreement with the shared independent
// reference, the generator's edge cases and make/unmake round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "table.h"
#include "tradox_test_support.h"

using namespace tradox;
using namespace tradoxtest;

namespace {

const std::string kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// A position from square names and pieces.
std::string Pos(const std::map<std::string, char>& pieces, char side) {
    // Builds the 33-character position text that BoardOf reads: 32 square characters, '.' for
    // empty, in the order StringIndexOfCell gives, then the side to move. The EXPECT_GE reports
    // any square name that maps to no cell, together with that name.
    std::string s(32, '.');
    for (const auto& [square, piece] : pieces) {
        const int cell = CellOfSquareName(square.c_str());
        EXPECT_GE(cell, 0) << square;
        s[StringIndexOfCell(cell)] = piece;
    }
    return s + side;
}

TEST(TradoxBoard, SquareNamesCellsAndNumbersAgree) {
    // The cell table of the board layout, row 8 to row 1.
    const char* names[8][4] = {{"h8", "f8", "d8", "b8"}, {"g7", "e7", "c7", "a7"}, {"h6", "f6", "d6", "b6"},
                               {"g5", "e5", "c5", "a5"}, {"h4", "f4", "d4", "b4"}, {"g3", "e3", "c3", "a3"},
                               {"h2", "f2", "d2", "b2"}, {"g1", "e1", "c1", "a1"}};
    // The first cell of each row from row 8 down. Cells 9, 18, 27 and 36 are skipped, so h8 is
    // cell 5, g7 is cell 10 and a1 is cell 40.
    const int start[8] = {5, 10, 14, 19, 23, 28, 32, 37};
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 4; ++i) {
            char name[3];
            SquareName(start[r] + i, name);
            EXPECT_STREQ(name, names[r][i]);
            EXPECT_EQ(CellOfSquareName(names[r][i]), start[r] + i);
        }
    // The padding cells between the rows are never playable, and neither are the cells just
    // outside the 5..40 range.
    for (int off : {0, 4, 9, 18, 27, 36, 41, 45}) EXPECT_FALSE(IsPlayable(off));
    // Board-array square numbers: n = 4y + (7 - x) div 2 + 1 from SquareToXY's view.
    EXPECT_EQ(SquareNumber(8), 1);
    EXPECT_EQ(SquareNumber(5), 4);
    EXPECT_EQ(SquareNumber(37), 32);
}

TEST(TradoxPerft, InitialPositionMatchesPublishedCounts) {
    // The published counts for depths 1 to 7, read as expected[depth - 1].
    const uint64_t expected[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    int side;
    Board b = BoardOf(kInitial, side);
    for (int depth = 1; depth <= 7; ++depth) EXPECT_EQ(Perft(b, side, depth), expected[depth - 1]) << depth;
    Board again = BoardOf(kInitial, side);
    // Perft makes and unmakes moves on b itself, so comparing its cells with a freshly built board
    // shows that every move was taken back exactly.
    EXPECT_EQ(0, memcmp(b.cell, again.cell, sizeof b.cell)) << "perft left the board changed";
}

// The moves are compared in order, not as a set, so the order of this list is part of the check.
struct EdgeCase {
    const char* what;
    std::string position;
    std::vector<std::string> moves;  // in the reference's text form, in generation order
};

// The generator's order decides which of two matching moves islegal and the
// move-text matchers take: pieces in list order (ascending cells), for each
// piece the steps +4, +5, -4, -5 (a man forwards only: White -4 then -5,
// Black +4 then +5), captures depth first, a king's landings nearest first.
TEST(TradoxMoves, EdgeCases) {
    const EdgeCase cases[] = {
        {"a man stepping onto the last row is crowned", Pos({{"c7", 'w'}, {"h2", 'b'}}, 'w'), {"c7b8+", "c7d8+"}},
        {"a black man too, +4 (g1) before +5 (e1)", Pos({{"f2", 'b'}, {"a7", 'w'}}, 'b'), {"f2g1+", "f2e1+"}},
        {"crowned during a capture, goes on as a king along the open diagonal",
         Pos({{"b6", 'w'}, {"c7", 'b'}, {"f6", 'b'}}, 'w'),
         {"b6:c7:f6:g5+", "b6:c7:f6:h4+"}},
        {"a man crowned on the corner b8 ends there", Pos({{"d6", 'w'}, {"c7", 'b'}}, 'w'), {"d6:c7:b8+"}},
        {"a black man crowned on the corner a1 ends there", Pos({{"c3", 'b'}, {"b2", 'w'}}, 'b'), {"c3:b2:a1+"}},
        {"a man captures backwards and over its own start, both orders kept, +4 (d2) first",
         Pos({{"c3", 'w'}, {"d4", 'b'}, {"f4", 'b'}, {"f2", 'b'}, {"d2", 'b'}}, 'w'),
         {"c3:d2:f2:f4:d4:c3", "c3:d4:f4:f2:d2:c3"}},
        {"a king must land where the capture goes on", Pos({{"a1", 'W'}, {"c3", 'b'}, {"e3", 'b'}}, 'w'),
         {"a1:c3:e3:f2", "a1:c3:e3:g1"}},
        {"a king with no continuation may land on any square",
         Pos({{"a1", 'W'}, {"c3", 'b'}}, 'w'),
         {"a1:c3:d4", "a1:c3:e5", "a1:c3:f6", "a1:c3:g7", "a1:c3:h8"}},
        {"a straight continuation is one move per ending square",
         Pos({{"a1", 'W'}, {"c3", 'b'}, {"f6", 'b'}}, 'w'),
         {"a1:c3:f6:g7", "a1:c3:f6:h8"}},
        {"a king goes on straight after a short landing",
         Pos({{"a1", 'W'}, {"b2", 'b'}, {"d4", 'b'}}, 'w'),
         {"a1:b2:d4:e5", "a1:b2:d4:f6", "a1:b2:d4:g7", "a1:b2:d4:h8"}},
        {"capture is compulsory", Pos({{"c3", 'w'}, {"d4", 'b'}, {"g3", 'w'}}, 'w'), {"c3:d4:e5"}},
        {"a side without pieces has no move", Pos({{"c3", 'w'}}, 'b'), {}},
        {"a king's quiet moves: +4, +5, -4, -5, nearest first", Pos({{"d4", 'W'}, {"h2", 'b'}}, 'w'),
         {"d4e3", "d4f2", "d4g1", "d4c3", "d4b2", "d4a1", "d4c5", "d4b6", "d4a7", "d4e5", "d4f6", "d4g7", "d4h8"}},
        {"white men in list order (e3 before c3), -4 before -5",
         Pos({{"c3", 'w'}, {"e3", 'w'}, {"h8", 'b'}}, 'w'), {"e3d4", "e3f4", "c3b4", "c3d4"}},
        {"black men in list order (f6 before d6), +4 before +5",
         Pos({{"d6", 'b'}, {"f6", 'b'}, {"a1", 'w'}}, 'b'), {"f6g5", "f6e5", "d6e5", "d6c5"}},
        {"a man's captures in the four directions: +4, +5, -4, -5",
         Pos({{"d4", 'w'}, {"e3", 'b'}, {"c3", 'b'}, {"c5", 'b'}, {"e5", 'b'}}, 'w'),
         {"d4:e3:f2", "d4:c3:b2", "d4:c5:b6", "d4:e5:f6"}},
        {"two capturing men in list order (f4 before d4), each depth first",
         Pos({{"d4", 'w'}, {"f4", 'w'}, {"e5", 'b'}, {"c5", 'b'}, {"g5", 'b'}}, 'w'),
         {"f4:e5:c5:b4", "f4:g5:h6", "d4:c5:b6", "d4:e5:g5:h4"}},
    };
    for (const EdgeCase& c : cases) {
        // The exact order is checked against the engine alone. The reference only has to produce
        // the same set, because both sides are sorted before they are compared.
        EXPECT_EQ(EngineMoves(c.position), c.moves) << c.what << ": " << c.position;
        EXPECT_EQ(Sorted(EngineMoves(c.position)), Sorted(ReferenceMoves(c.position))) << c.what;
    }
}

TEST(TradoxMoves, AgreeWithTheReferenceOnRandomKingRichPositions) {
    // The fixed seed makes the random corpus the same on every run, so a failing position can be
    // reproduced from the printed text.
    std::mt19937 rng(20261217);
    int compared = 0, withCaptures = 0, crowningCaptures = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string text = RandomPosition(rng);
        const std::vector<std::string> engine = Sorted(EngineMoves(text));
        const std::vector<std::string> reference = Sorted(ReferenceMoves(text));
        ASSERT_EQ(engine, reference) << text;
        ++compared;
        // Capture is compulsory, so if the first move is a capture, every move in the list is one.
        if (!engine.empty() && engine[0].find(':') != std::string::npos) {
            ++withCaptures;
            for (const std::string& m : engine)
                if (m.back() == '+') {
                    ++crowningCaptures;
                    break;
                }
        }
    }
    // The corpus must really exercise captures and crowning captures.
    EXPECT_GT(withCaptures, 1000);
    EXPECT_GT(crowningCaptures, 50);
    std::printf("compared %d positions, %d with captures, %d with a crowning capture\n", compared, withCaptures,
                crowningCaptures);
}

// Lists and counts as a fresh build would give them, slots aside.
void ExpectListsMatchBoard(const Board& b) {
    // Piece codes 5 and 9 are the white man and king, 6 and 10 the black man and king. Each code
    // carries its side's bit, which is why the list check below can test b.cell[cell] & side.
    int counts[17] = {};
    for (int c = 5; c <= 40; ++c)
        if (b.cell[c] > 0 && b.cell[c] < 16) ++counts[b.cell[c]];
    for (int code : {5, 6, 9, 10}) EXPECT_EQ(gPieceCounts[code], counts[code]) << code;
    for (int side : {kWhite, kBlack}) {
        int listed = 0;
        for (int slot = 1; slot <= gLists.count[side]; ++slot) {
            const int cell = gLists.list[side][slot];
            // Slot 0 is never used, and an emptied slot holds cell 0 and is skipped. The lists may
            // therefore have holes, but every live slot must point to a piece of its side, and
            // gLists.slot must point back to that slot.
            if (!cell) continue;
            ++listed;
            EXPECT_TRUE(b.cell[cell] & side) << cell;
            EXPECT_EQ(gLists.slot[cell], slot);
        }
        EXPECT_EQ(listed, side == kWhite ? counts[5] + counts[9] : counts[6] + counts[10]);
    }
}

TEST(TradoxMoves, MakeUnmakeRoundTripsAndKeysOverRandomPlayouts) {
    // A fixed key seed makes the keys, and so any failing key comparison, repeatable.
    InitZobristKeysWithSeed(12345);
    std::mt19937 rng(77);
    for (int game = 0; game < 150; ++game) {
        // Every third playout starts from the initial position and the rest from random positions.
        std::string text = game % 3 == 0 ? kInitial : RandomPosition(rng);
        int side;
        Board b = BoardOf(text, side);
        BuildPieceLists(b);
        gSearchPly = 0;
        // The key is computed from scratch once. After that, MakeMoveHashed must keep it up to
        // date by itself.
        gPositionKey = PositionKey(b, side);
        rref::Position ref = rref::FromText(text);
        std::vector<PackedMove> played;
        std::vector<int> sides;
        for (int ply = 0; ply < 60; ++ply) {
            MoveList moves;
            GenerateMoves(b, moves, side);
            if (moves.empty()) break;
            const PackedMove m = moves[rng() % moves.size()];
            Board before = b;
            // These snapshots of the board, lists, counts and key are compared after UnmakeMove to
            // prove the round trip is exact.
            PieceLists listsBefore = gLists;
            int32_t countsBefore[17];
            memcpy(countsBefore, gPieceCounts, sizeof countsBefore);
            const uint64_t keyBefore = gPositionKey;

            MakeMoveHashed(b, m, side);
            // The incrementally updated key must equal a full recomputation for the board after
            // the move, with the side flipped by side ^ 3.
            EXPECT_EQ(gPositionKey, PositionKey(b, side ^ 3)) << text;
            ExpectListsMatchBoard(b);
            // The board after the move equals the reference's.
            rref::Move rm;
            // The engine's move is turned into a reference move from its cells alone: origin,
            // destination, every captured cell and the crowning flag. The reference then applies
            // it on its own.
            rm.from = RefSquare(m.From());
            rm.to = RefSquare(m.To());
            for (int k = 0; k < m.Captures(); ++k) rm.taken.push_back(RefSquare(m.CapturedCell(k)));
            rm.crowned = m.Crowns();
            ref = rref::Apply(ref, rm);
            std::string after(32, '.');
            for (int i = 0; i < 32; ++i) {
                const int v = b.cell[CellOfStringIndex(i)];
                // This decodes the cells back to text using the same codes as above, so the two
                // boards can be compared as strings.
                after[i] = v == 5 ? 'w' : v == 9 ? 'W' : v == 6 ? 'b' : v == 10 ? 'B' : '.';
            }
            // The text carries the side to move after the move, which is the opponent of side.
            ASSERT_EQ(after + (side == kWhite ? 'b' : 'w'), rref::ToText(ref));

            // Take it back and make it again: the same state both ways.
            UnmakeMove(b, m, side);
            // The key is put back from the snapshot here, then checked against a full
            // recomputation for the restored board.
            gPositionKey = keyBefore;
            EXPECT_EQ(0, memcmp(b.cell, before.cell, sizeof b.cell));
            // The whole list structure is compared byte for byte, holes and slot indexes included.
            // This is stronger than ExpectListsMatchBoard.
            EXPECT_EQ(0, memcmp(&gLists, &listsBefore, sizeof gLists));
            EXPECT_EQ(0, memcmp(gPieceCounts, countsBefore, sizeof countsBefore));
            EXPECT_EQ(gPositionKey, PositionKey(b, side));
            // The move is made again so that the playout goes on from the position after it.
            MakeMoveHashed(b, m, side);
            played.push_back(m);
            sides.push_back(side);
            side ^= 3;
        }
        // Unwinding the whole playout restores the start.
        while (!played.empty()) {
            // Moves are taken back in reverse order, each with the side that made it.
            UnmakeMove(b, played.back(), sides.back());
            played.pop_back();
            sides.pop_back();
        }
        int startSide;
        Board start = BoardOf(text, startSide);
        EXPECT_EQ(0, memcmp(b.cell, start.cell, sizeof b.cell));
        // A balanced sequence of makes and unmakes must leave the search ply where it started, at
        // zero.
        EXPECT_EQ(gSearchPly, 0);
    }
}

// The host's texts and the board-array interface's numbered texts. The
// board array is read turned by 180 degrees, so the engine's c3 is square
// 22 there and its g7 square 8 (1 = the engine's b8, 32 = its g1).
TEST(TradoxMoves, TextsOfMoves) {
    const struct {
        std::string position;
        std::vector<std::string> host, numeric;  // in generation order
    } cases[] = {
        // Intermediate landing squares never appear in the host's text.
        {Pos({{"c3", 'w'}, {"d4", 'b'}, {"f6", 'b'}}, 'w'), {"c3:d4:f6:g7"}, {"22x 8"}},
        // One-digit numbers are padded with a blank.
        {Pos({{"g7", 'w'}, {"a1", 'b'}}, 'w'), {"g7f8", "g7h8"}, {" 8- 3", " 8- 4"}},
        {Pos({{"b2", 'b'}, {"h8", 'w'}}, 'b'), {"b2c1", "b2a1"}, {"25-30", "25-29"}},
        {Pos({{"a1", 'W'}, {"b2", 'b'}, {"h8", 'b'}}, 'w'), {"a1:b2:c3", "a1:b2:d4", "a1:b2:e5", "a1:b2:f6", "a1:b2:g7"},
         {"29x22", "29x18", "29x15", "29x11", "29x 8"}},
    };
    for (const auto& c : cases) {
        int side;
        Board b = BoardOf(c.position, side);
        BuildPieceLists(b);
        MoveList moves;
        GenerateMoves(b, moves, side);
        std::vector<std::string> host, numeric;
        for (const PackedMove& m : moves) {
            char text[64];
            // Both texts come from the same move, in the generator's order, so the host and
            // numeric lists line up entry by entry.
            MoveToHostText(text, sizeof text, m);
            host.push_back(text);
            MoveToNumericText(text, sizeof text, m);
            numeric.push_back(text);
        }
        EXPECT_EQ(host, c.host) << c.position;
        EXPECT_EQ(numeric, c.numeric) << c.position;
    }
    int side;
    Board b = BoardOf(cases[0].position, side);
    BuildPieceLists(b);
    MoveList moves;
    GenerateMoves(b, moves, side);
    ASSERT_EQ(moves.size(), 1u);
    char text[64];
    // A buffer of 5 bytes holds four characters and the terminator, so the capture text
    // "c3:d4:f6:g7" is cut to "c3:d".
    MoveToHostText(text, 5, moves[0]);  // a short buffer is never overrun
    EXPECT_STREQ(text, "c3:d");
}

TEST(TradoxMoves, PositionStringsAreCheckedAtTheBoundary) {
    Board b;
    int side;
    // A null pointer is refused, not read.
    EXPECT_FALSE(BoardFromPositionString(nullptr, b, side));
    EXPECT_FALSE(BoardFromPositionString("bbbb", b, side));  // stops at the end, never reads past it
    // The 'x' among the squares is not a piece or empty character, so the whole string is refused.
    EXPECT_FALSE(BoardFromPositionString("bbbbbbbbbbbb...x....wwwwwwwwwwwww", b, side));
    // 32 valid squares are not enough: the 33rd character must name a side.
    EXPECT_FALSE(BoardFromPositionString("bbbbbbbbbbbb........wwwwwwwwwwwwx", b, side));
    ASSERT_TRUE(BoardFromPositionString("bbbbbbbbbbbb........wwwwwwwwwwwwb", b, side));
    // A trailing 'b' gives kBlack as the side to move.
    EXPECT_EQ(side, kBlack);
}

}  // namespace

// Russian move generation of the Russian give-away build, and its make and
// unmake: fixed positions with the moves expected in generation order.
#include <cstring>

#include "russian_test_support.h"

namespace {

using namespace vxtest;

class RussianMoves : public ::testing::Test {
protected:
    // Each test starts from an empty move list with the overflow flag cleared, after the engine is
    // set up once for the whole run.
    void SetUp() override {
        InitEngineOnce();
        ResetMoveList();
        MoveStackOverflow = false;
    }
    // This also undoes tests that leave MoveStackFree near the stack's end
    // (FullMoveStackDropsMoves) or leave moves on it, so the next test does not inherit them.
    void TearDown() override {
        ResetMoveList();
        MoveStackOverflow = false;
    }
};

// Scans the moves between MoveStack and MoveStackFree and returns the first whose TextOf equals
// text, or nullptr if none does. TextOf has no "+" mark, so callers look up a crowning move
// without it, as in "f6:e7:c7:b6".
const MoveRecord* FindMove(const std::string& text) {
    for (const MoveRecord* m = MoveStack; m < MoveStackFree; ++m)
        if (TextOf(*m) == text) return m;
    return nullptr;
}

// One generator case: a position, whether to generate captures or quiet moves, and the exact list
// of move texts the engine must produce.
struct GenCase {
    const char* what;
    std::string position;            // the side character decides whose moves
    bool captures;                   // captures or quiet moves
    // An empty list means the generator must append nothing.
    std::vector<std::string> moves;  // in generation order, "+" after a crowning
};

// Each case is checked four ways: exact engine order, an unchanged board, the same set of moves as
// the reference generator, and a consistent board. For example, a white man on f6 that takes e7
// lands on rank 8, is crowned, and goes on as a king over b6 to a5, giving "f6:e7:b6:a5+".
TEST_F(RussianMoves, GeneratorCases) {
    const GenCase cases[] = {
        {"a man's second jump may go backwards", PositionOf({"c3"}, {}, {"d4", "f4"}, {}, 'w'), true,
         {"c3:d4:f4:g3"}},
        {"a man crowned on rank 8 goes on capturing as a king along the other diagonal",
         PositionOf({"f6"}, {}, {"e7", "b6"}, {}, 'w'), true, {"f6:e7:b6:a5+"}},
        {"the crowned man, now a king, may stop on any square beyond the piece it took",
         PositionOf({"f6"}, {}, {"e7", "c7"}, {}, 'w'), true, {"f6:e7:c7:b6+", "f6:e7:c7:a5+"}},
        {"the crowned man turns as a king and must land where it can go on",
         PositionOf({"f6"}, {}, {"e7", "c7", "d4"}, {}, 'w'), true,
         {"f6:e7:c7:d4:e3+", "f6:e7:c7:d4:f2+", "f6:e7:c7:d4:g1+"}},
        {"without a piece on the other diagonal the crowned man stops on rank 8",
         PositionOf({"f6"}, {}, {"e7"}, {}, 'w'), true, {"f6:e7:d8+"}},
        {"a man crowned on h8 cannot go on: the corner's other diagonal leaves the board",
         PositionOf({"f6"}, {}, {"g7", "e5"}, {}, 'w'), true, {"f6:g7:h8+", "f6:e5:d4"}},
        {"a black man crowned on a1 cannot go on either", PositionOf({"b2", "e5"}, {}, {"c3"}, {}, 'b'), true,
         {"c3:b2:a1+"}},
        {"a black man crowned on rank 1 goes on as a king", PositionOf({"d2", "b2"}, {}, {"e3"}, {}, 'b'), true,
         {"e3:d2:b2:a3+"}},
        {"a king that can take straight on stores nothing between the two pieces",
         PositionOf({}, {"a1"}, {"c3", "f6"}, {}, 'w'), true, {"a1:c3:f6:g7", "a1:c3:f6:h8"}},
        {"a flying king stops on every empty square beyond the piece, nearest first",
         PositionOf({}, {"h2"}, {"f4"}, {}, 'w'), true, {"h2:f4:e5", "h2:f4:d6", "h2:f4:c7", "h2:f4:b8"}},
        {"a king must land where it can turn and take again",
         PositionOf({}, {"h2"}, {"f4", "c5"}, {}, 'w'), true, {"h2:f4:c5:b4", "h2:f4:c5:a3"}},
        {"a taken piece stays until the move ends: b6 blocks the way back to e3",
         PositionOf({}, {"a1"}, {"b2", "b6", "e3"}, {}, 'w'), true,
         {"a1:b2:b6:a7", "a1:b2:e3:f2", "a1:b2:e3:g1"}},
        {"a king cannot take a piece with no empty square behind it",
         PositionOf({}, {"a1"}, {"c3", "d4"}, {}, 'w'), true, {}},
        {"a man's first jumps go -5, -4, +4, +5 for black too",
         PositionOf({"c5", "e5", "c3", "e3"}, {}, {"d4"}, {}, 'b'), true,
         {"d4:c5:b6", "d4:e5:f6", "d4:c3:b2", "d4:e3:f2"}},
        {"a black man goes on in the order +4, +5, -5, -4",
         PositionOf({"b6", "b4", "d4", "d6"}, {}, {"a7"}, {}, 'b'), true,
         {"a7:b6:b4:a3", "a7:b6:d4:e3", "a7:b6:d6:e7"}},
        {"a white man goes on in the order -5, -4, +4, +5",
         PositionOf({"e3"}, {}, {"d4", "b6", "d6", "b4"}, {}, 'w'), true,
         {"e3:d4:b6:a7", "e3:d4:d6:e7", "e3:d4:b4:a3"}},
        {"no capture: nothing appended", PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), true, {}},
        {"white men step -5, then -4, crowned on rank 8", PositionOf({"a7", "c3"}, {}, {"h4"}, {}, 'w'), false,
         {"a7b8+", "c3b4", "c3d4"}},
        {"black men step +4, then +5, crowned on rank 1", PositionOf({"a5"}, {}, {"d2"}, {}, 'b'), false,
         {"d2c1+", "d2e1+"}},
        {"a white king slides -5, -4, +4, +5, nearest first", PositionOf({}, {"d4"}, {}, {"a1"}, 'w'), false,
         {"d4c5", "d4b6", "d4a7", "d4e5", "d4f6", "d4g7", "d4h8", "d4c3", "d4b2", "d4e3", "d4f2", "d4g1"}},
        {"a black king slides +4, +5, -5, -4", PositionOf({"a1"}, {}, {}, {"d4"}, 'b'), false,
         {"d4c3", "d4b2", "d4e3", "d4f2", "d4g1", "d4c5", "d4b6", "d4a7", "d4e5", "d4f6", "d4g7", "d4h8"}},
        {"a king's slide stops at the first piece", PositionOf({"b6"}, {"d4"}, {"f6", "b2"}, {}, 'w'), false,
         {"b6a7", "b6c7", "d4c5", "d4e5", "d4c3", "d4e3", "d4f2", "d4g1"}},
    };
    for (const GenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // PositionFromText must accept the text, or the rest of the case has no meaning.
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        const Snapshot before = TakeSnapshot();
        // GenerateRussian clears the move list first, so only this call's moves are compared, in
        // their order.
        EXPECT_EQ(GenerateRussian(c.captures), c.moves);
        // Generation may lift pieces while it searches, but the board must be exactly as before
        // once it returns.
        EXPECT_TRUE(TakeSnapshot() == before) << "generation leaves the board as it was";
        // The independent generator agrees.
        rref::Generator reference(rref::FromText(c.position));
        // Only the set is compared here, because the reference's order is not the engine's; the
        // engine's order is pinned at the line above.
        EXPECT_EQ(Sorted(c.moves), Sorted(ReferenceTexts(c.captures ? reference.Captures() : reference.QuietMoves())));
        EXPECT_TRUE(BoardConsistent());
    }
}

// White's c3 could step to b4, and g3 to f4 or h4, but c3 can also take d4. Because a capture
// exists, only that one move is legal.
TEST_F(RussianMoves, LegalMovesMakeCaptureCompulsory) {
    // White can step or take: only the capture is legal.
    ASSERT_TRUE(PositionFromText(PositionOf({"c3", "g3"}, {}, {"d4"}, {}, 'w').c_str()));
    ResetMoveList();
    EXPECT_EQ(GenLegalMovesRussian(), 1);
    EXPECT_EQ(RussianTextsFrom(MoveStack), std::vector<std::string>{"c3:d4:e5"});
    // The build's general entry point is the Russian one.
    ResetMoveList();
    // GenLegalMoves gives the same count as the Russian entry point, from a freshly reset list.
    EXPECT_EQ(GenLegalMoves(), 1);
    // Nothing to take: the quiet moves.
    ASSERT_TRUE(PositionFromText(PositionOf({"c3"}, {}, {"f6"}, {}, 'b').c_str()));
    ResetMoveList();
    // Black's only man, on f6, has no capture, so its two steps to e5 and g5 are the legal moves.
    EXPECT_EQ(GenLegalMoves(), 2);
    EXPECT_EQ(RussianTextsFrom(MoveStack), (std::vector<std::string>{"f6e5", "f6g5"}));
}

// The white man on f6 takes the man on e7 and is crowned on d8. It then takes the king on c7 as a
// king and stops on b6. The record keeps the taken pieces' kinds in capture order, ends its
// captured list with a null entry, and has its promotion byte set even though the move ends off
// rank 8.
TEST_F(RussianMoves, CapturedFlagsAndPromotionByteOfTheRecord) {
    ASSERT_TRUE(PositionFromText(PositionOf({"f6"}, {}, {"e7"}, {"c7"}, 'w').c_str()));
    ResetMoveList();
    GenWhiteCapturesRussian();
    const MoveRecord* m = FindMove("f6:e7:c7:b6");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->promotion, 1);
    EXPECT_EQ(m->capturedFlags[0], static_cast<uint32_t>(CellBlackMan));
    EXPECT_EQ(m->capturedFlags[1], static_cast<uint32_t>(CellBlackKing));
    // Two pieces were taken, so the third slot ends the list.
    EXPECT_EQ(m->captured[2], nullptr);
    EXPECT_EQ(CellIndex(m->from), CellOf("f6"));
    EXPECT_EQ(CellIndex(m->to), CellOf("b6"));
    // A king's capture is never a promotion.
    ASSERT_TRUE(PositionFromText(PositionOf({}, {"a1"}, {"c3"}, {}, 'w').c_str()));
    ResetMoveList();
    GenWhiteCapturesRussian();
    // The king on a1 takes c3 and may land on d4, e5, f6, g7 or h8: five records.
    ASSERT_EQ(MoveStackFree - MoveStack, 5);
    for (const MoveRecord* k = MoveStack; k < MoveStackFree; ++k) EXPECT_EQ(k->promotion, 0);
}

// Two captures that take the same pieces in another order and land on the
// same square are two records, and perft counts both.
TEST_F(RussianMoves, CapturesRoundALoopInBothDirectionsAreTwoMoves) {
    // The white man's two ways round the four black men end on its own square c3 after taking the
    // same four pieces. They are still two distinct records.
    ASSERT_TRUE(PositionFromText(PositionOf({"c3"}, {}, {"b4", "b6", "d6", "d4"}, {}, 'w').c_str()));
    EXPECT_EQ(GenerateRussian(true),
              (std::vector<std::string>{"c3:b4:b6:d6:d4:c3", "c3:d4:d6:b6:b4:c3"}));
    ResetMoveList();
    // Perft(1) counts both, so neither the generator nor perft merges the twins.
    EXPECT_EQ(Perft(1), 2u);
    // The same for a king, which also may stop short of its origin.
    ASSERT_TRUE(PositionFromText(PositionOf({"d4", "f4", "f2", "d2"}, {}, {}, {"c3"}, 'b').c_str()));
    const std::vector<std::string> king = GenerateRussian(true);
    EXPECT_EQ(std::count(king.begin(), king.end(), "c3:d4:f4:f2:d2:c3"), 1);
    EXPECT_EQ(std::count(king.begin(), king.end(), "c3:d2:f2:f4:d4:c3"), 1);
    EXPECT_EQ(Sorted(king), Sorted(ReferenceTexts(rref::Generator(rref::FromText(CurrentPositionText())).Captures())));
}

// Make followed by unmake restores everything; the make itself removes the
// taken pieces, crowns and counts the material of this build.
TEST_F(RussianMoves, MakeAndUnmakeOfCrowningCaptures) {
    // A make case: the position after the move, and the material change seen from the mover's
    // side. The cases value a man at 100, a king at 300 and a crowning at 200.
    struct Case {
        const char* what;
        std::string position;
        const char* move;
        std::string after;    // the position after the move, side unchanged
        int materialChange;   // for the mover
    };
    // For example, "f6:e7:c7:a5" takes the man e7 (100), crowns (200) and takes the king c7 (300),
    // for 600.
    const Case cases[] = {
        {"a crowning capture of a king: +200 + 300", PositionOf({"f6"}, {}, {}, {"e7"}, 'w'), "f6:e7:d8",
         PositionOf({}, {"d8"}, {}, {}, 'w'), 500},
        {"crowned on the way, then a king taken as a king", PositionOf({"f6"}, {}, {"e7"}, {"c7"}, 'w'),
         "f6:e7:c7:a5", PositionOf({}, {"a5"}, {}, {}, 'w'), 100 + 200 + 300},
        {"crowned on the way, back on its own origin as a king",
         PositionOf({"b6"}, {}, {"c7", "f6", "f4", "c5"}, {}, 'w'), "b6:c7:f6:f4:c5:b6",
         PositionOf({}, {"b6"}, {}, {}, 'w'), 200 + 4 * 100},
        {"black crowned on rank 1 and going on", PositionOf({"d2", "b2", "h6"}, {}, {"e3"}, {}, 'b'),
         "e3:d2:b2:a3", PositionOf({"h6"}, {}, {}, {"a3"}, 'b'), 200 + 2 * 100},
        {"a king takes a king and a man", PositionOf({"g3"}, {"e3"}, {}, {"c1"}, 'b'), "c1:e3:g3:h2",
         PositionOf({}, {}, {}, {"h2"}, 'b'), 300 + 100},
        {"a quiet crowning step", PositionOf({"a7"}, {}, {"h4"}, {}, 'w'), "a7b8",
         PositionOf({}, {"b8"}, {"h4"}, {}, 'w'), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        const Snapshot before = TakeSnapshot();
        ResetMoveList();
        GenLegalMovesRussian();
        const MoveRecord* m = FindMove(c.move);
        ASSERT_NE(m, nullptr) << c.move;
        // Read before the make, so the sign of the expected change follows the side that moved.
        // Material counts for White: a black gain is negative.
        const bool white = SideToMove;
        MakeMove(m, 0);
        EXPECT_EQ(CurrentPositionText(), c.after);
        // For black the expected change is negated.
        EXPECT_EQ(Material - before.material, white ? c.materialChange : -c.materialChange);
        // The incremental Material must match a recount from the board.
        EXPECT_EQ(Material, MaterialFromBoard());
        // The incremental key must equal the board's key with the side key toggled, for the other
        // side now to move.
        EXPECT_EQ(PositionKey, KeyOfPosition() ^ SideKey) << "the key of the new position, the other side to move";
        EXPECT_TRUE(BoardConsistent());
        // Unmake with the same record must restore everything the snapshot holds.
        UnmakeMove(m);
        EXPECT_TRUE(TakeSnapshot() == before);
        EXPECT_TRUE(BoardConsistent());
    }
}

// MakeMove writes the ply's QuietKingMove slot: 1 for a king's non-capturing slide, 0 for captures
// by kings or men, crowning steps, and man steps.
TEST_F(RussianMoves, QuietKingMoveFlagOfTheMakes) {
    struct Case {
        const char* what;
        std::string position;
        const char* move;
        uint8_t flag;
    };
    const Case cases[] = {
        {"a quiet king slide", PositionOf({}, {"d4"}, {"h8"}, {}, 'w'), "d4a7", 1},
        {"a king capture", PositionOf({}, {"a1"}, {"c3"}, {}, 'w'), "a1:c3:e5", 0},
        {"a crowning capture", PositionOf({"f6"}, {}, {"e7"}, {}, 'w'), "f6:e7:d8", 0},
        {"a crowning capture that goes on as a king", PositionOf({"f6"}, {}, {"e7", "b6"}, {}, 'w'), "f6:e7:b6:a5",
         0},
        {"a quiet crowning step", PositionOf({"a7"}, {}, {"h4"}, {}, 'w'), "a7b8", 0},
        {"a man's step", PositionOf({"c3"}, {}, {"h4"}, {}, 'w'), "c3d4", 0},
        {"a black king's slide", PositionOf({"a1"}, {}, {}, {"h8"}, 'b'), "h8b2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        ResetMoveList();
        GenLegalMovesRussian();
        const MoveRecord* m = FindMove(c.move);
        ASSERT_NE(m, nullptr) << c.move;
        // A nonzero ply checks that the slot is chosen through QuietKingIndex(ply) and not a fixed
        // one.
        const int ply = 3;
        // 7 is neither expected value, so either result proves that MakeMove wrote the slot.
        QuietKingMove[QuietKingIndex(ply)] = 7;
        MakeMove(m, ply);
        EXPECT_EQ(QuietKingMove[QuietKingIndex(ply)], c.flag);
        UnmakeMove(m);
    }
}

// A generator that finds the move stack full drops the move, says so and
// never writes past the stack's end.
TEST_F(RussianMoves, FullMoveStackDropsMoves) {
    // Cases for the overflow path of each generator kind: slides, steps, king landings, a crowned
    // man's landings, and man captures.
    struct Case {
        const char* what;
        std::string position;
        bool captures;
        // The count the generator yields with room to spare, checked first with no overflow.
        int all;  // moves with room enough
    };
    const Case cases[] = {
        {"king slides", PositionOf({}, {"d4", "e1"}, {"h8"}, {}, 'w'), false, 19},
        {"man steps", PositionOf({"c3", "e3"}, {}, {"h8"}, {}, 'w'), false, 4},
        {"king capture landings", PositionOf({}, {"h2"}, {"f4"}, {}, 'w'), true, 4},
        {"a crowned man's landings", PositionOf({"f6"}, {}, {"e7", "c7"}, {}, 'w'), true, 2},
        {"man captures", PositionOf({"b4", "f4"}, {}, {"c5", "e5"}, {}, 'b'), true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        ASSERT_EQ(static_cast<int>(GenerateRussian(c.captures).size()), c.all);
        EXPECT_FALSE(MoveStackOverflow);
        const Snapshot before = TakeSnapshot();
        // With room free places left, MoveStackFree is put room entries before the end. The
        // generator must store exactly room moves, fill the stack to its last entry, and set
        // MoveStackOverflow. For example, room 0 stores nothing and still flags the overflow.
        for (int room = 0; room < c.all; ++room) {
            MoveStackFree = MoveStack + kMoveStackSize - room;
            MoveStackOverflow = false;
            // SideToMove true calls the white generators directly, without the reset that
            // GenerateRussian does.
            int n = SideToMove ? (c.captures ? GenWhiteCapturesRussian() : GenWhiteMovesRussian())
                               : (c.captures ? GenBlackCapturesRussian() : GenBlackMovesRussian());
            EXPECT_EQ(n, room);
            EXPECT_EQ(MoveStackFree, MoveStack + kMoveStackSize);
            EXPECT_TRUE(MoveStackOverflow);
            // A capture generator that stops early must still put back the piece it lifted from
            // its origin.
            EXPECT_TRUE(TakeSnapshot() == before) << "the capturing piece's origin is given back";
        }
        // MoveStackFree was left at the stack's end, so it is reset before the next case.
        ResetMoveList();
        MoveStackOverflow = false;
    }
}

// A sequence whose record is full (12 pieces taken, which only a board with
// more than 12 pieces of a colour could reach) ends there: nothing is written
// past the record's captured entries.
TEST_F(RussianMoves, FullCaptureRecordEndsTheSequence) {
    // Black pieces a king or man could take next (d4, g3, b4), were the
    // record not full.
    ASSERT_TRUE(PositionFromText(PositionOf({"c3"}, {}, {"d4", "g3", "b4"}, {}, 'w').c_str()));
    // A hand-built capture record in progress, zero-filled so every field not set below is zero.
    MoveRecord work{};
    work.from = &Board[CellOf("a1")];
    work.promotion = 0;
    // Twelve placeholder entries, the cells of the board's other squares.
    const char* filler[12] = {"a3", "a5", "a7", "b8", "c7", "e7", "g7", "h6", "h4", "h2", "g1", "e1"};
    for (int k = 0; k < 12; ++k) {
        work.captured[k] = &Board[CellOf(filler[k])];
        work.capturedFlags[k] = CellBlackMan;
    }
    // The record's contents before any call, to prove that the helpers write nothing into it.
    const MoveRecord saved = work;
    struct Case {
        const char* what;
        // Calls one internal path helper on the full record, passing 12 as the count of entries
        // already taken.
        void (*run)(MoveRecord*);
        std::vector<std::string> landings;
    };
    // The landings each helper stores once it cannot take the black piece it faces, because the
    // record has no free captured entry.
    const Case cases[] = {
        {"king run from e1 facing g3, with d4 off a turn",
         [](MoveRecord* w) { WhiteKingCapturePathRussian(&Board[CellOf("e1")], w, 12, StepUpRight); }, {"e1", "f2"}},
        {"crowned man facing d4",
         [](MoveRecord* w) { ContinueAsKingWhite(&Board[CellOf("c5")], w, 12, StepDownRight); }, {"c5"}},
        {"man next to d4 and b4",
         [](MoveRecord* w) { WhiteManCapturePathRussian(&Board[CellOf("c3")], w, 12, StepDownLeft); }, {"c3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMoveList();
        c.run(&work);
        std::vector<std::string> landings;
        // Every stored move carries the same twelve captured entries as the working record, with
        // no thirteenth added.
        for (const MoveRecord* m = MoveStack; m < MoveStackFree; ++m) {
            // SquareName writes the square's name into a buffer of kSquareNameSize characters.
            char name[kSquareNameSize];
            SquareName(m->to, name);
            landings.push_back(name);
            for (int k = 0; k < 12; ++k) EXPECT_EQ(m->captured[k], saved.captured[k]);
        }
        EXPECT_EQ(landings, c.landings);
        // The working record's flags and entries must come back byte for byte unchanged after each
        // helper.
        EXPECT_EQ(0, memcmp(&work.capturedFlags, &saved.capturedFlags, sizeof work.capturedFlags));
        for (int k = 0; k < 12; ++k) EXPECT_EQ(work.captured[k], saved.captured[k]);
    }
}

}  // namespace

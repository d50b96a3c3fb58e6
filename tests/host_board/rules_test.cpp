// The host's rules: generator counts and orders, engine move texts, opening
// lines and the end of a match game.
#include <gtest/gtest.h>

#include "host_board_test_util.h"
#include "host_perft.h"
#include "platform.h"

using namespace hbt;

namespace {

const char* const kInitial = INITIAL_POSITION_STRING;

using Strings = std::vector<std::string>;

// ---- Generator --------------------------------------------------------------

TEST(HostPerft, InitialPositionMatchesPublishedPoolCheckersCounts) {
    // Pool-checkers perft, captures that differ in the order of the captured
    // pieces counted as separate moves.
    const uint64_t expected[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    for (int depth = 1; depth <= 7; ++depth) {
        SetInitialPosition();
        EXPECT_EQ(HostPerft(depth), expected[depth - 1]) << "depth " << depth;
        // Make and unmake leave the board as it was.
        EXPECT_EQ(CurrentPosition(), kInitial);
        EXPECT_TRUE(BoardAndListsAgree());
    }
}

using GeneratorTest = HostBoardTest;

TEST_F(GeneratorTest, ManIsNotCrownedMidCapture) {
    // White man h6, black men g7, c5, d2: the man lands on f8 and stops as a
    // man would; a king could fly on over c5 and d2, a man cannot.
    SetPosition("W:Wh6:Bg7,c5,d2");
    EXPECT_EQ(LegalMoves(), Strings{"h6:g7:f8"});
    EXPECT_EQ(HostMoveList[0].promotion, 1);
}

TEST_F(GeneratorTest, ManCrossesItsLastRankAndCapturesOnAsAMan) {
    // d6 takes e7 onto f8, then backwards over g7 to h6: not crowned.
    SetPosition("W:Wd6:Be7,g7,a3");
    EXPECT_EQ(LegalMoves(), Strings{"d6:e7:g7:h6"});
    EXPECT_EQ(HostMoveList[0].promotion, 0);
}

TEST_F(GeneratorTest, CaptureIsCompulsoryAndMenCaptureBackwards) {
    SetPosition("W:Wc3,a1,g3:Bd4,h8");
    EXPECT_EQ(LegalMoves(), Strings{"c3:d4:e5"});
    SetPosition("W:Wd4,g3:Bc3,h8");
    EXPECT_EQ(LegalMoves(), Strings{"d4:c3:b2"});
    SetPosition("B:Wd4,a1:Be5");
    EXPECT_EQ(LegalMoves(), Strings{"e5:d4:c3"});
    SetPosition("B:Wd4,a1:Bc3,h8");
    EXPECT_EQ(LegalMoves(), Strings{"c3:d4:e5"});
}

TEST_F(GeneratorTest, QuietMovesFollowListOrderAndStepOrder) {
    SetInitialPosition();
    EXPECT_EQ(LegalMoves(), (Strings{"a3b4", "c3b4", "c3d4", "e3d4", "e3f4", "g3f4", "g3h4"}));
    SideToMove = kBlackToMove;
    EXPECT_EQ(LegalMoves(), (Strings{"b6a5", "b6c5", "d6c5", "d6e5", "f6e5", "f6g5", "h6g5"}));

    // King slides, nearest first: White -5, -4, +4, +5; Black +4, +5, -5, -4.
    SetPosition("W:WKf6:Bh8");
    EXPECT_EQ(LegalMoves(), (Strings{"f6e7", "f6d8", "f6g7", "f6e5", "f6d4", "f6c3", "f6b2", "f6a1", "f6g5", "f6h4"}));
    SetPosition("B:Wa1:BKf6");
    EXPECT_EQ(LegalMoves(), (Strings{"f6e5", "f6d4", "f6c3", "f6b2", "f6g5", "f6h4", "f6e7", "f6d8", "f6g7", "f6h8"}));
    // A man stepping onto its last rank is crowned.
    SetPosition("W:Wc7:Bh2");
    GenerateLegalMoves();
    ASSERT_EQ(HostMoveCount(), 2);
    EXPECT_EQ(HostMoveList[0].promotion, 1);
    EXPECT_EQ(HostMoveList[1].promotion, 1);
}

TEST_F(GeneratorTest, ManContinuationOrderDiffersByColour) {
    // White continues -5, -4, +4, +5.
    SetPosition("W:Wc3:Bd4,d6,f6,f4");
    EXPECT_EQ(LegalMoves(), (Strings{"c3:d4:d6:c7", "c3:d4:f6:g7", "c3:d4:f4:g3"}));
    // Black continues +4, +5, -5, -4, and is crowned where the move ends on rank 1.
    SetPosition("B:Wd4,d2,f2,f4:Bc5");
    EXPECT_EQ(LegalMoves(), (Strings{"c5:d4:d2:c1", "c5:d4:f2:g1", "c5:d4:f4:g5"}));
    EXPECT_EQ(HostMoveList[0].promotion, 1);
    EXPECT_EQ(HostMoveList[1].promotion, 1);
    EXPECT_EQ(HostMoveList[2].promotion, 0);
}

TEST_F(GeneratorTest, KingLandsAnywhereBeyondUnlessARunSquareCapturesOn) {
    // Three empty squares beyond c3, none leading on: three moves.
    SetPosition("W:WKa1,g7:Bc3");
    EXPECT_EQ(LegalMoves(), (Strings{"a1:c3:d4", "a1:c3:e5", "a1:c3:f6"}));
    // From e5 the king can turn onto g3: d4 and f6 then end no move.
    SetPosition("W:WKa1,g7:Bc3,g3");
    EXPECT_EQ(LegalMoves(), Strings{"a1:c3:g3:h2"});
    // Straight on over a second piece: the squares before it end no move.
    SetPosition("W:WKa1:Bc3,f6");
    EXPECT_EQ(LegalMoves(), (Strings{"a1:c3:f6:g7", "a1:c3:f6:h8"}));
}

TEST_F(GeneratorTest, KingCaptureRoundALoopEndsOnItsOrigin) {
    SetPosition("W:WKc1:Bd2,d4,b4,b2");
    Strings moves = LegalMoves();
    EXPECT_EQ(moves, (Strings{"c1:b2:b4:d4:d2:c1", "c1:d2:d4:b4:b2:c1"}));
    MoveRecord loop = HostMoveList[0];
    EXPECT_EQ(loop.from, loop.to);
    std::string before = CurrentPosition();
    MakeWhiteMove(&loop);
    EXPECT_EQ(Board[Cell("c1")].flags, uint32_t{CellWhiteKing});
    EXPECT_EQ(BlackPieceCount(), 0);
    EXPECT_TRUE(BoardAndListsAgree());
    UnmakeWhiteMove(&loop);
    EXPECT_EQ(CurrentPosition(), before);
    EXPECT_TRUE(BoardAndListsAgree());
}

TEST_F(GeneratorTest, PromotionIsTakenBackOnUnmake) {
    SetPosition("W:Wc7:Bh2");
    GenerateLegalMoves();
    MoveRecord m = HostMoveList[0];
    MakeWhiteMove(&m);
    EXPECT_EQ(m.to->flags, uint32_t{CellWhiteKing});
    UnmakeWhiteMove(&m);
    EXPECT_EQ(m.from->flags, uint32_t{CellWhiteMan});
    EXPECT_EQ(m.to->flags, uint32_t{CellEmpty});
    EXPECT_TRUE(BoardAndListsAgree());
}

TEST_F(GeneratorTest, ACaptureStopsAtTwelvePieces) {
    // Only a position with more than twelve pieces of a colour (never from a
    // file) could offer a thirteenth capture; the path must not grow past
    // its twelve entries. A path that already holds twelve meets one more
    // piece it could take, straight on for the king and by a jump for the man.
    SetPosition("W:WKc1,g1:Bd4,f2");
    MoveRecord path{};
    path.from = &Board[Cell("c1")];
    for (int k = 0; k < kMaxCaptures; ++k) {
        path.captured[k] = &Board[SquareOrder[k]];
        path.capturedFlags[k] = CellBlackMan;
    }
    ResetMoveList();
    WhiteKingCapturePath(&Board[Cell("c3")], &path, kMaxCaptures, StepUpRight);
    EXPECT_EQ(ListedMoves(), Strings{"c1:b8:d8:f8:h8:a7:c7:e7:g7:b6:d6:f6:h6:c3"});
    ResetMoveList();
    path.from = &Board[Cell("g1")];
    WhiteManCapturePath(&Board[Cell("e3")], &path, kMaxCaptures, StepDownRight);
    EXPECT_EQ(ListedMoves(), Strings{"g1:b8:d8:f8:h8:a7:c7:e7:g7:b6:d6:f6:h6:e3"});
    EXPECT_EQ(CapturedCount(&HostMoveList[0]), kMaxCaptures);
}

TEST_F(GeneratorTest, TheMoveListNeverOverruns) {
    ResetMoveList();
    while (AppendMoveRecord() != nullptr) {
    }
    EXPECT_TRUE(HostMoveListOverflow);
    EXPECT_EQ(HostMoveCount(), kHostMoveListSize);
    // A generator on a full list drops its moves and writes nothing beyond.
    SetInitialPosition();
    GenerateWhiteQuietMoves();
    SetPosition("W:WKc1:Bd2,d4,b4,b2");
    GenerateWhiteCaptures();
    EXPECT_EQ(HostMoveCount(), kHostMoveListSize);
    ResetMoveList();
    EXPECT_FALSE(HostMoveListOverflow);
    EXPECT_EQ(HostMoveCount(), 0);
}

// ---- Engine move texts ---------------------------------------------------------

using EngineTextTest = HostBoardTest;

// The king on c5 ends on a3 two ways: over b4 alone, or round over d4, f4,
// f6 and b4.
const char* const kTwoWays = "W:WKc5:Bf6,b4,d4,f4";

TEST_F(EngineTextTest, CapturesMatchBySetAndAreRewrittenInCaptureOrder) {
    SetPosition(kTwoWays);
    ASSERT_EQ(LegalMoves(), (Strings{"c5:b4:a3", "c5:d4:f4:f6:b4:a3"}));
    struct Case {
        const char* text;
        const char* canonical;  // null: no match
        int blackLeft;
    };
    const Case cases[] = {
        {"c5:b4:a3", "c5:b4:a3", 3},
        {"c5:d4:f4:f6:b4:a3", "c5:d4:f4:f6:b4:a3", 0},
        {"c5:f6:d4:b4:f4:a3", "c5:d4:f4:f6:b4:a3", 0},  // another order
        {"c5:b4:f4:f6:d4:a3", "c5:d4:f4:f6:b4:a3", 0},
        {"c5:b4:b4:a3", "c5:b4:a3", 3},                  // repetitions do not matter
        {"c5:d4:f4:f6:b4:b4:a3", "c5:d4:f4:f6:b4:a3", 0},
        {"c5:d4:f4:b4:a3", nullptr, 0},                  // a captured square missing
        {"c5:d4:a3", nullptr, 0},
        {"c5:b4:d4:a3", nullptr, 0},
        {"c5a3", nullptr, 0},                            // a capture must name its pieces
        {"c5-a3", nullptr, 0},
        {"c5:a3", nullptr, 0},
        {"C5:B4:A3", nullptr, 0},
        {"c5:b4:", nullptr, 0},                          // dangling ':'
        {"c5:b4:a3:", nullptr, 0},
        {"c5:", nullptr, 0},
        {"c5:b", nullptr, 0},
        {"c5", nullptr, 0},
        {"c", nullptr, 0},
        {"", nullptr, 0},
        {"c5:z9:a3", nullptr, 0},
        {"c5:b4:a9", nullptr, 0},
        {"i5:b4:a3", nullptr, 0},
        {"c5:b4:a3 ", nullptr, 0},
        {"c5:b4:b2", nullptr, 0},                        // no landing square of it
        {"c5:b4x3:a3", nullptr, 0},
        {"c5:b4:a3\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        ResetHostState();
        SetPosition(kTwoWays);
        std::string before = CurrentPosition();
        auto text = ExactText(c.text);
        bool applied = ApplyEngineMoveText(text.get());
        if (c.canonical != nullptr) {
            ASSERT_TRUE(applied) << c.text;
            EXPECT_STREQ(text.get(), c.canonical) << c.text;
            EXPECT_EQ(SideToMove, kBlackToMove);
            ASSERT_EQ(GameRecord.plies.size(), size_t{1});
            EXPECT_EQ(GameRecord.plies[0].shortText, "c5:a3");
            EXPECT_EQ(FullText(GameRecord.plies[0].move), c.canonical);
            EXPECT_EQ(GameRecord.index, 1);
            EXPECT_EQ(HighlightSquares[0], Cell("c5"));
            EXPECT_EQ(HighlightSquares[1], Cell("a3"));
            EXPECT_EQ(BlackPieceCount(), c.blackLeft);
            EXPECT_EQ(Board[Cell("a3")].flags, uint32_t{CellWhiteKing});
            EXPECT_TRUE(BoardAndListsAgree());
        } else {
            EXPECT_FALSE(applied) << c.text;
            EXPECT_STREQ(text.get(), c.text);
            EXPECT_EQ(CurrentPosition(), before) << c.text;
            EXPECT_EQ(SideToMove, kWhiteToMove);
            EXPECT_TRUE(GameRecord.plies.empty());
            EXPECT_EQ(HighlightSquares[0], -1);
            EXPECT_EQ(KingMoveCount, 0);
        }
    }
}

TEST_F(EngineTextTest, QuietMovesTakeAnySeparator) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    const Case cases[] = {
        {"c3d4", "c3d4"},     {"c3-d4", "c3d4"},   {"c3xd4", "c3d4"}, {"c3:::d4", "c3d4"},
        {"c3d5", nullptr},    {"c3e5", nullptr},   {"c3", nullptr},   {"c3d", nullptr},
        {"c3:d4:", nullptr},  {"d4c3", nullptr},   {"b6a5", nullptr}, {"c3d4\n", nullptr},
    };
    for (const Case& c : cases) {
        ResetHostState();
        auto text = ExactText(c.text);
        bool applied = ApplyEngineMoveText(text.get());
        if (c.canonical != nullptr) {
            ASSERT_TRUE(applied) << c.text;
            EXPECT_STREQ(text.get(), c.canonical);
            EXPECT_EQ(GameRecord.plies.at(0).shortText, "c3-d4");
        } else {
            EXPECT_FALSE(applied) << c.text;
            EXPECT_EQ(CurrentPosition(), kInitial);
            EXPECT_TRUE(GameRecord.plies.empty());
        }
    }
}

TEST_F(EngineTextTest, FirstListedMoveWinsAndTheListIsKept) {
    // Both loops capture the same four pieces from c1 to c1: the first listed
    // is taken whatever the order in the text.
    SetPosition("W:WKc1:Bd2,d4,b4,b2,h8");
    auto text = ExactText("c1:d2:d4:b4:b2:c1");
    ASSERT_TRUE(ApplyEngineMoveText(text.get()));
    EXPECT_STREQ(text.get(), "c1:b2:b4:d4:d2:c1");
    // The list still holds the moves of the position before the move.
    EXPECT_EQ(ListedMoves(), (Strings{"c1:b2:b4:d4:d2:c1", "c1:d2:d4:b4:b2:c1"}));
}

TEST_F(EngineTextTest, NoLegalMoveRefusesEveryText) {
    SetPosition("W:Wa1:Bb2,c3,h8");
    auto text = ExactText("a1b2");
    EXPECT_FALSE(ApplyEngineMoveText(text.get()));
    EXPECT_STREQ(text.get(), "a1b2");
}

TEST_F(EngineTextTest, CrowningMidCaptureIsRefused) {
    // An engine that crowns on f8 and flies on names a move the host does not
    // know.
    SetPosition("W:Wh6:Bg7,c5,d2");
    auto text = ExactText("h6:g7:c5:d2:e1");
    EXPECT_FALSE(ApplyEngineMoveText(text.get()));
    auto good = ExactText("h6:g7:f8");
    EXPECT_TRUE(ApplyEngineMoveText(good.get()));
    EXPECT_EQ(Board[Cell("f8")].flags, uint32_t{CellWhiteKing});
}

TEST_F(EngineTextTest, KingMoveCountCountsQuietKingMovesOnly) {
    SetPosition("W:WKe1,c1:BKh6,a7");
    KingMoveCount = 0;
    struct Step {
        const char* text;
        int count;
    };
    const Step steps[] = {
        {"e1f2", 1},  // white king, quiet
        {"h6g7", 2},  // black king, quiet
        {"c1d2", 0},  // white man
        {"g7h8", 1},  // black king
        {"f2g3", 2},
        {"a7b6", 0},  // black man
        {"g3e5", 1},
    };
    for (const Step& s : steps) {
        auto text = ExactText(s.text);
        ASSERT_TRUE(ApplyEngineMoveText(text.get())) << s.text;
        EXPECT_EQ(KingMoveCount, s.count) << s.text;
    }
    // A king capture resets it.
    SetPosition("W:WKa1:Bc3,h8");
    KingMoveCount = 12;
    auto capture = ExactText("a1:c3:d4");
    ASSERT_TRUE(ApplyEngineMoveText(capture.get()));
    EXPECT_EQ(KingMoveCount, 0);
}

// ---- Opening lines ------------------------------------------------------------------

std::string After(std::string pos, std::initializer_list<std::pair<const char*, char>> changes, char side) {
    for (auto& c : changes) pos[SquareIndex(c.first)] = c.second;
    pos[32] = side;
    return pos;
}

class OpeningLineTest : public HostBoardTest {
protected:
    std::string Play(const std::string& line) {
        char out[kPositionStringSize + 8];
        memset(out, '#', sizeof out);
        EXPECT_TRUE(MovesTextToPositionString(line.c_str(), out)) << line;
        EXPECT_EQ(out[kPositionStringSize], '#') << "wrote past the 34 bytes";
        EXPECT_EQ(std::string(out), CurrentPosition());
        EXPECT_EQ(HostMoveCount(), 0);
        EXPECT_TRUE(BoardAndListsAgree());
        return out;
    }
    plat::MessageBoxRecorder boxes;
};

TEST_F(OpeningLineTest, MovesFromTheInitialPosition) {
    struct Case {
        std::string line;
        std::string position;
    };
    const Case cases[] = {
        {"", kInitial},
        {"c3d4 f6e5", After(kInitial, {{"c3", '.'}, {"d4", 'w'}, {"f6", '.'}, {"e5", 'b'}}, 'w')},
        {". f6e5", After(kInitial, {{"f6", '.'}, {"e5", 'b'}}, 'w')},
        {".", After(kInitial, {}, 'b')},
        // Two blanks in a row end the line.
        {"c3d4  f6e5", After(kInitial, {{"c3", '.'}, {"d4", 'w'}}, 'b')},
        {" c3d4", kInitial},
        {"c3d4 ", After(kInitial, {{"c3", '.'}, {"d4", 'w'}}, 'b')},
        {"c3d4\tf6e5\r", After(kInitial, {{"c3", '.'}, {"d4", 'w'}, {"f6", '.'}, {"e5", 'b'}}, 'w')},
        {"C3D4 F6E5", After(kInitial, {{"c3", '.'}, {"d4", 'w'}, {"f6", '.'}, {"e5", 'b'}}, 'w')},
        // The file form plays the first quiet move from that file.
        {"cd4 fe5", After(kInitial, {{"c3", '.'}, {"d4", 'w'}, {"f6", '.'}, {"e5", 'b'}}, 'w')},
        {"gh4", After(kInitial, {{"g3", '.'}, {"h4", 'w'}}, 'b')},
        // With no quiet move it falls back to a capture from that file.
        {"a3b4 f6e5 b2a3 e5d4 ce5",
         After(kInitial, {{"b4", 'w'}, {"b2", '.'}, {"f6", '.'}, {"c3", '.'}, {"e5", 'w'}}, 'b')},
        {"a3b4 f6e5 b2a3 e5d4 ec5",
         After(kInitial, {{"b4", 'w'}, {"b2", '.'}, {"f6", '.'}, {"e3", '.'}, {"c5", 'w'}}, 'b')},
        {"a3b4 f6e5 b2a3 e5d4 c:e5",
         After(kInitial, {{"b4", 'w'}, {"b2", '.'}, {"f6", '.'}, {"c3", '.'}, {"e5", 'w'}}, 'b')},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        EXPECT_EQ(Play(c.line), c.position) << c.line;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.line;
    }
}

TEST_F(OpeningLineTest, FileFormTakesTheEarlierPieceInTheList) {
    // A man on c3 and a king on c5 both reach d4.
    for (bool manFirst : {true, false}) {
        ClearBoard();
        SideToMove = kWhiteToMove;
        if (manFirst) {
            PlaceWhiteMan(Cell("c3"));
            PlaceWhiteMan(Cell("c5"));
        } else {
            PlaceWhiteMan(Cell("c5"));
            PlaceWhiteMan(Cell("c3"));
        }
        Board[Cell("c5")].flags = CellWhiteKing;
        PlaceBlackMan(Cell("h8"));
        ASSERT_TRUE(ApplyOpeningQuietToken("cd4"));
        EXPECT_EQ(Board[Cell(manFirst ? "c3" : "c5")].flags, uint32_t{CellEmpty});
        EXPECT_EQ(Board[Cell("d4")].flags, uint32_t{manFirst ? CellWhiteMan : CellWhiteKing});
        EXPECT_EQ(SideToMove, kBlackToMove);
        EXPECT_EQ(HostMoveCount(), 0);
    }
    // No quiet move of that kind: not played, the list left empty.
    SetInitialPosition();
    EXPECT_FALSE(ApplyOpeningQuietToken("ce5"));
    EXPECT_EQ(HostMoveCount(), 0);
    EXPECT_EQ(CurrentPosition(), kInitial);
}

TEST_F(OpeningLineTest, SquareFormPlaysWithoutALegalityTest) {
    // A piece of the side to move onto any empty square, as named, even when
    // a capture is due or the step is no legal move.
    SetPosition("W:Wc3,a1:Bd4");
    ASSERT_TRUE(ApplyOpeningQuietToken("a1b2"));
    EXPECT_EQ(CurrentPosition(), PositionFromNames("B:Wc3,b2:Bd4"));
    ASSERT_TRUE(ApplyOpeningQuietToken("d4h4"));
    EXPECT_EQ(CurrentPosition(), PositionFromNames("W:Wc3,b2:Bh4"));
    EXPECT_TRUE(BoardAndListsAgree());
    // A man that lands on its last rank is crowned.
    ASSERT_TRUE(ApplyOpeningQuietToken("c3d8"));
    EXPECT_EQ(CurrentPosition(), PositionFromNames("B:WKd8,b2:Bh4"));
    ASSERT_TRUE(ApplyOpeningQuietToken("h4g1"));
    EXPECT_EQ(CurrentPosition(), PositionFromNames("W:WKd8,b2:BKg1"));
    // A king stays a king wherever it goes.
    ASSERT_TRUE(ApplyOpeningQuietToken("d8a1"));
    EXPECT_EQ(CurrentPosition(), PositionFromNames("B:WKa1,b2:BKg1"));
    EXPECT_TRUE(BoardAndListsAgree());
}

TEST_F(OpeningLineTest, BadTokensAreRefusedAndPassedOver) {
    struct Case {
        std::string line;
        std::vector<std::string> captions;  // one "No such move found" box each
        std::string position;
    };
    std::string afterC3D4 = After(kInitial, {{"c3", '.'}, {"d4", 'w'}}, 'b');
    const Case cases[] = {
        {"x c3d4", {"x"}, afterC3D4},
        {"c3 c3d4", {"c3"}, afterC3D4},
        {"c3d4e5 c3d4", {"c3d4e5"}, afterC3D4},
        {"c3d4e5f6g7h8 c3d4", {"c3d4e5f6g7h8"}, afterC3D4},
        {"c3-d4 c3d4", {"c3-d4"}, afterC3D4},
        {"c9d4 i3d4 c3d4", {"c9d4", "i3d4"}, afterC3D4},
        {"c4d5 c3d4", {"c4d5"}, afterC3D4},  // c4 is a light square
        {"e5f4 c3d4", {"e5f4"}, afterC3D4},  // no piece on e5
        {"b6a5 c3d4", {"b6a5"}, afterC3D4},  // not the side to move's piece
        {"c1d2 c3d4", {"c1d2"}, afterC3D4},  // d2 is occupied
        {"c3b8 c3d4", {"c3b8"}, afterC3D4},  // b8 is occupied
        {"c3c4 c3d4", {"c3c4"}, afterC3D4},  // c4 is a light square
        {"cd9 c3d4", {"cd9"}, afterC3D4},
        {"c:d9 c3d4", {"c:d9"}, afterC3D4},
        {"c:d4 c3d4", {"c:d4"}, afterC3D4},  // no such capture
        {"ab1 c3d4", {"a:b1"}, afterC3D4},   // neither quiet nor capture
        {".. c3d4", {".."}, afterC3D4},
        {": c3d4", {":"}, afterC3D4},
        {"c: c3d4", {"c:"}, afterC3D4},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        EXPECT_EQ(Play(c.line), c.position) << c.line;
        std::vector<plat::MessageBoxRecord> shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), c.captions.size()) << c.line;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, "No such move found");
            EXPECT_EQ(shown[i].caption, c.captions[i]);
        }
    }
}

TEST_F(OpeningLineTest, PositionLinesAreValidatedAndCopiedWhole) {
    std::string kings = PositionFromNames("B:WKa1,c3:Bd8");
    struct Case {
        std::string line;
        bool sound;
        std::string position;
    };
    const Case cases[] = {
        {kInitial, true, kInitial},
        {kings, true, kings},
        {kings + "\r", true, kings},
        {kings + "  \r\n", true, kings},
        {std::string(kInitial).substr(0, 32) + "W", false, ""},
        {std::string(kInitial) + "w", false, ""},
        {std::string(kInitial) + " extra w", false, ""},
        {std::string(1000, 'w'), false, ""},
        {"w", false, ""},
        {"c3d4 w", false, ""},
        {std::string(20, 'w') + std::string(12, '.') + "w", false, ""},
        {"bbbbbbbbbbbb....x...wwwwwwwwwwwww", false, ""},
    };
    for (const Case& c : cases) {
        // The board must not be touched by a position line at all.
        SetPosition("B:Wh2:Ba7");
        std::string board = CurrentPosition();
        auto line = ExactText(c.line);
        std::unique_ptr<char[]> out(new char[kPositionStringSize]);
        memset(out.get(), '#', kPositionStringSize);
        const char* why = "unset";
        bool ok = MovesTextToPositionString(line.get(), out.get(), &why);
        EXPECT_EQ(ok, c.sound) << c.line;
        if (c.sound) {
            EXPECT_EQ(why, nullptr);
            EXPECT_EQ(std::string(out.get(), kPositionStringSize), c.position + '\0');
        } else {
            ASSERT_NE(why, nullptr);
            EXPECT_STRNE(why, "unset");
            EXPECT_EQ(std::string(out.get(), kPositionStringSize), std::string(kPositionStringSize, '#'));
        }
        EXPECT_EQ(CurrentPosition(), board) << c.line;
    }
}

// ---- End of a match game ---------------------------------------------------------------

TEST(DrawByKingMoves, Table) {
    struct Case {
        int count;
        const char* position;
        bool draw;
    };
    const Case cases[] = {
        {30, INITIAL_POSITION_STRING, true},
        {31, INITIAL_POSITION_STRING, true},
        {29, "W:WKa1,c1,e1:BKh8", false},  // three pieces on a side
        {29, "W:WKa1,c1:BKh8,g7", true},
        {8, "W:WKa1:BKh8,g7", true},
        {8, "W:WKa1:BKh8", true},
        {7, "W:WKa1:BKh8", false},
        {8, "W:Wa1,c1:BKh8", false},  // no white king
        {8, "W:WKa1:Bh8,f8", false},  // no black king
        {8, "W:WKa1,Kc1:BKh8,Kf8,d8", false},
        {15, "B:Wa1,Kc1:Bh8,Kf8", true},
        {0, "W:WKa1:BKh8", false},
    };
    for (const Case& c : cases) {
        if (strchr(c.position, ':') != nullptr) {
            SetPosition(c.position);
        } else {
            PositionStringToBoard(c.position);
        }
        KingMoveCount = c.count;
        EXPECT_EQ(IsDrawByKingMoves(), c.draw) << c.count << " " << c.position;
    }
}

TEST(MatchGameOverTest, ResultsAndScoreFromTheFirstEnginesView) {
    struct Case {
        const char* position;
        int kingMoves;
        bool swapped;
        bool over;
        const char* result;
        MatchScoreCounts score;
    };
    const Case cases[] = {
        {"W:WKa1:BKh8", 30, false, true, "1/2-1/2", {0, 0, 1}},
        {"W:WKa1:BKh8", 30, true, true, "1/2-1/2", {0, 0, 1}},
        {"W:WKa1:BKh8", 7, false, false, "*", {0, 0, 0}},
        // White to move and blocked: White lost.
        {"W:Wa1:Bb2,c3,h8", 0, false, true, "0-1", {0, 1, 0}},
        {"W:Wa1:Bb2,c3,h8", 0, true, true, "0-1", {1, 0, 0}},
        // White to move without pieces.
        {"W::Bh8", 0, false, true, "0-1", {0, 1, 0}},
        // Black to move and blocked, or without pieces: Black lost.
        {"B:Wb2,c1:Ba3", 0, false, true, "1-0", {1, 0, 0}},
        {"B:Wh2:B", 0, false, true, "1-0", {1, 0, 0}},
        {"B:Wh2:B", 0, true, true, "1-0", {0, 1, 0}},
    };
    for (const Case& c : cases) {
        ResetHostState();
        SetPosition(c.position);
        KingMoveCount = c.kingMoves;
        coloursSwapped = c.swapped;
        MatchScore = {0, 0, 0};
        EXPECT_EQ(MatchGameOver(), c.over) << c.position;
        EXPECT_STREQ(GameRecord.result, c.result) << c.position;
        EXPECT_EQ(MatchScore.wins, c.score.wins) << c.position;
        EXPECT_EQ(MatchScore.losses, c.score.losses) << c.position;
        EXPECT_EQ(MatchScore.draws, c.score.draws) << c.position;
    }
}

}  // namespace

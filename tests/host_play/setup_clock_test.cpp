// Set-up edits, picking pieces, and the clock texts and timer delays.
#include "host_board_test_util.h"
#include "play_fixture.h"

using namespace play_test;

namespace {

// ---- Set-up drops ----------------------------------------------------------------------

class SetupDropTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        SetupMode = true;
    }

    static void Palette(int item, const char* to) {
        Coordinates t = At(to);
        SetupDrop(item, kSetupPaletteRow, t.column, t.row);
    }
    static void Drag(const char* from, const char* to) {
        Coordinates f = At(from);
        Coordinates t = At(to);
        SetupDrop(f.column, f.row, t.column, t.row);
    }
    static uint32_t FlagsAt(const char* square) { return CellAt(hbt::Cell(square))->flags; }
    // A light square's coordinates (row 0 = rank 8, column 0 = file a).
    static void DragToLight(const char* from, int column, int row) {
        Coordinates f = At(from);
        SetupDrop(f.column, f.row, column, row);
    }
};

TEST_F(SetupDropTest, TheTwelvePieceLimitIsTestedBeforeTheTargetIsEmptied) {
    const std::string initial = BoardPosition();
    struct Case {
        int item;
        const char* target;
        const char* text;
    };
    const Case cases[] = {
        {2, "e5", "You can't add more white checkers"},  // onto an empty square
        {4, "c3", "You can't add more white checkers"},  // onto a white piece
        {4, "d6", "You can't add more white checkers"},  // onto a black piece
        {3, "d4", "You can't add more black checkers"},
        {5, "b6", "You can't add more black checkers"},
        {5, "a1", "You can't add more black checkers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " onto " + c.target);
        boxes_.Clear();
        Palette(c.item, c.target);
        std::vector<plat::MessageBoxRecord> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONERROR);
        EXPECT_EQ(BoardPosition(), initial);
    }
}

TEST_F(SetupDropTest, PaletteItemsPlaceMenAndKings) {
    ClearBoard();
    Palette(2, "c3");
    Palette(3, "d6");
    Palette(4, "e1");
    Palette(5, "h8");
    EXPECT_EQ(FlagsAt("c3"), CellWhiteMan);
    EXPECT_EQ(FlagsAt("d6"), CellBlackMan);
    EXPECT_EQ(FlagsAt("e1"), CellWhiteKing);
    EXPECT_EQ(FlagsAt("h8"), CellBlackKing);
    EXPECT_EQ(WhitePieceCount(), 2);
    EXPECT_EQ(BlackPieceCount(), 2);
    // A piece of the other colour on the target is replaced.
    Palette(3, "c3");
    EXPECT_EQ(FlagsAt("c3"), CellBlackMan);
    EXPECT_EQ(WhitePieceCount(), 1);
    EXPECT_EQ(BlackPieceCount(), 3);
    // A piece of the same colour too (a man becomes a king).
    Palette(5, "d6");
    EXPECT_EQ(FlagsAt("d6"), CellBlackKing);
    EXPECT_EQ(BlackPieceCount(), 3);
    EXPECT_TRUE(hbt::BoardAndListsAgree());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupDropTest, DropsThatDoNothing) {
    const std::string initial = BoardPosition();
    Palette(2, "e5");  // 12 white pieces: refused (shows its box)
    boxes_.Clear();
    SetupDrop(2, kSetupPaletteRow, 0, 0);  // a8 is a light square: no box even at 12 pieces
    SetupDrop(1, kSetupPaletteRow, 4, 3);  // no such palette item
    SetupDrop(6, kSetupPaletteRow, 4, 3);
    SetupDrop(3, kSetupPaletteRow, 4, kSetupPaletteRow);  // a target off the board
    SetupDrop(3, kSetupPaletteRow, -1, 3);
    Drag("c3", "c3");  // onto itself
    Drag("e5", "f4");  // from an empty square
    SetupDrop(8, 2, 4, 3);  // from off the board
    EXPECT_EQ(BoardPosition(), initial);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupDropTest, DraggingMovesTheLiftedPieceOrDeletesIt) {
    hbt::SetPosition("W:Wc3,Ke1,g3:Bd6,Kh8");
    BoardCell** kingEntry = CellAt(hbt::Cell("e1"))->slot;
    Drag("e1", "d4");  // onto an empty square: flags and list entry move along
    EXPECT_EQ(FlagsAt("e1"), CellEmpty);
    EXPECT_EQ(FlagsAt("d4"), CellWhiteKing);
    EXPECT_EQ(CellAt(hbt::Cell("d4"))->slot, kingEntry);
    EXPECT_EQ(*kingEntry, CellAt(hbt::Cell("d4")));

    Drag("d4", "d6");  // onto a black man: it is taken off
    EXPECT_EQ(FlagsAt("d6"), CellWhiteKing);
    EXPECT_EQ(BlackPieceCount(), 1);
    Drag("c3", "g3");  // onto a piece of its own colour
    EXPECT_EQ(FlagsAt("g3"), CellWhiteMan);
    EXPECT_EQ(FlagsAt("c3"), CellEmpty);
    EXPECT_EQ(WhitePieceCount(), 2);

    DragToLight("h8", 0, 0);  // onto the light square a8: deleted
    EXPECT_EQ(FlagsAt("h8"), CellEmpty);
    EXPECT_EQ(BlackPieceCount(), 0);
    EXPECT_TRUE(hbt::BoardAndListsAgree());
    EXPECT_EQ(BoardPosition(), hbt::PositionFromNames("W:Wg3,Kd6:B"));
}

TEST_F(SetupDropTest, InSetUpAnyPieceCanBePickedUp) {
    hbt::SetPosition("W:Wc3:Bd6,Kh8");
    ResetMoveList();
    EXPECT_EQ(PickAt("c3"), CellAt(hbt::Cell("c3")));
    EXPECT_EQ(PickAt("d6"), CellAt(hbt::Cell("d6")));
    EXPECT_EQ(PickAt("h8"), CellAt(hbt::Cell("h8")));
    EXPECT_EQ(PickAt("e5"), nullptr);    // empty
    EXPECT_EQ(PieceAtCell(0, 0), nullptr);  // light square a8
    EXPECT_EQ(PieceAtCell(8, 0), nullptr);
    EXPECT_EQ(PieceAtCell(0, -1), nullptr);
    SetupMode = false;  // outside set-up only pieces with a listed move
    EXPECT_EQ(PickAt("c3"), nullptr);
    GenerateLegalMoves();
    EXPECT_EQ(PickAt("c3"), CellAt(hbt::Cell("c3")));
    EXPECT_EQ(PickAt("d6"), nullptr);
}

// ---- Clock texts and timer delays -------------------------------------------------------

TEST(FormatClock, RoundsToTheNearestSecond) {
    struct Case {
        int32_t ms;
        const char* text;
    };
    const Case cases[] = {
        {300000, "5:00"}, {297600, "4:58"}, {65400, "1:05"},  {0, "0:00"},         {499, "0:00"},
        {500, "0:01"},    {59499, "0:59"},  {59500, "1:00"},  {599999, "10:00"},   {-1, "-:--"},
        {-300000, "-:--"}, {INT32_MIN, "-:--"}, {INT32_MAX, "35791:24"},
    };
    for (const Case& c : cases) {
        char text[kClockTextSize];
        FormatClock(c.ms, text);
        EXPECT_STREQ(text, c.text) << c.ms;
    }
}

using DrawClocksTest = PlayTest;

// The clock of the side to move runs only in a game or a match while
// ClockRunning is set; a game that is over or stands still shows both clocks
// as they are.
TEST_F(DrawClocksTest, TheRunningClockAndTheTimerDelay) {
    struct Case {
        bool vsEngine;
        bool match;
        bool running;
        bool whiteToMove;
        int32_t white, black;
        uint32_t elapsed;
        const char* whiteText;
        const char* blackText;
        int delay;
    };
    const Case cases[] = {
        {true, false, true, true, 300000, 300000, 0, "5:00", "5:00", 1000},
        {true, false, true, true, 300000, 300000, 2400, "4:58", "5:00", 600},     // 297,600 left
        {true, false, true, true, 300000, 300000, 2600, "4:57", "5:00", 1400},    // 297,400: below 500 adds 1000
        {true, false, true, false, 300000, 299500, 0, "5:00", "5:00", 500},
        {true, false, true, false, 300000, 299499, 0, "5:00", "4:59", 1499},
        {true, false, true, true, 1000, 300000, 1300, "-:--", "5:00", 700},      // -300 shows -:--
        {true, false, true, true, -1000, 300000, 0, "-:--", "5:00", 1000},
        {false, true, true, false, 300000, 300000, 700, "5:00", "4:59", 300 + 1000},
        {false, false, true, true, 65400, 300000, 5000, "1:05", "5:00", 1400},   // idle: no clock runs
        // A game that is over or stands still, a match that stands still:
        // both clocks stay as they are, however long it lasts.
        {true, false, false, true, 297600, 300000, 2400, "4:58", "5:00", 600},
        {true, false, false, false, 297600, 298300, 65000, "4:58", "4:58", 1300},
        {true, false, false, true, -1000, 0, 3000, "-:--", "0:00", 1000},
        {false, true, false, true, 299500, 300000, 120000, "5:00", "5:00", 500},
        {false, true, false, false, 0, 12345, 5000, "0:00", "0:12", 1345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.whiteText) + " " + c.blackText + (c.running ? "" : ", stopped"));
        VsEngineMode = c.vsEngine;
        MatchMode = c.match;
        ClockRunning = c.running;
        SideToMove = c.whiteToMove ? kWhiteToMove : kBlackToMove;
        WhiteClock = c.white;
        BlackClock = c.black;
        MoveStartTick = fakeNow;
        fakeNow += c.elapsed;
        ClockTexts texts;
        EXPECT_EQ(DrawClocks(&texts), c.delay);
        EXPECT_FALSE(texts.analysis);
        EXPECT_STREQ(texts.whiteText, c.whiteText);
        EXPECT_STREQ(texts.blackText, c.blackText);
        // The clocks themselves are not changed by the display.
        EXPECT_EQ(WhiteClock, c.white);
        EXPECT_EQ(BlackClock, c.black);
    }
    VsEngineMode = false;
    MatchMode = false;
    ClockRunning = false;
}

TEST_F(DrawClocksTest, InAnalysisTheTimeSinceTheStepIsShown) {
    struct Case {
        uint32_t elapsed;
        const char* text;
        int delay;
    };
    const Case cases[] = {{0, "0:00", 1000}, {2400, "0:02", 600}, {2600, "0:03", 1400}, {61500, "1:02", 500}};
    AnalysisMode = true;
    for (const Case& c : cases) {
        MoveStartTick = fakeNow;
        fakeNow += c.elapsed;
        ClockTexts texts;
        EXPECT_EQ(DrawClocks(&texts), c.delay) << c.elapsed;
        EXPECT_TRUE(texts.analysis);
        EXPECT_STREQ(texts.analysisText, c.text);
    }
    AnalysisMode = false;
}

TEST_F(DrawClocksTest, TheTickCounterMayWrap) {
    VsEngineMode = true;
    ClockRunning = true;
    SideToMove = kWhiteToMove;
    WhiteClock = 300000;
    MoveStartTick = 0xFFFFF000u;
    fakeNow = MoveStartTick + 2400;  // wraps past 0
    ClockTexts texts;
    EXPECT_EQ(DrawClocks(&texts), 600);
    EXPECT_STREQ(texts.whiteText, "4:58");
    VsEngineMode = false;
    ClockRunning = false;
}

TEST_F(DrawClocksTest, HugeTimeSettingsStayWithinTheClocksRange) {
    BaseTimeMinutes = INT32_MAX;
    EXPECT_EQ(BaseTimeMs(), INT32_MAX);
    BaseTimeMinutes = INT32_MIN;
    EXPECT_EQ(BaseTimeMs(), INT32_MIN);
    BaseTimeMinutes = 5;
    EXPECT_EQ(BaseTimeMs(), 300000);
}

}  // namespace

// Scripted headless games between the user and the test engine, with the
// fake tick counter: clocks, the timer, pondering, the end of a game,
// invalid engine moves and the user's moves during analysis.
#include <functional>

#include "host_board_test_util.h"
#include "play_fixture.h"

using namespace play_test;

namespace {

class GameVsEngineTest : public PlayTest {
protected:
    // A game from the board as it stands (the Continue commands).
    void StartFromPosition(const char* file, const std::string& position, bool humanPlaysWhite) {
        PositionStringToBoard(position.c_str());
        SetupMode = true;
        StartGameVsEngine(file, humanPlaysWhite);
        SetupMode = false;
    }

    EngineSlot* Engine() const { return HumanPlaysWhite ? BlackSlot : WhiteSlot; }

    static std::string ClockText(int32_t ms) {
        char text[kClockTextSize];
        FormatClock(ms, text);
        return text;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : Boxes()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
};

// Every EI_PonderHit follows an EI_Ponder begun since the engine's last move,
// and EI_MakeMove and EI_Think never come while EI_Ponder runs.
::testing::AssertionResult PonderingKeptApart(const std::vector<LoggedCall>& log) {
    bool pondering = false;       // EI_Ponder has begun and not ended
    bool ponderThisTurn = false;  // EI_Ponder has begun since the last move
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string& name = log[i].name;
        if (name == "EI_Ponder") {
            pondering = true;
            ponderThisTurn = true;
        } else if (name == "EI_Ponder end") {
            pondering = false;
        } else if (name == "EI_PonderHit") {
            if (!ponderThisTurn) return ::testing::AssertionFailure() << "EI_PonderHit without EI_Ponder at " << i;
            ponderThisTurn = false;
        } else if (name == "EI_MakeMove" || name == "EI_Think") {
            if (pondering) return ::testing::AssertionFailure() << name << " while EI_Ponder runs at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GameVsEngineTest, ClocksStartAtTheBaseTimeAndRunForTheSideToMove) {
    PonderingOn = false;
    StartGameVsEngine("TestEngine.dll", true);
    ASSERT_TRUE(VsEngineMode.load());
    ASSERT_NE(BlackSlot, nullptr);
    EXPECT_EQ(WhiteSlot, nullptr);
    EngineProbe probe(BlackSlot);
    EXPECT_EQ(probe.Names(), (std::vector<std::string>{"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName",
                                                       "EI_EGDB", "EI_NewGame", "EI_SetTimeControl", "EI_SetTime"}));
    std::vector<LoggedCall> log = probe.Log();
    EXPECT_EQ(log[0].args, "64");
    EXPECT_EQ(log[5].args, "5 0");
    EXPECT_EQ(log[6].args, "300000 300000");
    ASSERT_FALSE(timerDelays.empty());
    EXPECT_EQ(timerDelays.back(), 1000);

    ClockTexts texts;
    EXPECT_EQ(DrawClocks(&texts), 1000);
    EXPECT_STREQ(texts.whiteText, "5:00");
    EXPECT_STREQ(texts.blackText, "5:00");

    fakeNow += 2400;
    EXPECT_EQ(DrawClocks(&texts), 600);
    EXPECT_STREQ(texts.whiteText, "4:58");
    Drop("c3", "d4");
    EXPECT_EQ(WhiteClock, 297600);
    EXPECT_EQ(ClockText(WhiteClock), "4:58");
    EXPECT_EQ(timerDelays.back(), 1000);  // the engine's 300,000 ms
    EXPECT_EQ(HighlightSquares[0], hbt::Cell("c3"));
    EXPECT_EQ(HighlightSquares[1], hbt::Cell("d4"));
    EXPECT_EQ(GameRecordCount(), 1);
    EXPECT_EQ(PickAt("e3"), nullptr);  // the engine's turn: nothing can be picked up

    fakeNow += 1700;
    ASSERT_TRUE(PumpMove());
    EXPECT_EQ(BlackClock, 298300);
    EXPECT_EQ(WhiteClock, 297600);
    EXPECT_EQ(timerDelays.back(), 600);  // the user's 297,600 ms
    EXPECT_EQ(soundsPlayed, (std::vector<std::string>{"move.wav"}));
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_EQ(SideToMove, kWhiteToMove);

    log = probe.Log();
    int setTime = FindCall(log, "EI_SetTime", "300000 297600");
    ASSERT_GE(setTime, 0);
    EXPECT_EQ(log[setTime + 1].name, "EI_MakeMove");
    EXPECT_EQ(log[setTime + 1].args, "c3d4");
    EXPECT_EQ(log[setTime + 2].name, "EI_Think");
    EXPECT_EQ(FindCall(log, "EI_Ponder"), -1);
    EXPECT_EQ(FindCall(log, "EI_PonderHit"), -1);
    // The engine's board and the host's agree.
    EXPECT_EQ(probe.Position(), BoardPosition());
    EXPECT_TRUE(Boxes().empty());

    // The game file names the user and the engine.
    GameFileContext context = CurrentGameFileContext();
    EXPECT_FALSE(context.matchMode);
    EXPECT_FALSE(context.whiteName.has_value());
    EXPECT_EQ(context.blackName.value_or(""), "Test Engine");
}

TEST_F(GameVsEngineTest, TheUsersClockMayGoNegativeAndTheEnginesStopsAtZero) {
    PonderingOn = false;
    MoveSoundOn = false;
    StartGameVsEngine("TestEngine.dll", true);
    EngineProbe probe(BlackSlot);
    fakeNow += 301000;
    Drop("c3", "d4");
    EXPECT_EQ(WhiteClock, -1000);
    ClockTexts texts;
    DrawClocks(&texts);
    EXPECT_STREQ(texts.whiteText, "-:--");
    EXPECT_STREQ(texts.blackText, "5:00");
    EXPECT_GE(FindCall(probe.Log(), "EI_SetTime", "300000 -1000"), 0);

    fakeNow += 302000;  // longer than the engine's whole time
    ASSERT_TRUE(PumpMove());
    EXPECT_EQ(BlackClock, 0);
    EXPECT_EQ(WhiteClock, 0);  // no side loses on time: the user's clock is set to 0
    EXPECT_TRUE(VsEngineMode.load());
    EXPECT_TRUE(soundsPlayed.empty());
    DrawClocks(&texts);
    EXPECT_STREQ(texts.whiteText, "0:00");
    fakeNow += 500;
    DrawClocks(&texts);
    EXPECT_STREQ(texts.whiteText, "-:--");
    EXPECT_STREQ(texts.blackText, "0:00");

    // The game goes on.
    Drop("b2", "c3");
    fakeNow += 100;
    ASSERT_TRUE(PumpMove());
    EXPECT_EQ(WhiteClock, 0);
    EXPECT_EQ(BlackClock, 0);
    EXPECT_EQ(GameRecordCount(), 4);
}

TEST_F(GameVsEngineTest, TheIncrementIsAddedForEachMove) {
    PonderingOn = false;
    IncrementMs = 2000;
    StartGameVsEngine("TestEngine.dll", false);  // the engine plays White and moves first
    EngineProbe probe(WhiteSlot);
    EXPECT_GE(FindCall(probe.Log(), "EI_SetTimeControl", "5 2000"), 0);
    fakeNow += 3000;
    ASSERT_TRUE(PumpMove());
    EXPECT_EQ(WhiteClock, 299000);
    EXPECT_EQ(SideToMove, kBlackToMove);
    ASSERT_GT(HostMoveCount(), 0);
    fakeNow += 1000;
    const MoveRecord move = HostMoveList[0];
    char from[3], to[3];
    SquareName(move.from, from);
    SquareName(move.to, to);
    Drop(from, to);
    EXPECT_EQ(BlackClock, 301000);
    EXPECT_GE(FindCall(probe.Log(), "EI_SetTime", "299000 301000"), 0);
}

TEST_F(GameVsEngineTest, WithPonderingTheUsersMoveGoesToPonderHit) {
    StartGameVsEngine("TestEngine.dll", true);
    EngineProbe probe(BlackSlot);
    ASSERT_TRUE(WaitForCall(probe, "EI_Ponder"));
    EXPECT_TRUE(PonderStartedForThisTurn());
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_GT(HostMoveCount(), 0);
        const MoveRecord move = HostMoveList[0];
        char from[3], to[3];
        SquareName(move.from, from);
        SquareName(move.to, to);
        Drop(from, to);
        ASSERT_TRUE(PumpMove());
        ASSERT_TRUE(WaitForCall(probe, "EI_Ponder", turn + 2));  // started again after the engine's move
    }
    std::vector<std::string> names =
        probe.Names({"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB", "EI_Ponder end",
                     "EI_PonderHit end"});
    EXPECT_EQ(names, (std::vector<std::string>{"EI_NewGame", "EI_SetTimeControl", "EI_SetTime", "EI_Ponder",
                                               "EI_SetTime", "EI_PonderHit", "EI_Ponder", "EI_SetTime",
                                               "EI_PonderHit", "EI_Ponder", "EI_SetTime", "EI_PonderHit",
                                               "EI_Ponder"}));
    EXPECT_TRUE(PonderingKeptApart(probe.Log()));
    EXPECT_EQ(probe.Position(), BoardPosition());
}

// The option changes during the user's turn: the move goes the way the turn
// began, and the change takes effect from the engine's next move.
TEST_F(GameVsEngineTest, SwitchingPonderingDuringATurnNeverMixesTheTwoWays) {
    for (bool startOn : {true, false}) {
        SCOPED_TRACE(startOn ? "switched off" : "switched on");
        UnloadEngines();
        ClearHostMessages();
        PonderingOn = startOn;
        StartGameVsEngine("TestEngine.dll", true);
        EngineProbe probe(BlackSlot);
        EXPECT_EQ(PonderStartedForThisTurn(), startOn);
        if (startOn) {
            ASSERT_TRUE(WaitForCall(probe, "EI_Ponder"));
        }
        PonderingOn = !startOn;

        Drop("c3", "d4");
        ASSERT_TRUE(PumpMove());
        std::vector<LoggedCall> log = probe.Log();
        if (startOn) {
            EXPECT_GE(FindCall(log, "EI_PonderHit", "c3d4"), 0);
            EXPECT_EQ(FindCall(log, "EI_MakeMove"), -1);
            EXPECT_EQ(FindCall(log, "EI_Think"), -1);
        } else {
            EXPECT_EQ(FindCall(log, "EI_PonderHit"), -1);
            EXPECT_GE(FindCall(log, "EI_MakeMove", "c3d4"), 0);
            EXPECT_GE(FindCall(log, "EI_Think"), 0);
        }
        // The engine's move has come: from now on the new setting holds.
        EXPECT_EQ(PonderStartedForThisTurn(), !startOn);
        if (!startOn) {
            ASSERT_TRUE(WaitForCall(probe, "EI_Ponder"));
        }
        Drop("b2", "c3");
        ASSERT_TRUE(PumpMove());
        log = probe.Log();
        if (startOn) {
            EXPECT_GE(FindCall(log, "EI_MakeMove", "b2c3"), 0);
        } else {
            EXPECT_GE(FindCall(log, "EI_PonderHit", "b2c3"), 0);
        }
        EXPECT_TRUE(PonderingKeptApart(log));
        EXPECT_EQ(probe.Position(), BoardPosition());
    }
}

TEST_F(GameVsEngineTest, AnEngineThatCannotPonderGetsMakeMoveAndThink) {
    StartGameVsEngine("TestEngineNoPonder.dll", true);
    EXPECT_FALSE(PonderStartedForThisTurn());
    EngineProbe probe(BlackSlot);
    Drop("c3", "d4");
    ASSERT_TRUE(PumpMove());
    std::vector<LoggedCall> log = probe.Log();
    EXPECT_GE(FindCall(log, "EI_MakeMove", "c3d4"), 0);
    EXPECT_GE(FindCall(log, "EI_Think"), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameVsEngineTest, OnlyPiecesWithALegalMoveCanBePickedUp) {
    PonderingOn = false;
    // White must capture: only c3 (over d4) can move, not g3.
    StartFromPosition("TestEngine.dll", hbt::PositionFromNames("W:Wc3,g3,a1:Bd4,h8"), true);
    EXPECT_EQ(PickAt("c3"), CellAt(hbt::Cell("c3")));
    EXPECT_EQ(PickAt("g3"), nullptr);
    EXPECT_EQ(PickAt("a1"), nullptr);
    EXPECT_EQ(PickAt("d4"), nullptr);
    EXPECT_EQ(PieceAtCell(0, 0), nullptr);  // a8, a light square
    // A drop onto a square that is no legal landing: the piece goes back.
    Drop("c3", "d4");
    EXPECT_EQ(BoardPosition(), hbt::PositionFromNames("W:Wc3,g3,a1:Bd4,h8"));
    EXPECT_EQ(GameRecordCount(), 0);

    Drop("c3", "e5");
    EXPECT_EQ(BoardPosition(), hbt::PositionFromNames("B:We5,g3,a1:Bh8"));
    ASSERT_TRUE(PumpMove());
    // After the engine's move: every white piece with a move, and only those.
    GenerateLegalMoves();
    std::set<BoardCell*> movable;
    for (const MoveRecord* m = HostMoveList; m != HostMoveListEnd; ++m) movable.insert(m->from);
    for (BoardCell** p = WhitePieces; p != WhitePiecesEnd; ++p) {
        int cell = CellNumber(*p);
        char name[3];
        SquareName(*p, name);
        EXPECT_EQ(PickAt(name) != nullptr, movable.count(CellAt(cell)) == 1) << name;
    }
}

TEST_F(GameVsEngineTest, TheUserWinsWhenTheEngineHasNoMoveLeft) {
    StartFromPosition("TestEngine.dll", hbt::PositionFromNames("W:Wc3:Bd4"), true);
    EngineProbe probe(BlackSlot);
    Drop("c3", "e5");  // takes Black's last piece
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have won!!!");
    EXPECT_EQ(boxes[0].caption, "Game over");
    EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
    std::vector<LoggedCall> log = probe.Log();
    EXPECT_EQ(FindCall(log, "EI_MakeMove"), -1);
    EXPECT_EQ(FindCall(log, "EI_Think"), -1);
    EXPECT_EQ(FindCall(log, "EI_PonderHit"), -1);
    EXPECT_TRUE(VsEngineMode.load());  // the game stays on the board
    EXPECT_EQ(PickAt("e5"), nullptr);
    HostMessage message;
    EXPECT_FALSE(GetEngineMessage(&message, 100));
}

// A game continued from a set-up position in which the side to move has no
// legal move ends at once: the user's side gets "You have lost", the
// engine's side "You have won!!!", and the engine is never asked to move.
TEST_F(GameVsEngineTest, AGameFromAPositionWithoutMovesEndsAtOnce) {
    struct Case {
        const char* position;
        bool humanPlaysWhite;
        const char* box;
    } const cases[] = {
        {"B:Wc3:B", true, "You have won!!!"},        // the engine (Black) has no piece
        {"B:Wa1,c1:Bb2", true, "You have won!!!"},   // the engine's man is blocked
        {"W:W:Bd4", false, "You have won!!!"},       // the engine (White) has no piece
        {"W:Wg7:Bf8,h8", false, "You have won!!!"},  // the engine's man is blocked
        {"W:Wg7:Bf8,h8", true, "You have lost"},     // the user's man is blocked
        {"B:Wa1,c1:Bb2", false, "You have lost"},    // the user's man is blocked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + (c.humanPlaysWhite ? ", user White" : ", user Black"));
        for (bool pondering : {false, true}) {
            PonderingOn = pondering;
            UnloadEngines();
            ClearHostMessages();
            boxes_.Clear();
            const std::string position = hbt::PositionFromNames(c.position);
            StartFromPosition("TestEngine.dll", position, c.humanPlaysWhite);
            ASSERT_NE(Engine(), nullptr);
            EngineProbe probe(Engine());
            std::vector<plat::MessageBoxRecord> boxes = Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Game over");
            EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
            EXPECT_TRUE(VsEngineMode.load());  // the game stays on the board
            EXPECT_EQ(BoardPosition(), position);
            HostMessage message;
            EXPECT_FALSE(GetEngineMessage(&message, 200)) << "the engine moved";
            // The engine was set up, and no search of any kind started: not
            // even a ponder search when the user has no move to answer.
            std::vector<LoggedCall> log = probe.Log();
            EXPECT_NE(FindCall(log, "EI_SetupBoard"), -1);
            for (const char* call : {"EI_Think", "EI_Ponder", "EI_PonderHit", "EI_MakeMove"})
                EXPECT_EQ(FindCall(log, call), -1) << call;
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) EXPECT_EQ(PieceAtCell(column, row), nullptr);
        }
    }
}

TEST_F(GameVsEngineTest, TheUserLosesWhenTheEngineTakesTheLastPiece) {
    ASSERT_TRUE(PonderingOn);
    StartFromPosition("TestEngine.dll", hbt::PositionFromNames("B:Wd4:Be5"), true);
    EngineProbe probe(BlackSlot);
    ASSERT_TRUE(PumpMove());  // e5:d4:c3
    EXPECT_EQ(BoardPosition(), hbt::PositionFromNames("W:W:Bc3"));
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have lost");
    EXPECT_EQ(boxes[0].caption, "Game over");
    EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
    EXPECT_TRUE(VsEngineMode.load());
    // The user has no move to answer, so the engine does not ponder.
    EXPECT_FALSE(PonderStartedForThisTurn());
    EXPECT_FALSE(PonderRunning(BlackSlot));
    EXPECT_EQ(FindCall(probe.Log(), "EI_Ponder"), -1);
}

// The user's winning move while the engine ponders on the user's time: the
// ponder search is stopped and has ended when the box shows, whether the
// move comes before the engine's search has begun (the ponder worker just
// started, or the search still about to clear its stop flag, which a single
// EI_Stop would not survive) or while it searches.
TEST_F(GameVsEngineTest, TheUsersWinningMoveEndsThePonderSearch) {
    enum class Before { Nothing, PonderCalled, Searching };
    for (Before before : {Before::Nothing, Before::PonderCalled, Before::Searching}) {
        SCOPED_TRACE(static_cast<int>(before));
        UnloadEngines();
        ClearHostMessages();
        boxes_.Clear();
        HeldEngine held("TestEngine.dll");
        // With PonderCalled the engine's searches clear their stop flag 300 ms
        // late, so the move comes while EI_Ponder has begun and its search
        // has not.
        held.Probe().Configure("late-stop", before == Before::PonderCalled ? "300" : "0");
        StartFromPosition("TestEngine.dll", hbt::PositionFromNames("W:Wc3:Bd4"), true);
        ASSERT_NE(BlackSlot, nullptr);
        ASSERT_TRUE(PonderStartedForThisTurn());
        if (before != Before::Nothing) {
            ASSERT_TRUE(WaitForCall(held.Probe(), "EI_Ponder"));
        }
        if (before == Before::Searching) {
            ASSERT_TRUE(WaitForCall(held.Probe(), "search"));
        }

        Drop("c3", "e5");  // takes Black's last piece
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "You have won!!!");
        // The ponder worker has ended, stopped by the host.
        EXPECT_FALSE(PonderRunning(BlackSlot));
        std::vector<LoggedCall> log = held.Probe().Log();
        int stop = FindCall(log, "EI_Stop");
        ASSERT_GE(stop, 0);
        EXPECT_GT(FindCall(log, "EI_Ponder end"), FindCall(log, "EI_Ponder"));
        for (const char* call : {"EI_PonderHit", "EI_Think", "EI_MakeMove"}) EXPECT_EQ(FindCall(log, call), -1) << call;
        // Nothing more is asked of the engine until the next command.
        size_t calls = held.Probe().Names().size();
        HostMessage message;
        EXPECT_FALSE(GetEngineMessage(&message, 100));
        EXPECT_EQ(held.Probe().Names().size(), calls);
        UnloadEngines();
    }
}

// When a game against the user ends or stands still, both clocks stop at the
// values they have then and keep them until the next command: the display
// does not change however long it is looked at. A refused or null engine
// move charges the engine with the time it thought (without the increment,
// and not below 0).
TEST_F(GameVsEngineTest, ClocksStopWhenTheGameEndsOrStandsStill) {
    IncrementMs = 1000;
    struct Case {
        const char* name;
        std::function<void()> play;  // plays the game to its end or stand-still
        int32_t white, black;        // the clocks afterwards
        const char* box;             // the box shown then, "" for none
    };
    auto fromPosition = [this](const char* names, bool humanPlaysWhite) {
        StartFromPosition("TestEngine.dll", hbt::PositionFromNames(names), humanPlaysWhite);
    };
    const Case cases[] = {
        {"the user's move wins",
         [&] {
             fromPosition("W:Wc3:Bd4", true);
             fakeNow += 2400;
             Drop("c3", "e5");
         },
         298600, 300000, "You have won!!!"},
        {"the engine's move wins",
         [&] {
             fromPosition("B:Wd4:Be5", true);
             fakeNow += 1700;
             ASSERT_TRUE(PumpMove());
         },
         300000, 299300, "You have lost"},
        {"the engine has no move at the start", [&] { fromPosition("B:Wc3:B", true); }, 300000, 300000,
         "You have won!!!"},
        {"the user has no move at the start", [&] { fromPosition("W:Wg7:Bf8,h8", true); }, 300000, 300000,
         "You have lost"},
        {"the engine's move is refused",
         [&] {
             StartGameVsEngine("TestEngineIllegal.dll", true);
             fakeNow += 2400;
             Drop("c3", "d4");
             fakeNow += 1700;
             ASSERT_TRUE(PumpMove());
         },
         298600, 298300, "a1h8"},
        {"the engine's move is refused after its time",
         [&] {
             StartGameVsEngine("TestEngineIllegal.dll", true);
             fakeNow += 2400;
             Drop("c3", "d4");
             fakeNow += 301000;
             ASSERT_TRUE(PumpMove());
         },
         298600, 0, "a1h8"},
        {"the engine gives no move",
         [&] {
             StartGameVsEngine("TestEngineNull.dll", false);
             fakeNow += 3000;
             ASSERT_TRUE(PumpMove(5000, true));
         },
         297000, 300000, ""},
    };
    for (const Case& c : cases) {
        for (bool pondering : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pondering ? ", pondering" : ""));
            PonderingOn = pondering;
            UnloadEngines();
            ClearHostMessages();
            boxes_.Clear();
            c.play();
            EXPECT_EQ(WhiteClock, c.white);
            EXPECT_EQ(BlackClock, c.black);
            std::vector<plat::MessageBoxRecord> boxes = Boxes();
            ASSERT_EQ(boxes.size(), c.box[0] ? 1u : 0u);
            if (c.box[0]) {
                EXPECT_EQ(boxes[0].text, c.box);
            }
            EXPECT_TRUE(VsEngineMode.load());

            // The display: the clocks as they are, now and later.
            for (uint32_t later : {0u, 2400u, 65000u}) {
                fakeNow += later;
                ClockTexts texts;
                DrawClocks(&texts);
                EXPECT_EQ(texts.whiteText, ClockText(c.white)) << later;
                EXPECT_EQ(texts.blackText, ClockText(c.black)) << later;
            }
        }
    }

    // The next command starts the clocks again.
    UnloadEngines();
    StartGameVsEngine("TestEngine.dll", true);
    fakeNow += 2400;
    ClockTexts texts;
    DrawClocks(&texts);
    EXPECT_STREQ(texts.whiteText, "4:58");
}

TEST_F(GameVsEngineTest, AnInvalidEngineMoveLeavesTheGameStandingStill) {
    for (bool humanWhite : {true, false}) {
        SCOPED_TRACE(humanWhite ? "engine plays Black" : "engine plays White");
        UnloadEngines();
        ClearHostMessages();
        boxes_.Clear();
        StartGameVsEngine("TestEngineIllegal.dll", humanWhite);
        EngineProbe probe(Engine());
        if (humanWhite) Drop("c3", "d4");
        const std::string before = BoardPosition();
        const int plies = GameRecordCount();
        ASSERT_TRUE(PumpMove());  // the engine's "a1h8"
        std::vector<plat::MessageBoxRecord> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "a1h8");
        EXPECT_EQ(boxes[0].caption, humanWhite ? "Invalid move from black" : "Invalid move from white");
        EXPECT_EQ(BoardPosition(), before);
        EXPECT_EQ(GameRecordCount(), plies);

        // Nobody is asked to move, and the user cannot pick up any piece
        // nor play a move for either side.
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) EXPECT_EQ(PieceAtCell(column, row), nullptr);
        }
        Drop("a3", "b4");
        Drop("b6", "a5");
        Drop("f6", "g5");
        EXPECT_EQ(BoardPosition(), before);
        int thinks = 0;
        for (const LoggedCall& call : probe.Log()) thinks += call.name == "EI_Think" || call.name == "EI_PonderHit";
        EXPECT_EQ(thinks, 1);
        HostMessage message;
        EXPECT_FALSE(GetEngineMessage(&message, 100));
    }
}

TEST_F(GameVsEngineTest, ANullEngineMoveIsIgnored) {
    PonderingOn = false;
    StartGameVsEngine("TestEngineNull.dll", false);
    EXPECT_TRUE(PumpMove(5000, true));
    EXPECT_EQ(BoardPosition(), "bbbbbbbbbbbb........wwwwwwwwwwwww");
    EXPECT_EQ(HostMoveCount(), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(soundsPlayed.empty());
}

TEST_F(GameVsEngineTest, AnEngineThatCannotBeLoadedSetsNoMode) {
    StartGameVsEngine("NoSuchEngine.dll", true);
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Engine can't be loaded");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_FALSE(VsEngineMode.load());
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_EQ(BlackSlot, nullptr);
    EXPECT_TRUE(timerDelays.empty());
}

TEST_F(GameVsEngineTest, InAnalysisTheUsersMoveRestartsTheAnalysis) {
    ASSERT_TRUE(LoadAnalysisEngine("TestEngine.dll"));
    AnalysisMode = true;
    CheckHumanCanMove();
    char position[kPositionStringSize];
    BoardToPositionString(position);
    WhiteSlot->EI_SetupBoard(position);
    MoveStartTick = PlayTickCount();
    ASSERT_TRUE(StartAnalyse(WhiteSlot));
    EngineProbe probe(WhiteSlot);
    ASSERT_TRUE(WaitForCall(probe, "EI_Analyse"));

    fakeNow += 4000;
    Drop("c3", "d4");
    EXPECT_EQ(timerDelays.back(), 1000);
    ASSERT_TRUE(WaitForCall(probe, "EI_Analyse", 2));
    std::vector<std::string> names = probe.Names({"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"});
    EXPECT_EQ(names, (std::vector<std::string>{"EI_SetupBoard", "EI_Analyse", "EI_Stop", "EI_Analyse end",
                                               "EI_MakeMove", "EI_Analyse"}));
    // The user moves for either side.
    EXPECT_EQ(SideToMove, kBlackToMove);
    EXPECT_NE(PickAt("f6"), nullptr);
    Drop("f6", "e5");
    ASSERT_TRUE(WaitForCall(probe, "EI_Analyse", 3));
    EXPECT_EQ(GameRecordCount(), 2);
    EXPECT_TRUE(Boxes().empty());
    ClockTexts texts;
    EXPECT_EQ(DrawClocks(&texts), 1000);
    EXPECT_STREQ(texts.analysisText, "0:00");
}

}  // namespace

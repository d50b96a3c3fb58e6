// The call order of each play mode, seen from the test engine's log: which
// calls come, in which order, and on which thread; stopping and waiting;
// moves that outlive their engine.
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "engine_host.h"
#include "play_flags.h"
#include "rules.h"
#include "run_tree.h"

namespace {

using Names = std::vector<std::string>;

// The host's side of a game: its own board, kept with the host's rules.
std::string HostFirstLegalMove() {
    if (GenerateLegalMoves() == 0) return "";
    char text[kFullMoveTextSize];
    FullMoveTextOf(&HostMoveList[0], text);
    return text;
}

void PlayOnHostBoard(const std::string& text) {
    int count = GenerateLegalMoves();
    char full[kFullMoveTextSize];
    for (int i = 0; i < count; ++i) {
        FullMoveTextOf(&HostMoveList[i], full);
        if (text == full) {
            MoveRecord move = HostMoveList[i];
            if (SideToMove == kWhiteToMove)
                MakeWhiteMove(&move);
            else
                MakeBlackMove(&move);
            SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
            return;
        }
    }
    ADD_FAILURE() << "no legal move " << text;
}

std::string HostPosition() {
    char position[kPositionStringSize];
    BoardToPositionString(position);
    return position;
}

// Waits for the next engine move and plays it on the host board.
std::string ReceiveMove(EngineSlot* expectedSlot) {
    HostMessage message;
    EngineSlot* from = nullptr;
    for (;;) {
        if (!WaitEngineMessage(&message, 5000, &from)) {
            ADD_FAILURE() << "no move arrived";
            return "";
        }
        if (message.message == WM_ENGINE_MOVE) break;
    }
    EXPECT_EQ(from, expectedSlot);
    EXPECT_TRUE(message.hasText);
    PlayOnHostBoard(message.text);
    return message.text;
}

struct GameFixture : ::testing::Test {
    RunTree tree;
    void SetUp() override { SetInitialPosition(); }
    EngineSlot* LoadAs(EngineSlot** colour, const char* file = "TestEngine.dll") {
        *colour = LoadEngineOrRefuse(file, kEngineCantBeLoaded);
        EXPECT_NE(*colour, nullptr);
        return *colour;
    }
};

TEST_F(GameFixture, GameStartsWithTheEngineToMove) {
    EngineSlot* engine = LoadAs(&WhiteSlot);
    ASSERT_NE(engine, nullptr);
    EngineProbe probe(engine);
    probe.Configure("delay", "50");
    probe.ClearLog();
    VsEngineMode = true;

    engine->EI_NewGame();
    engine->EI_SetTimeControl(5, 0);
    engine->EI_SetTime(300000, 300000);
    ASSERT_TRUE(StartThink(engine));
    EXPECT_TRUE(ThinkRunning(engine));  // running from the moment it was started
    EXPECT_EQ(ReceiveMove(engine), "a3b4");
    EXPECT_FALSE(ThinkRunning(engine));

    std::vector<LoggedCall> log = probe.Log();
    ASSERT_EQ(probe.Names(), (Names{"EI_NewGame", "EI_SetTimeControl", "EI_SetTime", "EI_Think", "EI_Think end"}));
    EXPECT_EQ(log[1].args, "5 0");
    EXPECT_EQ(log[2].args, "300000 300000");
    const uint32_t window = probe.ThreadId();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log[static_cast<size_t>(i)].thread, window);
    EXPECT_NE(log[3].thread, window);  // the think worker
    EXPECT_EQ(log[4].thread, log[3].thread);
    EXPECT_EQ(probe.Position(), HostPosition());
}

TEST_F(GameFixture, UserMovesWithPonderingOff) {
    EngineSlot* engine = LoadAs(&BlackSlot);
    ASSERT_NE(engine, nullptr);
    EngineProbe probe(engine);
    VsEngineMode = true;
    engine->EI_NewGame();
    engine->EI_SetTimeControl(5, 0);
    engine->EI_SetTime(300000, 300000);
    const uint32_t window = probe.ThreadId();
    std::set<uint32_t> thinkThreads;

    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        probe.ClearLog();
        std::string user = HostFirstLegalMove();
        PlayOnHostBoard(user);
        engine->EI_SetTime(290000, 295000);
        engine->EI_MakeMove(user.c_str());
        ASSERT_TRUE(StartThink(engine));
        std::string reply = ReceiveMove(engine);

        std::vector<LoggedCall> log = probe.Log();
        ASSERT_EQ(probe.Names(), (Names{"EI_SetTime", "EI_MakeMove", "EI_Think", "EI_Think end"}));
        EXPECT_EQ(log[1].args, user);
        EXPECT_EQ(log[3].args, reply);
        EXPECT_EQ(log[0].thread, window);
        EXPECT_EQ(log[1].thread, window);
        EXPECT_NE(log[2].thread, window);
        thinkThreads.insert(log[2].thread);
        EXPECT_EQ(probe.Position(), HostPosition());
    }
    EXPECT_EQ(thinkThreads.size(), 4u);  // a new worker for each move
}

TEST_F(GameFixture, UserMovesWithPonderingOn) {
    EngineSlot* engine = LoadAs(&BlackSlot);
    ASSERT_NE(engine, nullptr);
    EngineProbe probe(engine);
    probe.KeepLogInFile();
    VsEngineMode = true;
    probe.ClearLog();
    engine->EI_NewGame();
    engine->EI_SetTimeControl(5, 0);
    engine->EI_SetTime(300000, 300000);
    ASSERT_TRUE(StartPonder(engine));  // the user is to move
    const uint32_t window = probe.ThreadId();

    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(WaitForCall(probe, "EI_Ponder"));
        std::string user = HostFirstLegalMove();
        PlayOnHostBoard(user);
        // While EI_Ponder runs: EI_SetTime, then the ponder-hit worker.
        EXPECT_TRUE(PonderRunning(engine));
        engine->EI_SetTime(290000, 295000);
        ASSERT_TRUE(StartPonderHit(engine, user.c_str()));
        std::string reply = ReceiveMove(engine);

        std::vector<LoggedCall> log = probe.Log();
        int ponder = FindCall(log, "EI_Ponder");
        int setTime = FindCall(log, "EI_SetTime", "290000 295000");
        int hit = FindCall(log, "EI_PonderHit", user);
        int ponderEnd = FindCall(log, "EI_Ponder end");
        int hitEnd = FindCall(log, "EI_PonderHit end", reply);
        ASSERT_GE(ponder, 0);
        ASSERT_GE(setTime, 0);
        ASSERT_GE(hit, 0);
        ASSERT_GE(ponderEnd, 0);
        ASSERT_GE(hitEnd, 0);
        // The ponder search ran on until the ponder hit came, and no EI_Stop
        // or EI_MakeMove was sent.
        EXPECT_LT(ponder, setTime);
        EXPECT_LT(setTime, hit);
        EXPECT_LT(hit, ponderEnd);
        EXPECT_EQ(FindCall(log, "EI_Stop"), -1);
        EXPECT_EQ(FindCall(log, "EI_MakeMove"), -1);
        EXPECT_EQ(FindCall(log, "EI_Think"), -1);
        auto at = [&](int i) { return log[static_cast<size_t>(i)]; };
        EXPECT_EQ(at(setTime).thread, window);
        EXPECT_NE(at(ponder).thread, window);
        EXPECT_NE(at(hit).thread, window);
        EXPECT_NE(at(hit).thread, at(ponder).thread);
        EXPECT_EQ(at(ponderEnd).thread, at(ponder).thread);
        EXPECT_EQ(probe.Position(), HostPosition());

        // The engine's move has arrived: pondering goes on.
        probe.ClearLog();
        ASSERT_TRUE(StartPonder(engine));
    }
    // Unloading while the engine ponders stops it and waits before EI_OnExit.
    ASSERT_TRUE(WaitForCall(probe, "search"));
    probe.ClearLog();
    UnloadEngines();
    std::vector<LoggedCall> log = probe.Log();
    EXPECT_EQ(probe.Names(), (Names{"EI_Stop", "EI_Ponder end", "EI_OnExit"}));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].thread, window);
    EXPECT_NE(log[1].thread, window);
    EXPECT_EQ(log[2].thread, window);
}

TEST_F(GameFixture, NewPonderWorkerWaitsForTheOldOne) {
    EngineSlot* engine = LoadAs(&BlackSlot);
    ASSERT_NE(engine, nullptr);
    EngineProbe probe(engine);
    engine->EI_NewGame();
    probe.ClearLog();
    ASSERT_TRUE(StartPonder(engine));
    ASSERT_TRUE(WaitForCall(probe, "search"));
    // A second ponder start while the first one still searches: the first
    // is ended (EI_Stop after a grace period) and joined before the second
    // begins, so their calls never overlap.
    ASSERT_TRUE(StartPonder(engine));
    ASSERT_TRUE(WaitForCall(probe, "EI_Ponder", 2));
    std::vector<LoggedCall> log = probe.Log();
    int first = FindCall(log, "EI_Ponder");
    int stop = FindCall(log, "EI_Stop");
    int end = FindCall(log, "EI_Ponder end");
    int second = FindCall(log, "EI_Ponder", "", static_cast<size_t>(first) + 1);
    ASSERT_EQ(first, 0);
    EXPECT_GT(stop, first);
    EXPECT_GT(end, stop);
    EXPECT_GT(second, end);
    EXPECT_NE(log[static_cast<size_t>(first)].thread, log[static_cast<size_t>(second)].thread);
    EXPECT_TRUE(PonderRunning(engine));
}

TEST_F(GameFixture, AnalysisSteps) {
    ASSERT_TRUE(LoadAnalysisEngine("TestEngine.dll"));
    EngineSlot* engine = WhiteSlot;
    EngineProbe probe(engine);
    probe.KeepLogInFile();
    probe.ClearLog();
    AnalysisMode = true;
    const uint32_t window = probe.ThreadId();
    char position[kPositionStringSize];
    BoardToPositionString(position);
    engine->EI_SetupBoard(position);
    ASSERT_TRUE(StartAnalyse(engine));

    // Reports arrive while it analyses.
    HostMessage message;
    ASSERT_TRUE(WaitEngineMessage(&message));
    EXPECT_EQ(message.message, unsigned(WM_SEARCH_INFO));
    ASSERT_TRUE(WaitForCall(probe, "search", 1));

    // The user moves.
    std::string user = HostFirstLegalMove();
    PlayOnHostBoard(user);
    StopEngineThink(engine);
    EXPECT_FALSE(ThinkRunning(engine));
    engine->EI_MakeMove(user.c_str());
    ASSERT_TRUE(StartAnalyse(engine));
    ASSERT_TRUE(WaitForCall(probe, "search", 2));

    // A step back: a new position.
    StopEngineThink(engine);
    engine->EI_SetupBoard(position);
    ASSERT_TRUE(StartAnalyse(engine));
    ASSERT_TRUE(WaitForCall(probe, "search", 3));
    UnloadEngines();

    std::vector<LoggedCall> log = probe.Log();
    EXPECT_EQ(probe.Names(),
              (Names{"EI_SetupBoard", "EI_Analyse", "EI_Stop", "EI_Analyse end", "EI_MakeMove", "EI_Analyse", "EI_Stop",
                     "EI_Analyse end", "EI_SetupBoard", "EI_Analyse", "EI_Stop", "EI_Analyse end", "EI_OnExit"}));
    ASSERT_EQ(log.size(), 13u);
    std::set<uint32_t> workers;
    for (const LoggedCall& call : log) {
        if (call.name == "EI_Analyse" || call.name == "EI_Analyse end")
            workers.insert(call.thread);
        else
            EXPECT_EQ(call.thread, window) << call.name;
    }
    EXPECT_EQ(workers.size(), 3u);
    EXPECT_EQ(workers.count(window), 0u);
    EXPECT_EQ(log[static_cast<size_t>(FindCall(log, "EI_MakeMove"))].args, user);
    EXPECT_EQ(log[static_cast<size_t>(FindCall(log, "EI_SetupBoard", "", 1))].args, std::string(position));
}

// An engine that clears its stop flag only some time after its search began
// misses an EI_Stop sent at once; the host sends it again while it waits.
TEST_F(GameFixture, StopIsSentAgainWhileWaiting) {
    ASSERT_TRUE(LoadAnalysisEngine("TestEngine.dll"));
    EngineSlot* engine = WhiteSlot;
    EngineProbe probe(engine);
    probe.KeepLogInFile();
    probe.Configure("late-stop", "250");
    probe.ClearLog();
    ASSERT_TRUE(StartAnalyse(engine));
    ASSERT_TRUE(WaitForCall(probe, "EI_Analyse"));
    StopEngineThink(engine);  // returns: the test would hang otherwise
    std::vector<LoggedCall> log = probe.Log();
    int end = FindCall(log, "EI_Analyse end");
    ASSERT_GE(end, 0);
    int stops = 0;
    for (const LoggedCall& call : log) stops += call.name == "EI_Stop";
    EXPECT_GE(stops, 2);
    EXPECT_EQ(log.back().name, "EI_Analyse end");

    // The same at unloading, with the engine pondering.
    ASSERT_TRUE(StartPonder(engine));
    ASSERT_TRUE(WaitForCall(probe, "EI_Ponder"));
    probe.ClearLog();
    UnloadEngines();
    Names names = probe.Names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "EI_Stop");
    EXPECT_EQ(names[names.size() - 2], "EI_Ponder end");
    EXPECT_EQ(names.back(), "EI_OnExit");
    EXPECT_GE(names.size() - 2, 2u);  // at least two EI_Stop
}

TEST_F(GameFixture, MoveOfAnUnloadedEngineIsDropped) {
    EngineSlot* old = LoadAs(&WhiteSlot);
    ASSERT_NE(old, nullptr);
    EngineProbe(old).Configure("delay", "5000");
    VsEngineMode = true;
    old->EI_NewGame();
    ASSERT_TRUE(StartThink(old));
    ASSERT_TRUE(WaitForCall(EngineProbe(old), "EI_Think"));
    // New game: unload (the stopped think still posts its move), load again.
    UnloadEngines();
    EXPECT_EQ(PendingHostMessages(), 1);
    EngineSlot* fresh = LoadAs(&WhiteSlot);
    ASSERT_NE(fresh, nullptr);
    VsEngineMode = true;
    HostMessage message;
    EXPECT_FALSE(WaitEngineMessage(&message, 100));
    EXPECT_EQ(PendingHostMessages(), 0);

    // The fresh engine's own move still arrives.
    fresh->EI_NewGame();
    ASSERT_TRUE(StartThink(fresh));
    EXPECT_EQ(ReceiveMove(fresh), "a3b4");
}

TEST_F(GameFixture, ReturnedTextsAreCopied) {
    struct Case {
        const char* file;
        bool hasText;
        const char* text;
    };
    const Case cases[] = {
        {"TestEngineNull.dll", false, ""},
        {"TestEngineIllegal.dll", true, "a1h8"},
        {"TestEngine.dll", true, "a3b4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EngineSlot* engine = LoadAs(&WhiteSlot, c.file);
        ASSERT_NE(engine, nullptr);
        VsEngineMode = true;
        engine->EI_NewGame();
        ASSERT_TRUE(StartThink(engine));
        HostMessage message;
        EngineSlot* from = nullptr;
        ASSERT_TRUE(WaitEngineMessage(&message, 5000, &from));
        EXPECT_EQ(from, engine);
        EXPECT_EQ(message.hasText, c.hasText);
        // The engine and its library are gone; the message's text is the
        // host's own copy.
        UnloadEngines();
        EXPECT_STREQ(message.text, c.text);
    }
}

// A PositionString with the given pieces ("a1W" puts a white king on a1).
std::string PositionWith(const std::vector<std::string>& pieces, char side) {
    std::string text(32, '.');
    for (const std::string& piece : pieces) {
        int cell = CellNumber(SquareFromName(piece.c_str()));
        for (int i = 0; i < 32; ++i) {
            if (SquareOrder[i] == cell) text[static_cast<size_t>(i)] = piece[2];
        }
    }
    return text + side;
}

TEST_F(GameFixture, CaptureInAnotherOrderIsRewrittenInTheCopy) {
    EngineSlot* engine = LoadAs(&WhiteSlot, "TestEngineReordered.dll");
    ASSERT_NE(engine, nullptr);
    // A white king on a1 takes b2, d4 and f6 along the long diagonal.
    std::string position = PositionWith({"a1W", "b2b", "d4b", "f6b", "h2w"}, 'w');
    PositionStringToBoard(position.c_str());
    VsEngineMode = true;
    engine->EI_SetupBoard(position.c_str());
    std::string canonical = HostFirstLegalMove();
    ASSERT_EQ(canonical.rfind("a1:b2:d4:f6:", 0), 0u) << canonical;
    ASSERT_TRUE(StartThink(engine));
    HostMessage message;
    ASSERT_TRUE(WaitEngineMessage(&message));
    ASSERT_TRUE(message.hasText);
    EXPECT_EQ(std::string(message.text), "a1:f6:d4:b2:" + canonical.substr(12));
    // The host checks the copied text and rewrites it in capture order.
    ASSERT_TRUE(ApplyEngineMoveText(message.text));
    EXPECT_EQ(std::string(message.text), canonical);
    EXPECT_EQ(EngineProbe(engine).Position(), HostPosition());
}

}  // namespace

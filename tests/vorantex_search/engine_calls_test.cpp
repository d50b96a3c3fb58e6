// The engine-interface calls as the host makes them, with the long calls on
// worker threads: thinking, analysis, stops, and every order of the ponder
// hand-shake. After each step the engine's board must equal the board the
// host keeps (here a reference board moved by the reference rules).
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "plugin_binding.h"
#include "search_support.h"

namespace {

using namespace vstest;
using vxtest::PositionOf;

// A host worker: one engine call on a thread of its own.
using Worker = enginetest::HostWorker;

void WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 12000 && !condition(); ++i) plat::Sleep(5);
}

// The engine's board as a PositionString (read only while no engine call
// runs on another thread).
std::string EngineBoard() { return vxtest::CurrentPositionText(); }

class EngineCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // A run tree of the test's own: the engine reads and writes its
        // learning file in ..\Engines\.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        std::filesystem::create_directories(folder_.Path() + "/Program");
        std::filesystem::create_directories(folder_.Path() + "/Engines");
        ASSERT_EQ(chdir((folder_.Path() + "/Program").c_str()), 0);

        SearchClock = plat::GetTickCount;
        MaxDepthIndex = kMaxDepthIndex;
        gReports.Take();
        EI_Initialization(NumericReport, 1);
        EI_NewGame();
        EI_SetTimeControl(1, 0);
        EI_SetTime(1000, 1000);  // 100 ms per search
        host_ = INITIAL_POSITION_STRING;
    }
    void TearDown() override {
        EI_Stop();
        EI_OnExit();
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
    }

    // The host's side of a move.
    void HostPlays(const std::string& move) {
        const std::string after = refck::After(host_, move);
        ASSERT_FALSE(after.empty()) << move << " is not legal in " << host_;
        host_ = after;
    }
    // A legal move of the host's side other than avoid when there is one;
    // "" only when the side has no move.
    std::string AnyMoveBut(const std::string& avoid, int pick = 0) {
        std::vector<std::string> texts;
        const auto moves = refck::Moves(host_);
        for (const auto& m : moves)
            if (m.text != avoid) texts.push_back(m.text);
        if (texts.empty()) return moves.empty() ? "" : moves[0].text;
        return texts[static_cast<size_t>(pick) % texts.size()];
    }
    // Pondering has reached its search, or the ponder call has ended.
    static void WaitForPonderSearch(const Worker& ponder) {
        WaitUntil([&] { return ponder.Done() || (PonderBusy.load() && !LineBuilding.load()); });
    }

    vxtest::TempFolder folder_;
    std::string oldDir_;
    std::string host_;
};

// ---- Think, analysis and stops ------------------------------------------------------

TEST_F(EngineCalls, ThinkPlaysALegalMoveOnItsBoard) {
    Worker think;
    char* move = nullptr;
    think.Start([&] { move = EI_Think(); });
    ASSERT_TRUE(think.Join());
    ASSERT_NE(move, nullptr);
    HostPlays(move);
    EXPECT_EQ(EngineBoard(), host_);
    // The reply of the host reaches the engine's board.
    const std::string reply = AnyMoveBut("");
    EI_SetTime(1000, 1000);
    EI_MakeMove(reply.c_str());
    HostPlays(reply);
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(EngineCalls, ThinkWithoutAMoveReturnsNull) {
    const std::string position = PositionOf({"h2"}, {}, {"g3", "f4"}, {}, 'w');
    EI_SetupBoard(position.c_str());
    // A stale move text from an earlier search must not come back.
    strcpy(EngineMoveText, "c3d4");
    EXPECT_EQ(EI_Think(), nullptr);
    EXPECT_EQ(EngineBoard(), position);
}

TEST_F(EngineCalls, StopBeforeTheWorkerStartsIsHonoured) {
    // Think: the stop comes between the host's calls and the worker.
    EI_SetTime(600000, 600000);
    EI_Stop();
    Worker think;
    char* move = reinterpret_cast<char*>(1);
    think.Start([&] { move = EI_Think(); });
    ASSERT_TRUE(think.Join()) << "the stop was lost";
    EXPECT_EQ(move, nullptr) << "a stopped think makes no move";
    EXPECT_EQ(EngineBoard(), host_);

    // Analysis, which has no time limit at all.
    EI_SetupBoard(INITIAL_POSITION_STRING);
    EI_Stop();
    Worker analyse;
    analyse.Start([] { EI_Analyse(); });
    ASSERT_TRUE(analyse.Join()) << "the stop was lost";
    EXPECT_EQ(EngineBoard(), host_);

    // Ponder.
    EI_Stop();
    Worker ponder;
    ponder.Start([] { EI_Ponder(); });
    ASSERT_TRUE(ponder.Join()) << "the stop was lost";
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(EngineCalls, ThinkStoppedDuringItsSearchChangesNothing) {
    EI_SetTime(600000, 600000);  // minutes of budget
    static std::atomic<int> reports;
    reports = 0;
    InfoCallback = [](int, int, int, const char*, const char*) { ++reports; };
    Worker think;
    char* move = reinterpret_cast<char*>(1);
    think.Start([&] { move = EI_Think(); });
    WaitUntil([] { return reports.load() >= 3; });  // the search runs
    EI_Stop();
    ASSERT_TRUE(think.Join());
    EXPECT_EQ(move, nullptr);
    EXPECT_EQ(EngineBoard(), host_) << "neither the move nor the side changed";
}

TEST_F(EngineCalls, AnalysisRunsUntilStoppedAndKeepsThePosition) {
    const std::string position = PositionOf({"c3", "e3", "g3"}, {}, {"b6", "d6", "f6"}, {}, 'w');
    EI_SetupBoard(position.c_str());
    host_ = position;
    Worker analyse;
    analyse.Start([] { EI_Analyse(); });
    WaitUntil([] { return Analysing.load(); });
    EI_Stop();
    ASSERT_TRUE(analyse.Join());
    EXPECT_EQ(EngineBoard(), host_);
    // The host's analysis step: stop, wait, the user's move, a new analysis.
    EI_MakeMove("c3d4");
    HostPlays("c3d4");
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(EngineCalls, MakeMoveDuringAnalysisStopsItFirst) {
    Worker analyse;
    analyse.Start([] { EI_Analyse(); });
    WaitUntil([] { return Analysing.load(); });
    EI_MakeMove("c3d4");  // waits for the analysis to end
    HostPlays("c3d4");
    EXPECT_FALSE(Analysing.load());
    ASSERT_TRUE(analyse.Join());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(EngineCalls, UnknownMoveIsReportedAndChangesNothing) {
    plat::MessageBoxRecorder boxes;
    for (const char* bad : {"c3e5", "x9y9", "c3d4 ", "", "c3:d4:e5"}) {
        EI_MakeMove(bad);
        EXPECT_EQ(EngineBoard(), host_) << bad;
    }
    EI_MakeMove(nullptr);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, "Vorantex: move not found");
    EXPECT_EQ(shown[0].caption, "c3e5");
    EXPECT_EQ(shown[1].caption, "x9y9");
    // The engine does not then play the opponent's side.
    EXPECT_EQ(EI_Think(), nullptr);
    EXPECT_EQ(EngineBoard(), host_);
    // A move it finds later does not put it back in step (its board may
    // differ from the host's): only a new set-up does.
    EI_MakeMove("c3d4");
    HostPlays("c3d4");
    EXPECT_EQ(EI_Think(), nullptr);
    EXPECT_EQ(EngineBoard(), host_);
    EI_SetupBoard(host_.c_str());
    char* reply = EI_Think();
    ASSERT_NE(reply, nullptr);
    HostPlays(reply);
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(EngineCalls, DatabaseBinding) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    fake.maxPieces = 6;
    EI_EGDB(&fake.object);
    ASSERT_EQ(fake.loads.size(), 1u);
    EXPECT_EQ(fake.loads[0], "checkers");
    EXPECT_EQ(DbMaxPieces, 6);
    EXPECT_FALSE(NoCapturesMarker);
    fake.baseName = "Vorantex tables nocaptures 6";
    EI_EGDB(&fake.object);
    EXPECT_TRUE(NoCapturesMarker);
    EI_EGDB(nullptr);
    EXPECT_EQ(Database, nullptr);
    EXPECT_EQ(DbMaxPieces, 0);
    // A five-piece ending is probed during the search.
    fake.baseName = "Fake tables";
    EI_Initialization(NumericReport, 1);
    EI_EGDB(&fake.object);
    fake.answer = [](const std::array<uint8_t, 32>&) { return int(ResultUnknown); };
    const std::string position = PositionOf({"a1", "c1"}, {"h8"}, {"b6", "d6"}, {}, 'w');
    EI_SetupBoard(position.c_str());
    char* move = EI_Think();
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(refck::After(position, move).empty());
    EXPECT_FALSE(fake.boards.empty()) << "the search probed the database";
}

TEST_F(EngineCalls, ExitSavesTheLearningFile) {
    const std::string file = folder_.Path() + "/Engines/Vorantex.lht";
    EXPECT_FALSE(std::filesystem::exists(file));
    EI_OnExit();
    EXPECT_TRUE(std::filesystem::exists(file));
    EI_Initialization(NumericReport, 1);  // for TearDown
}

// ---- Pondering ----------------------------------------------------------------------------

// The engine plays Black; White (the host's user) is to move while it
// ponders.
class Pondering : public EngineCalls {
protected:
    void SetUp() override {
        EngineCalls::SetUp();
        EI_NewGame();
        host_ = INITIAL_POSITION_STRING;
    }
    // The user's move arrives: EI_SetTime, then the ponder-hit worker.
    std::string HitWith(const std::string& move, Worker& hit) {
        EI_SetTime(1000, 1000);
        char* result = nullptr;
        hit.Start([&result, move] { result = EI_PonderHit(move.c_str()); });
        EXPECT_TRUE(hit.Join());
        HostPlays(move);
        if (result) HostPlays(result);
        return result ? result : "";
    }
};

TEST_F(Pondering, HitAtThePonderedPosition) {
    Worker ponder, hit;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    ASSERT_EQ(LineStart, 0);
    ASSERT_EQ(LineEnd, 0);
    const std::string predicted = PredictedLine[0].opponentText;
    const std::string reply = HitWith(predicted, hit);
    EXPECT_FALSE(reply.empty());
    ASSERT_TRUE(ponder.Join());
    EXPECT_EQ(EngineBoard(), host_);
    EXPECT_GT(LineStart, LineEnd) << "the line is used up";
}

TEST_F(Pondering, MispredictedMove) {
    Worker ponder, hit;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    const std::string other = AnyMoveBut(PredictedLine[0].opponentText);
    const std::string reply = HitWith(other, hit);
    EXPECT_FALSE(reply.empty());
    ASSERT_TRUE(ponder.Join());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, MispredictionWhileTheLineIsBuilt) {
    Worker ponder, hit;
    ponder.Start([] { EI_Ponder(); });
    WaitUntil([] { return PonderBusy.load(); });
    // The hit waits for the line, then compares.
    const std::string reply = HitWith("a3b4", hit);
    EXPECT_FALSE(reply.empty());
    ASSERT_TRUE(ponder.Join());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, HitWithoutAnyPonder) {
    Worker hit;
    const std::string reply = HitWith("c3d4", hit);
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, PonderThatStartsAfterItsHit) {
    // The ponder-hit worker gets there first and plays; the ponder worker,
    // started earlier by the host, enters only now.
    Worker hit;
    const std::string reply = HitWith("e3f4", hit);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(EngineBoard(), host_);
    // It may ponder the new position (the engine has moved); the host's
    // next call takes the line back.
    Worker ponder;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    const std::string next = AnyMoveBut("", 1);
    EI_SetTime(1000, 1000);
    EI_MakeMove(next.c_str());  // pondering switched off meanwhile
    HostPlays(next);
    EXPECT_TRUE(ponder.Join());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, PonderEnteringWhileItsHitSearches) {
    Worker hit, ponder;
    EI_SetTime(1000, 1000);
    char* result = nullptr;
    hit.Start([&result] { result = EI_PonderHit("g3h4"); });
    WaitUntil([&] { return hit.Done() || !gReports.Take().empty(); });
    ponder.Start([] { EI_Ponder(); });  // must not touch the board now
    ASSERT_TRUE(hit.Join());
    HostPlays("g3h4");
    ASSERT_NE(result, nullptr);
    HostPlays(result);
    // The late ponder either returned at once or ponders the position after
    // the engine's move; the host's next call puts the board back in step.
    const std::string next = AnyMoveBut("");
    EI_MakeMove(next.c_str());
    HostPlays(next);
    ASSERT_TRUE(ponder.Join());
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, MakeMoveWhilePonderRuns) {
    for (bool waitForSearch : {true, false}) {
        EI_NewGame();
        host_ = INITIAL_POSITION_STRING;
        Worker ponder;
        ponder.Start([] { EI_Ponder(); });
        if (waitForSearch)
            WaitForPonderSearch(ponder);
        else
            WaitUntil([] { return PonderBusy.load(); });  // still building its line
        EI_SetTime(1000, 1000);
        EI_MakeMove("c3d4");
        HostPlays("c3d4");
        EXPECT_EQ(EngineBoard(), host_);
        ASSERT_TRUE(ponder.Join());
        Worker think;
        char* reply = nullptr;
        think.Start([&reply] { reply = EI_Think(); });
        ASSERT_TRUE(think.Join());
        ASSERT_NE(reply, nullptr);
        HostPlays(reply);
        EXPECT_EQ(EngineBoard(), host_);
    }
}

TEST_F(Pondering, StopInTheMiddleThenUnload) {
    Worker ponder;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    EI_Stop();
    ASSERT_TRUE(ponder.Join()) << "the stop ends the ponder search";
    // The host then unloads: EI_OnExit after the workers.
    EI_OnExit();
    EI_Initialization(NumericReport, 1);
}

TEST_F(Pondering, StopWhileAHitWaitsForThePonderSearch) {
    Worker ponder, hit;
    EI_SetTime(600000, 600000);  // the ponder search may go on for long after the hit
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    const std::string predicted = PredictedLine[0].opponentText;
    char* result = reinterpret_cast<char*>(1);
    hit.Start([&result, predicted] { result = EI_PonderHit(predicted.c_str()); });
    plat::Sleep(50);
    EI_Stop();
    ASSERT_TRUE(hit.Join());
    ASSERT_TRUE(ponder.Join());
    HostPlays(predicted);
    if (result) HostPlays(result);
    EXPECT_EQ(EngineBoard(), host_);
}

TEST_F(Pondering, ReportsCarryThePredictedLine) {
    Worker ponder;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    const std::string predicted = PredictedLine[0].opponentText;
    gReports.Take();
    WaitUntil([] { return gReports.Count() > 0; });
    EI_Stop();
    ASSERT_TRUE(ponder.Join());
    const auto reports = gReports.Take();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].line.rfind("( " + predicted + " ) ", 0), 0u) << reports[0].line;
}

// Forced moves are played ahead: White's only move d4:c5:b6 and Black's only
// reply d8:e7:f6, then White has six moves.
TEST_F(Pondering, ForcedStepsOfTheLine) {
    const std::string position = ".b....w......b.b.w........w..w..w";
    ASSERT_EQ(refck::Moves(position).size(), 1u);
    for (bool secondHit : {true, false}) {
        EI_SetupBoard(position.c_str());
        host_ = position;
        Worker ponder, hit1;
        ponder.Start([] { EI_Ponder(); });
        WaitForPonderSearch(ponder);
        ASSERT_EQ(LineEnd, 1) << "two steps: a forced one and a searched one";
        EXPECT_STREQ(PredictedLine[0].opponentText, "d4:c5:b6");
        EXPECT_STREQ(PredictedLine[0].engineText, "d8:e7:f6");
        // The forced reply comes back at once; the ponder search goes on.
        EXPECT_EQ(HitWith("d4:c5:b6", hit1), "d8:e7:f6");
        // The host starts the ponder worker again: it finds the line in use.
        Worker ponder2;
        ponder2.Start([] { EI_Ponder(); });
        ASSERT_TRUE(ponder2.Join());
        const std::string predicted = PredictedLine[1].opponentText;
        Worker hit2;
        const std::string second = secondHit ? predicted : AnyMoveBut(predicted);
        EXPECT_FALSE(HitWith(second, hit2).empty());
        ASSERT_TRUE(ponder.Join());
        EXPECT_EQ(EngineBoard(), host_) << (secondHit ? "hit" : "miss");
    }
}

TEST_F(Pondering, ForcedLineTakenBackByMakeMove) {
    const std::string position = ".b....w......b.b.w........w..w..w";
    EI_SetupBoard(position.c_str());
    host_ = position;
    Worker ponder;
    ponder.Start([] { EI_Ponder(); });
    WaitForPonderSearch(ponder);
    // Pondering switched off: the user's forced move comes by EI_MakeMove.
    EI_MakeMove("d4:c5:b6");
    HostPlays("d4:c5:b6");
    EXPECT_EQ(EngineBoard(), host_);
    ASSERT_TRUE(ponder.Join());
}

// A game with pondering against random replies: the user plays the
// predicted move or another, quickly or after the line is built. A ponder
// worker may enter late, or run on into the next turn (a line with forced
// steps, or a late worker that ponders the position after the engine's
// move); the host's next call ends it. Every engine move must be legal on
// the host's board, and at the end the boards agree.
TEST_F(Pondering, GameAgainstRandomReplies) {
    std::mt19937 rng(11);
    std::vector<std::unique_ptr<Worker>> ponders;
    for (int turn = 0; turn < 8 && !refck::Moves(host_).empty(); ++turn) {
        ponders.push_back(std::make_unique<Worker>());
        Worker& ponder = *ponders.back();
        ponder.Start([] { EI_Ponder(); });
        const int style = static_cast<int>(rng() % 3);
        std::string predicted;
        if (style != 0) {
            WaitForPonderSearch(ponder);
            // Read while the line is published and no hit has come yet.
            if (!ponder.Done() && LineStart <= LineEnd) predicted = PredictedLine[LineStart].opponentText;
        }
        const std::string move = style == 1 && !predicted.empty()
                                     ? predicted
                                     : AnyMoveBut(predicted, static_cast<int>(rng() % 7));
        Worker hit;
        const std::string reply = HitWith(move, hit);  // fails on an illegal reply
        if (reply.empty() || refck::Moves(host_).empty()) break;
    }
    // The host's next call takes back whatever line is left.
    const std::string next = AnyMoveBut("");
    if (next.empty()) {
        EI_NewGame();  // the game is over
        host_ = INITIAL_POSITION_STRING;
    } else {
        EI_SetTime(1000, 1000);
        EI_MakeMove(next.c_str());
        HostPlays(next);
    }
    for (auto& p : ponders) ASSERT_TRUE(p->Join());
    EXPECT_EQ(EngineBoard(), host_);
}

}  // namespace

// The engine-interface calls of the Tradox engine, called directly: set-up,
// budgets, move texts both ways, the out-of-step rule, no move, the
// analysis hand-shake and the database binding.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <thread>

#include "engine_calls.h"
#include "fake_tabelink.h"
#include "platform.h"
#include "tradox_test_support.h"

using namespace tradoxtest;

namespace {

// 32 squares in text order, then the side to move: twelve black men, eight empty squares, twelve
// white men, White to move.
const std::string kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// Squares go through the engine's own name-to-cell and cell-to-index mapping. Squares that are not
// named stay '.'.
std::string Pos(const std::map<std::string, char>& pieces, char side) {
    std::string s(32, '.');
    for (const auto& [square, piece] : pieces)
        s[tradox::StringIndexOfCell(tradox::CellOfSquareName(square.c_str()))] = piece;
    return s + side;
}

// 34 chars hold the 32 squares, the side and a terminating null.
std::string Current() {
    char out[34];
    tradox::CurrentPosition(out);
    return out;
}

// The reference's texts of the legal moves of a position.
std::vector<std::string> Legal(const std::string& text) {
    std::vector<std::string> out;
    for (const rref::Move& m : rref::Generator(rref::FromText(text)).LegalMoves()) out.push_back(rref::EngineText(m));
    return out;
}

// Returns an empty string when the text matches no legal move, so any comparison with Current()
// then fails.
std::string After(const std::string& text, const std::string& move) {
    const rref::Position p = rref::FromText(text);
    const std::vector<rref::Move> moves = rref::Generator(p).LegalMoves();
    const rref::Move* m = rref::FindByEngineText(moves, move);
    return m ? rref::ToText(rref::Apply(p, *m)) : "";
}

// Every test starts from an initialised engine with no database and a zero time control, and it
// ends with EI_OnExit.
class TradoxCalls : public ::testing::Test {
protected:
    void SetUp() override {
        tradox::EI_Initialization(nullptr, 4);
        tradox::EI_EGDB(nullptr);
        tradox::EI_SetTimeControl(0, 0);  // zero budget: depths 3 and 5 at most
    }
    void TearDown() override { tradox::EI_OnExit(); }
};

TEST_F(TradoxCalls, ThinkBudgets) {
    struct {
        int minutes, increment;
        int ownMs;  // -1: no EI_SetTime
        // Expected milliseconds. The table fits the time left divided by 20 plus the increment,
        // capped at half the time left. For example, the last case gives 300000 / 20 + INT_MAX,
        // capped at 150000.
        long long budget;
    } cases[] = {
        {5, 0, -1, 15000},     // 300000 / 20
        {5, 0, 30000, 1500},   // 30 s left
        {5, 8000, 10000, 5000},  // 500 + 8000 is more than half of 10 s
        {0, 0, -1, 0},
        // Negative clocks and increments count as 0; nothing wraps.
        {5, -1000, -1, 15000},
        {0, 0, 0, 0},
        {INT_MIN, INT_MIN, -1, 0},
        {0, INT_MAX, INT_MAX, INT_MAX / 2},
        {5, INT_MAX, -1, 150000},
    };
    // The fourth case follows an EI_SetTime of 10000 yet expects 0. So each EI_SetTimeControl must
    // replace whatever clock an earlier EI_SetTime left.
    for (const auto& c : cases) {
        tradox::EI_SetTimeControl(c.minutes, c.increment);
        // An ownMs of 0 still calls EI_SetTime; only -1 skips it.
        if (c.ownMs >= 0) tradox::EI_SetTime(c.ownMs, 0);
        EXPECT_EQ(tradox::ThinkBudgetMs(), c.budget) << c.minutes << " " << c.increment << " " << c.ownMs;
    }
}

TEST_F(TradoxCalls, SetupMoveTextsAndThink) {
    EXPECT_STREQ(tradox::EI_GetName(), "Tradox 1.4 Ostrel");
    tradox::EI_NewGame();
    EXPECT_EQ(Current(), kInitial);
    tradox::EI_MakeMove("c3d4");
    const std::string afterOpening = After(kInitial, "c3d4");
    EXPECT_EQ(Current(), afterOpening);
    const char* reply = tradox::EI_Think();
    ASSERT_NE(reply, nullptr);
    const std::vector<std::string> legal = Legal(afterOpening);
    EXPECT_NE(std::find(legal.begin(), legal.end(), std::string(reply)), legal.end()) << reply;
    // After answering, the engine has also played its own reply on its board.
    EXPECT_EQ(Current(), After(afterOpening, reply));
}

TEST_F(TradoxCalls, CaptureTextsInAnyOrderOfTheCapturedSquares) {
    const std::string text = Pos({{"c3", 'w'}, {"d4", 'b'}, {"f6", 'b'}, {"h8", 'b'}}, 'w');
    // The second text lists f6 before d4; both must give the same position, show no box, and keep
    // the engine in step.
    for (const char* move : {"c3:d4:f6:g7", "c3:f6:d4:g7"}) {
        tradox::EI_SetupBoard(text.c_str());
        plat::MessageBoxRecorder boxes;
        tradox::EI_MakeMove(move);
        EXPECT_TRUE(boxes.Boxes().empty()) << move;
        EXPECT_EQ(Current(), After(text, "c3:d4:f6:g7")) << move;
        EXPECT_FALSE(tradox::OutOfStep());
    }
}

TEST_F(TradoxCalls, MoveNotFoundPutsTheEngineOutOfStep) {
    // Refused texts: a hyphen separator, a capture where none exists, an illegal step, an empty
    // text, and an overlong one.
    const char* refused[] = {"c3-d4", "c3:e5", "c3d5", "", "c3d4xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    for (const char* text : refused) {
        tradox::EI_NewGame();
        plat::MessageBoxRecorder boxes;
        tradox::EI_MakeMove(text);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << text;
        EXPECT_EQ(shown[0].text, "Tradox: move not found");
        // The caption is the move text cut to 60 characters, which the overlong text exercises.
        EXPECT_EQ(shown[0].caption, std::string(text).substr(0, 60));
        EXPECT_EQ(Current(), kInitial);
        EXPECT_TRUE(tradox::OutOfStep());
        // While out of step, both EI_Think and EI_PonderHit return null and leave the position
        // untouched.
        EXPECT_EQ(tradox::EI_Think(), nullptr);
        EXPECT_EQ(tradox::EI_PonderHit("c3d4"), nullptr);
        EXPECT_EQ(Current(), kInitial);
    }
    // EI_NewGame clears the out-of-step state.
    tradox::EI_NewGame();
    EXPECT_FALSE(tradox::OutOfStep());
    EXPECT_NE(tradox::EI_Think(), nullptr);
}

TEST_F(TradoxCalls, NoLegalMoveGivesNull) {
    // The a1 man's only step, to b2, is occupied, and the capture over b2 is blocked by c3.
    const std::string blocked = Pos({{"a1", 'w'}, {"b2", 'b'}, {"c3", 'b'}}, 'w');
    tradox::EI_SetupBoard(blocked.c_str());
    EXPECT_EQ(tradox::EI_Think(), nullptr);
    EXPECT_EQ(Current(), blocked);
    // Black is to move with no black pieces at all.
    const std::string none = Pos({{"a1", 'w'}}, 'b');
    tradox::EI_SetupBoard(none.c_str());
    EXPECT_EQ(tradox::EI_Think(), nullptr);
}

TEST_F(TradoxCalls, PositionStringsAtTheBoundary) {
    // Too short, or thirteen pieces of a colour: refused, no search.
    for (const char* bad : {"bbbb", "bbbbbbbbbbbbb.......wwwwwwwwwwwww", ""}) {
        tradox::EI_SetupBoard(bad);
        EXPECT_EQ(tradox::EI_Think(), nullptr) << bad;
    }
    tradox::EI_SetupBoard(nullptr);
    EXPECT_EQ(tradox::EI_Think(), nullptr);
    // An unknown character leaves its square unusable: nothing moves there.
    std::string text = Pos({{"c3", 'w'}, {"h8", 'b'}}, 'w');
    // The c3 man could step to b4 or d4; with d4 made unusable, c3b4 is its only move.
    text[tradox::StringIndexOfCell(tradox::CellOfSquareName("d4"))] = '?';
    tradox::EI_SetupBoard(text.c_str());
    const char* reply = tradox::EI_Think();
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "c3b4");
}

TEST_F(TradoxCalls, PonderHitAppliesTheMoveThenThinks) {
    tradox::EI_NewGame();
    tradox::EI_Ponder();
    const char* reply = tradox::EI_PonderHit("c3d4");
    ASSERT_NE(reply, nullptr);
    const std::vector<std::string> legal = Legal(After(kInitial, "c3d4"));
    EXPECT_NE(std::find(legal.begin(), legal.end(), std::string(reply)), legal.end()) << reply;
}

TEST_F(TradoxCalls, StopBeforeThinkStillPlaysALegalMove) {
    tradox::EI_NewGame();
    tradox::EI_SetTimeControl(60, 0);
    // A stop that arrives before EI_Think must not make the next think return null.
    tradox::EI_Stop();  // the host's stop arrives before the worker starts
    const char* reply = tradox::EI_Think();
    ASSERT_NE(reply, nullptr);
    const std::vector<std::string> legal = Legal(kInitial);
    EXPECT_NE(std::find(legal.begin(), legal.end(), std::string(reply)), legal.end()) << reply;
}

TEST_F(TradoxCalls, DatabaseBinding) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    // Even a base name containing "nocaptures" loads the "russian" base.
    fake.baseName = "Russian nocaptures tables";
    tradox::EI_EGDB(&fake.object);
    EXPECT_EQ(fake.loads, std::vector<std::string>{"russian"});
    // A null object triggers no further load.
    tradox::EI_EGDB(nullptr);  // accepted
    EXPECT_EQ(fake.loads.size(), 1u);
}

// The analysis runs on a worker; the window thread stops it.
TEST_F(TradoxCalls, AnalysisLeavesThePositionAndStopsPromptly) {
    tradox::EI_NewGame();
    tradox::EI_MakeMove("c3d4");
    const std::string before = Current();
    for (int i = 0; i < 20; ++i) {
        std::thread worker([] { tradox::EI_Analyse(); });
        // Sleeping 0 to 4 ms varies the point in the search where the stop lands.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
        tradox::EI_Stop();
        worker.join();
        EXPECT_EQ(Current(), before);
        tradox::EI_SetTime(1000, 1000);  // the window thread's call before the next search
    }
}

// Atomic because the search's thread increments it while the test thread waits on it.
std::atomic<int> gAnalysisReports{0};
void EI_CALL CountReport(int, int, int, const char*, const char*) { ++gAnalysisReports; }

// Waits until the running analysis has reported (so it is really searching).
void WaitForAnalysisReport() {
    while (gAnalysisReports.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(TradoxCalls, MakeMoveDuringAnalysisGoesThroughTheHandShake) {
    // The counting callback lets the test tell when the analysis is really searching.
    tradox::EI_Initialization(CountReport, 4);
    tradox::EI_NewGame();
    gAnalysisReports = 0;
    std::thread worker([] { tradox::EI_Analyse(); });
    WaitForAnalysisReport();
    tradox::EI_MakeMove("c3d4");  // stops the analysis, waits, then moves
    worker.join();
    EXPECT_EQ(Current(), After(kInitial, "c3d4"));
    gAnalysisReports = 0;
    std::thread again([] { tradox::EI_Analyse(); });
    WaitForAnalysisReport();
    // EI_SetupBoard during analysis must also stop the worker before it replaces the position;
    // otherwise join would wait on a running analysis.
    tradox::EI_SetupBoard(kInitial.c_str());
    again.join();
    EXPECT_EQ(Current(), kInitial);
    // Restores the null callback so that later analyses do not call CountReport.
    tradox::EI_Initialization(nullptr, 4);
}

TEST_F(TradoxCalls, ThousandAnalysisStartStopCyclesUnderAWatchdog) {
    tradox::EI_Initialization(nullptr, 1);  // each analysis makes its table anew
    tradox::EI_NewGame();
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        // The watchdog checks every 100 ms and aborts after about 120 s. When the cycles finish it
        // exits within one sleep.
        for (int i = 0; i < 1200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fprintf(stderr, "analysis start/stop cycles hung\n");
            std::abort();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        std::thread worker([] { tradox::EI_Analyse(); });
        // Yielding on every third cycle varies whether EI_Stop arrives before or after the worker
        // has started its search.
        if (i % 3 == 0) std::this_thread::yield();
        tradox::EI_Stop();
        worker.join();
        tradox::EI_SetTime(1000, 1000);
    }
    done = true;
    watchdog.join();
    // A thousand stopped analyses must leave the start position unchanged.
    EXPECT_EQ(Current(), kInitial);
}

}  // namespace

// The Quintarr plug-in loaded from the run tree through the platform layer
// and driven as the host drives it; every move it returns is checked against
// the shared Russian reference rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <thread>

#include "draughts_reference.h"
#include "engine_interface.h"
#include "platform.h"
#include "plugin_binding.h"

namespace {

struct Engine : enginetest::BoundPlugin {
    Engine() { Load(QUINTARR_PLUGIN_FILE); }
    ~Engine() {
        if (library && OnExit) OnExit();
    }
    bool Complete() const { return HasGameEntries() && Ponder && PonderHit && Analyse && Stop; }
    void Init() {
        Initialization(nullptr, 4);
        SetTimeControl(1, 0);
        SetTime(2000, 2000);  // about 100 ms a move
    }
};

// The reference move with the text's origin, landing square and set of
// captured squares; null when there is none.
const rref::Move* Matching(const std::vector<rref::Move>& moves, const std::string& text) {
    if (text.size() < 4) return nullptr;
    auto square = [](const char* s) { return ('8' - s[1]) * 8 + (s[0] - 'a'); };
    const int from = square(text.c_str()), to = square(text.c_str() + text.size() - 2);
    std::vector<int> taken;
    for (size_t pos = 5; text.size() > 5 && text[2] == ':' && pos < text.size() && text[pos] == ':'; pos += 3)
        taken.push_back(square(text.c_str() + pos - 2));
    std::sort(taken.begin(), taken.end());
    for (const rref::Move& m : moves) {
        std::vector<int> t = m.taken;
        std::sort(t.begin(), t.end());
        if (m.from == from && m.to == to && t == taken) return &m;
    }
    return nullptr;
}

// Checks an engine move against the reference and plays it there.
void ExpectLegal(rref::Position& p, const char* text) {
    ASSERT_NE(text, nullptr) << rref::ToText(p);
    const auto moves = rref::Generator(p).LegalMoves();
    const rref::Move* m = Matching(moves, text);
    ASSERT_NE(m, nullptr) << text << " in " << rref::ToText(p);
    p = rref::Apply(p, *m);
}

class QuintarrPlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.Complete()) << plat::LastLibraryError(); }
    Engine engine;
    plat::MessageBoxRecorder boxes;
};

const char* const kStart = "bbbbbbbbbbbb........wwwwwwwwwwwww";

TEST_F(QuintarrPlugin, NameBeforeInitialization) { EXPECT_STREQ(engine.GetName(), "Quintarr 1.0"); }

TEST_F(QuintarrPlugin, TheFirstCallAfterASetUpFixesTheEngineSide) {
    engine.Init();
    engine.NewGame();
    engine.MakeMove("c3d4");
    rref::Position p = rref::FromText(kStart);
    ExpectLegal(p, "c3d4");
    ExpectLegal(p, engine.Think());  // Black's answer

    engine.NewGame();
    rref::Position q = rref::FromText(kStart);
    ExpectLegal(q, engine.Think());  // White's first move
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(QuintarrPlugin, SideLetterAtIndex32) {
    engine.Init();
    for (char letter : {'w', 'W', 'b', 'B', '.', 'x'}) {
        std::string text = kStart;
        text[32] = letter;
        engine.SetupBoard(text.c_str());
        rref::Position p = rref::FromText(text);
        p.whiteToMove = letter == 'w' || letter == 'W';
        ExpectLegal(p, engine.Think());
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(QuintarrPlugin, KingsFromTheStringMoveAsKings) {
    engine.Init();
    // The white king on a1 must take f6 from afar.
    const std::string position = rref::PositionText({"Wa1", "bf6", "bh8", "bb8"}, 'w');
    const char* text = position.c_str();
    engine.SetupBoard(text);
    rref::Position p = rref::FromText(text);
    const char* move = engine.Think();
    ExpectLegal(p, move);
    EXPECT_EQ(std::string(move).substr(0, 2), "a1");
}

TEST_F(QuintarrPlugin, CapturedSquaresInAnyOrderAreAccepted) {
    engine.Init();
    struct Case {
        const char* text;
    } cases[] = {
        // a3 takes b4, d6 and f6 and lands on g5; the host may name them in
        // any order.
        {"a3:b4:d6:f6:g5"},
        {"a3:f6:d6:b4:g5"},
        {"a3:d6:b4:f6:g5"},
    };
    const std::string position = rref::PositionText({"wa3", "bb4", "bd6", "bf6", "bh8"}, 'w');
    for (const Case& c : cases) {
        boxes.Clear();
        engine.SetupBoard(position.c_str());
        engine.MakeMove(c.text);
        EXPECT_TRUE(boxes.Boxes().empty()) << c.text;
        rref::Position p = rref::FromText(position);
        ExpectLegal(p, c.text);
        engine.SetTime(2000, 2000);
        ExpectLegal(p, engine.Think());
    }
}

TEST_F(QuintarrPlugin, RingCapturesInEitherOrder) {
    engine.Init();
    // A white man on c3 with black men on d4, d6, b6 and b4, one more on h8.
    const std::string text = rref::PositionText({"wc3", "bd4", "bd6", "bb6", "bb4", "bh8"}, 'w');
    for (const char* move : {"c3:d4:d6:b6:b4:c3", "c3:b4:b6:d6:d4:c3", "c3:b6:d4:b4:d6:c3"}) {
        boxes.Clear();
        engine.SetupBoard(text.c_str());
        engine.MakeMove(move);
        EXPECT_TRUE(boxes.Boxes().empty()) << move;
        rref::Position p = rref::FromText(text);
        ExpectLegal(p, move);
        engine.SetTime(2000, 2000);
        ExpectLegal(p, engine.Think());
    }
}

TEST_F(QuintarrPlugin, AMoveNotFoundPutsTheEngineOutOfStepUntilTheNextSetUp) {
    engine.Init();
    engine.NewGame();
    engine.MakeMove("c3c5");
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Quintarr : move not found");
    EXPECT_EQ(shown[0].caption, "c3c5");
    EXPECT_EQ(engine.Think(), nullptr);
    EXPECT_EQ(engine.PonderHit("e3d4"), nullptr);
    engine.MakeMove("c3d4");  // ignored while out of step
    EXPECT_EQ(engine.Think(), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // A set-up brings it back.
    engine.NewGame();
    rref::Position p = rref::FromText(kStart);
    ExpectLegal(p, engine.Think());
    // Bad texts of every kind are refused the same way.
    for (const char* bad : {"", "c3", "zz99", "c3d5", "c3:d4:e5", "c3d4\n", "d4c3"}) {
        boxes.Clear();
        engine.NewGame();
        engine.MakeMove(bad);
        EXPECT_EQ(boxes.Boxes().size(), 1u) << bad;
        EXPECT_EQ(engine.Think(), nullptr) << bad;
    }
    const std::string huge(10000, 'c');
    engine.NewGame();
    engine.MakeMove(huge.c_str());
    EXPECT_EQ(engine.Think(), nullptr);
    engine.NewGame();
    engine.MakeMove(nullptr);
    EXPECT_EQ(engine.Think(), nullptr);
}

TEST_F(QuintarrPlugin, NoLegalMoveGivesNullAndKeepsThePosition) {
    engine.Init();
    // White's only man on a1 is blocked by black men on b2 and c3.
    const std::string stuck = rref::PositionText({"wa1", "bb2", "bc3"}, 'w');
    engine.SetupBoard(stuck.c_str());
    EXPECT_EQ(engine.Think(), nullptr);
    EXPECT_EQ(engine.Think(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The same pieces with Black to move: Black moves.
    const std::string black = rref::PositionText({"wa1", "bb2", "bc3"}, 'b');
    engine.SetupBoard(black.c_str());
    rref::Position p = rref::FromText(black);
    ExpectLegal(p, engine.Think());
}

TEST_F(QuintarrPlugin, CallsBeforeAnySetUpDoNoHarm) {
    EXPECT_EQ(engine.Think(), nullptr);
    engine.MakeMove("c3d4");
    EXPECT_EQ(engine.PonderHit("c3d4"), nullptr);
    engine.Analyse();
    engine.Stop();
    engine.OnExit();
    engine.OnExit();
    EXPECT_TRUE(boxes.Boxes().empty());
    engine.Init();
    engine.SetupBoard(nullptr);
    EXPECT_EQ(engine.Think(), nullptr);
}

TEST_F(QuintarrPlugin, OnExitTwiceAndPlayOnAfterwards) {
    engine.Init();
    engine.NewGame();
    engine.OnExit();
    engine.OnExit();
    // A later set-up allocates the table again.
    engine.NewGame();
    rref::Position p = rref::FromText(kStart);
    ExpectLegal(p, engine.Think());
}

TEST_F(QuintarrPlugin, PonderHitPlaysTheOpponentMoveThenAnswers) {
    engine.Init();
    engine.NewGame();
    rref::Position p = rref::FromText(kStart);
    ExpectLegal(p, engine.Think());  // engine is White
    engine.Ponder();
    const auto replies = rref::Generator(p).LegalMoves();
    const std::string reply = rref::MoveText(replies[0]);
    ExpectLegal(p, reply.c_str());
    engine.SetTime(2000, 2000);
    ExpectLegal(p, engine.PonderHit(reply.c_str()));
}

// Runs a call on a worker thread; the result must come within the limit.
template <typename F>
auto OnWorker(F f) {
    return std::async(std::launch::async, f);
}

TEST_F(QuintarrPlugin, AnalysisWithMovesOfAlternatingColours) {
    engine.Init();
    engine.NewGame();
    rref::Position p = rref::FromText(kStart);
    std::mt19937 rng(6106);
    for (int ply = 0; ply < 12; ++ply) {
        auto worker = OnWorker([&] { engine.Analyse(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Stop();
        ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const auto moves = rref::Generator(p).LegalMoves();
        ASSERT_FALSE(moves.empty());
        const std::string text = rref::EngineText(moves[rng() % moves.size()]);
        engine.MakeMove(text.c_str());
        ExpectLegal(p, text.c_str());
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    // The engine still has the game: it moves for the side to move.
    engine.SetTime(2000, 2000);
    ExpectLegal(p, engine.Think());
}

TEST_F(QuintarrPlugin, AStopBeforeTheWorkerStartsStillGivesAMove) {
    engine.Init();
    engine.NewGame();
    engine.SetTime(600000, 600000);  // a long budget
    engine.Stop();
    auto worker = OnWorker([&] { return engine.Think(); });
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    rref::Position p = rref::FromText(kStart);
    ExpectLegal(p, worker.get());
}

TEST_F(QuintarrPlugin, AnalysisEndsOnStopAndPlaysNothing) {
    engine.Init();
    const char* text = "bbbbbbbbbbbb........wwwwwwwwwwwwb";  // Black to move, pending
    for (int cycle = 0; cycle < 200; ++cycle) {
        engine.SetupBoard(text);
        auto worker = OnWorker([&] { engine.Analyse(); });
        if (cycle % 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.Stop();
        ASSERT_EQ(worker.wait_for(std::chrono::seconds(20)), std::future_status::ready) << cycle;
    }
    // The position and the pending side are unchanged: Think plays Black.
    engine.SetTime(2000, 2000);
    rref::Position p = rref::FromText(text);
    ExpectLegal(p, engine.Think());
}

}  // namespace

// The engine interface called directly as the host calls it from its window
// thread: time budget, set-up, opponent moves, "move not found" and the
// out-of-step rule, EI_Think with and without a move, stops that come before
// the search. Every engine move is checked by the reference rules.
#include <climits>
#include <cstring>

#include "engine_calls.h"
#include "platform.h"
#include "search.h"
#include "test_support.h"
#include "trans_table.h"

namespace {

using namespace sovtest;

class SoveliandaCalls : public ::testing::Test {
protected:
    void SetUp() override {
        sov::EngineStartup();
        sov::EI_Initialization(nullptr, 4);
        sov::EI_EGDB(nullptr);
        sov::EI_NewGame();
        sov::EI_SetTimeControl(0, 0);
        sov::EI_SetTime(2000, 2000);  // 100 ms a move
    }
    void TearDown() override {
        EXPECT_TRUE(boxes_.Boxes().empty() || expectBoxes_);
        sov::EI_OnExit();
    }
    plat::MessageBoxRecorder boxes_;
    bool expectBoxes_ = false;
};

TEST_F(SoveliandaCalls, TimeBudget) {
    const struct {
        int minutes, increment;
        bool setTime;
        int own, budget;
    } cases[] = {
        {5, 0, false, 0, 15000},   // 300 s / 20
        {5, 0, true, 30000, 1500},
        {5, 8000, true, 10000, 5000},  // 500 + 8000 is more than half: half
        {1, 100, true, 60000, 3100},
        {0, 0, true, -500, 0},         // a late clock counts as none
        {100000000, 0, false, 0, 0x7FFFFFFF / 20},
        // Negative clocks and increments count as 0; nothing wraps.
        {0, -1, true, 0, 0},
        {INT_MIN, INT_MIN, true, INT_MIN, 0},
        {INT_MIN, INT_MIN, false, 0, 0},
        {0, INT_MAX, true, INT_MAX, INT_MAX / 2},
        {0, INT_MAX, true, -1, 0},
    };
    for (const auto& c : cases) {
        sov::EI_SetTimeControl(c.minutes, c.increment);
        if (c.setTime) sov::EI_SetTime(c.own, 12345);
        EXPECT_EQ(sov::ThinkBudgetMs(sov::SoveliandaRemainingMs, sov::SoveliandaIncrementMs), c.budget)
            << c.minutes << " " << c.increment << " " << c.own;
    }
}

// A game against a random mover: every move the engine returns is legal by
// the reference rules and is on the engine's board afterwards; the returned
// buffer is writable and holds the host's form of the move.
TEST_F(SoveliandaCalls, ThinkPlaysLegalMovesOnItsOwnBoard) {
    std::mt19937 rng(8105);
    rref::Position p = rref::FromText(kStart);
    for (int ply = 0; ply < 60; ++ply) {
        const std::vector<rref::Move> legal = rref::Generator(p).LegalMoves();
        if (legal.empty()) break;
        if (ply % 2 == 0) {
            sov::EI_SetTime(300, 300);
            char* text = sov::EI_Think();
            ASSERT_NE(text, nullptr);
            ASSERT_LT(strlen(text), 128u);
            const rref::Move* played = rref::FindByEngineText(legal, text);
            ASSERT_NE(played, nullptr) << text << " in " << rref::ToText(p);
            p = rref::Apply(p, *played);
            text[0] = text[0];  // writable
        } else {
            const rref::Move m = legal[rng() % legal.size()];
            sov::EI_MakeMove(rref::EngineText(m).c_str());
            p = rref::Apply(p, m);
        }
        ASSERT_EQ(PositionText(), rref::ToText(p));
    }
}

TEST_F(SoveliandaCalls, NoLegalMoveGivesNullAndPlaysNothing) {
    const std::string lost = Pos({"bc3", "bd4"}, 'w');
    sov::EI_SetupBoard(lost.c_str());
    EXPECT_EQ(sov::EI_Think(), nullptr);
    EXPECT_EQ(PositionText(), lost);
    // After the opponent's last move the engine has none either.
    sov::EI_SetupBoard(Pos({"wc3", "bd4"}, 'b').c_str());
    EXPECT_EQ(sov::EI_PonderHit("d4:c3:b2"), nullptr);
    EXPECT_EQ(PositionText(), Pos({"bb2"}, 'w'));
}

TEST_F(SoveliandaCalls, MoveNotFoundPutsTheEngineOutOfStep) {
    expectBoxes_ = true;
    sov::EI_MakeMove("c3d5");
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Sovelianda say: move not found");
    EXPECT_EQ(boxes[0].caption, "c3d5");
    EXPECT_EQ(PositionText(), kStart) << "the position stays";
    EXPECT_EQ(sov::EI_Think(), nullptr);
    EXPECT_EQ(sov::EI_PonderHit("c3d4"), nullptr);
    EXPECT_EQ(PositionText(), kStart);
    EXPECT_EQ(boxes_.Boxes().size(), 1u) << "one box, not one per later move";
    sov::EI_SetupBoard(kStart);
    EXPECT_NE(sov::EI_Think(), nullptr);
    sov::EI_NewGame();
    sov::EI_MakeMove("e3f4");
    EXPECT_NE(sov::EI_Think(), nullptr);

    // Texts that cannot be moves: the box caption is bounded, nothing is
    // read past the text's end.
    boxes_.Clear();
    const std::string longText(5000, 'c');
    for (const char* text : {longText.c_str(), "", "c3d4 ", "C3D4", "c3:d4:e5"}) {
        sov::EI_NewGame();
        std::vector<char> copy(text, text + strlen(text) + 1);
        sov::EI_MakeMove(copy.data());
        EXPECT_EQ(sov::EI_Think(), nullptr) << text;
    }
    sov::EI_NewGame();
    sov::EI_MakeMove(nullptr);
    EXPECT_EQ(sov::EI_Think(), nullptr);
    for (const auto& box : boxes_.Boxes()) EXPECT_LT(box.caption.size(), 64u);
    EXPECT_EQ(boxes_.Boxes().size(), 6u);
}

// A stop that arrives after the window thread's last call and before the
// search still ends the search at once, which then plays a move of this
// position; only the window-thread calls clear it.
TEST_F(SoveliandaCalls, StopBeforeTheSearchIsNotLost) {
    sov::EI_SetTime(600000, 600000);  // 30 s of budget
    sov::EI_Stop();
    char* text = sov::EI_Think();
    ASSERT_NE(text, nullptr);
    const std::string first = text;
    EXPECT_EQ(sov::LastSearchDepth, 0);  // not even the first depth completed
    sov::EI_Analyse();  // returns at once as well (a lost stop would analyse for 23 minutes)
    const std::vector<rref::Move> legal = rref::Generator(rref::FromText(kStart)).LegalMoves();
    bool found = false;
    for (const rref::Move& m : legal) found = found || rref::MoveText(m) == first;
    EXPECT_TRUE(found) << first;
    sov::EI_SetTime(300, 300);
    EXPECT_EQ(sov::SoveliandaStopFlag.load(), 0);
}

TEST_F(SoveliandaCalls, SetupReadsUnknownCharactersAsEmpty) {
    sov::EI_SetupBoard("bbbbbbbbbbbb....x...wwwwwwwwwwwww");
    EXPECT_EQ(PositionText(), kStart);
    sov::EI_SetupBoard("bbbbbbbbbbbb...#....wwwwwwwwwwww");  // 32 characters: Black to move
    EXPECT_EQ(PositionText(), "bbbbbbbbbbbb........wwwwwwwwwwwwb");
    EXPECT_STREQ(sov::EI_GetName(), "Sovelianda 1.01");
}

}  // namespace

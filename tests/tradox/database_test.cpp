// The engine against real Russian tables: the generator writes them into a
// temporary run tree, Tabelink loads them, the engine's probes must equal
// direct probes of the same positions (probe boards built from the position
// texts on their own), and the engine converts won endings against a random
// mover, every move checked by the shared reference.
#include <gtest/gtest.h>

#include <random>

#include "access_fixture.h"
#include "database.h"
#include "draughts_reference.h"
#include "engine_calls.h"
#include "end_to_end.h"
#include "fake_tabelink.h"
#include "tradox_test_support.h"

namespace {

using namespace tradoxtest;

// A random position of `pieces` pieces with both colours present.
std::string RandomEnding(std::mt19937& rng, int pieces) {
    for (;;) {
        std::string s(32, '.');
        int white = 0, black = 0;
        for (int placed = 0; placed < pieces;) {
            const int i = static_cast<int>(rng() % 32);
            if (s[i] != '.') continue;
            const char c = "wWbB"[rng() % 4];
            if ((c == 'w' && i < 4) || (c == 'b' && i >= 28)) continue;
            s[i] = c;
            ++placed;
            (c == 'w' || c == 'W' ? white : black)++;
        }
        if (white && black) return s + ((rng() & 1) ? 'w' : 'b');
    }
}

// The heavy build (four pieces) has a suite name of its own, so that the two
// executables' tests stay apart (and keep their own labels).
#if TRADOX_DB_PIECES > 3
#define TradoxRealTables TradoxRealTablesHeavy
#endif

class TradoxRealTables : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<access_test::RunTree>();
#ifdef VORANTEX_SHARED_TABLES_DIR
        // The heavy variant reads the four-piece tables written once for
        // every heavy check.
        access_test::UseSharedTables(*tree_, access_test::kGeneratorBuilds[1]);  // "russian"
#else
        access_test::Generate(*tree_, access_test::kGeneratorBuilds[1], TRADOX_DB_PIECES);  // "russian"
#endif
        db_ = access_test::NewDatabase();
    }
    void TearDown() override {
        tradox::EI_EGDB(nullptr);
        tradox::EI_OnExit();
        tree_.reset();
    }
    std::unique_ptr<access_test::RunTree> tree_;
    Tabelink* db_ = nullptr;
};

TEST_F(TradoxRealTables, EngineProbesEqualDirectProbesAndWonEndingsAreConverted) {
    tradox::EI_Initialization(nullptr, 8);
    tradox::EI_EGDB(db_);
    ASSERT_EQ(tradox::gDbPieceLimit, TRADOX_DB_PIECES);
    std::mt19937 rng(404);
    int answered = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = RandomEnding(rng, 2 + static_cast<int>(rng() % (TRADOX_DB_PIECES - 1)));
        int side;
        tradox::Board b = BoardOf(text, side);
        const auto direct = fakedb::ProbeBoardOf(text);
        const int expected = db_->ops->GetResult(db_, direct.data(), 0);
        ASSERT_EQ(tradox::ProbeEndgameDb(b, side), expected) << text;
        answered += expected != ResultUnknown;
    }
    EXPECT_GT(answered, 2900);

    // Won three-piece endings for the side to move, played against a random mover.
    int games = 0, wins = 0;
    for (int attempt = 0; attempt < 4000 && games < 4; ++attempt) {
        std::string text = RandomEnding(rng, 3);
        text[32] = 'w';
        int white = 0;
        for (int k = 0; k < 32; ++k) white += text[k] == 'w' || text[k] == 'W';
        if (white != 2) continue;
        const auto direct = fakedb::ProbeBoardOf(text);
        if (db_->ops->GetResult(db_, direct.data(), 0) != ResultWin) continue;
        if (rref::Generator(rref::FromText(text)).LegalMoves().size() < 2) continue;
        ++games;
        tradox::EI_SetupBoard(text.c_str());
        tradox::EI_SetTimeControl(1, 0);  // 3 s a move at most
        rref::Position p = rref::FromText(text);
        bool won = false;
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<rref::Move> moves = rref::Generator(p).LegalMoves();
            if (moves.empty()) {
                won = !p.whiteToMove;
                break;
            }
            if (p.whiteToMove) {
                const char* reply = tradox::EI_Think();
                ASSERT_NE(reply, nullptr) << rref::ToText(p);
                const rref::Move* played = rref::FindByEngineText(moves, reply);
                ASSERT_NE(played, nullptr) << reply << " in " << rref::ToText(p);
                p = rref::Apply(p, *played);
            } else {
                const rref::Move& m = moves[rng() % moves.size()];
                tradox::EI_MakeMove(rref::EngineText(m).c_str());
                ASSERT_FALSE(tradox::OutOfStep());
                p = rref::Apply(p, m);
            }
        }
        wins += won;
        EXPECT_TRUE(won) << "did not convert " << text;
    }
    EXPECT_EQ(games, 4);
}

}  // namespace

// Zetpel's endgame tables written from the independent reference solver of
// the test tree (every value the true result with its distance): the
// engine's lookups, straight and turned, against the solver's value of the
// very position, and won endings converted against the best defence.
#include <gtest/gtest.h>

#include <random>

#include "board.h"
#include "engine.h"
#include "evaluate.h"
#include "tables.h"
#include "zetpel_table_files.h"
#include "zetpel_test_util.h"

using namespace zetpel;
using zt::Position;

namespace {

std::string ResetOutput() {
    zt::StdoutCapture capture;
    ResetEngine();
    return capture.Text();
}

void Place(const std::string& text) {
    ResetBoard();
    ASSERT_EQ(SetupPosition(text.c_str()), 0);
}

}  // namespace

class ZetpelSolvedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        reference_ = new zt::ReferenceTables();
        tree_ = new zt::TempRunTree();
        reference_->Write(*tree_);
    }
    static void TearDownTestSuite() {
        FreeTables();
        delete tree_;
        delete reference_;
    }
    void SetUp() override {
        FreeTables();
        ASSERT_EQ(ResetOutput(), "Loading EK1vs1 ...\ndone.\nLoading E1vs1 ...\ndone.\nLoading E3 ...\ndone.\n");
    }
    static zt::ReferenceTables* reference_;
    static zt::TempRunTree* tree_;
};
zt::ReferenceTables* ZetpelSolvedTables::reference_ = nullptr;
zt::TempRunTree* ZetpelSolvedTables::tree_ = nullptr;

TEST_F(ZetpelSolvedTables, EveryTableEndingScoresItsTrueValue) {
    // Random positions of each material the tables serve, both sides to
    // move: the engine's evaluator against the solver's value of the very
    // position (turned by the test itself when Black is to move).
    const char* materials[] = {"Wb", "wB", "wb", "WWb", "WWB", "Wwb", "WwB", "wwb", "wwB",
                               "wBB", "WBB", "wBb", "WBb", "wbb", "Wbb"};
    std::mt19937 rng(99);
    int decisive = 0;
    for (const char* material : materials) {
        for (int n = 0; n < 300; ++n) {
            std::string text(32, '.');
            for (const char* k = material; *k; ++k) {
                int s;
                do s = static_cast<int>(rng() % 32);
                while (text[s] != '.' || (*k == 'w' && s < 4) || (*k == 'b' && s >= 28));
                text[s] = *k;
            }
            text += (rng() & 1) ? 'w' : 'b';
            Place(text);
            const int32_t expected = reference_->Value(text);
            decisive += expected != 0;
            ASSERT_EQ(Evaluate(sideToMove), expected) << material << " " << text;
        }
    }
    EXPECT_GT(decisive, 1000);
}

namespace {

// The defender's move in a position (side to move given): the move whose
// result is best for the mover by the solver (a draw over a loss, a later
// loss over an earlier one), as its move text.
std::string DefenderMove(const zt::ReferenceTables& reference, const std::string& position) {
    const rref::Position p = rref::FromText(position);
    const bool white = p.whiteToMove;
    std::string best;
    int32_t bestValue = 0;
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) {
        const rref::Position q = rref::Apply(p, m);
        int count = 0;
        for (char c : q.sq) count += c != '.';
        bool opponentLeft = false;
        for (char c : q.sq) opponentLeft = opponentLeft || (white ? (c == 'b' || c == 'B') : (c == 'w' || c == 'W'));
        int32_t v = (!opponentLeft || count < 2) ? (white ? 1000000 : -1000000) : reference.Value(rref::ToText(q));
        if (!white) v = -v;  // from the mover's view
        if (best.empty() || v > bestValue) {
            bestValue = v;
            best = rref::EngineText(m);
        }
    }
    return best;
}

// Plays the engine (to move in `start`) against the solver's best defence
// until the defender has no move; every engine move must keep the win.
void ExpectConversion(const zt::ReferenceTables& reference, const std::string& start) {
    const bool engineWhite = start[32] == 'w';
    const int32_t value = reference.Value(start);
    ASSERT_NE(value, 0);
    ASSERT_TRUE(engineWhite ? value > 10000 : value < -10000) << "not a win for the side to move: " << start;
    const int limit = 20000 - (engineWhite ? value : -value);  // plies to the end under best play
    EXPECT_GE(limit, 7) << "a conversion of a few moves at least";
    zt::StdoutCapture capture;
    SetupBoard(start.c_str());
    SetTimeControl(1, 0);
    int plies = 0;
    for (;; ++plies) {
        ASSERT_LE(plies, limit + 1) << start;
        SetTime(60000, 60000);
        char* move = Think();
        ASSERT_NE(move, nullptr);
        const std::string after = zt::EnginePositionText();
        ++plies;
        const rref::Position q = rref::FromText(after);
        if (rref::Generator(q).LegalMoves().empty()) break;  // the defender has no move (or no piece) left
        const int32_t v = reference.Value(after);
        ASSERT_TRUE(engineWhite ? v > 10000 : v < -10000) << "the win slipped after " << move << " in " << after;
        MakeMove(DefenderMove(reference, after).c_str());
        ASSERT_FALSE(OutOfStep());
    }
    EXPECT_LE(plies, limit);
    EXPECT_EQ(capture.Text().find("Error"), std::string::npos);
    printf("%s: won in %d plies (%d under best play)\n", start.c_str(), plies, limit);
}

}  // namespace

// The position of a material with the longest win for the side to move.
std::string LongestWin(const zt::ReferenceTables& reference, const std::string& material, char side) {
    std::string best;
    int bestPlies = -1;
    std::string text(32, '.');
    auto place = [&](auto& self, size_t k) -> void {
        if (k == material.size()) {
            const std::string position = text + side;
            const int32_t v = reference.Value(position);
            const int32_t mine = side == 'w' ? v : -v;
            if (mine > 10000 && 20000 - mine > bestPlies) {
                bestPlies = 20000 - mine;
                best = position;
            }
            return;
        }
        for (int s = 0; s < 32; ++s) {
            if (text[s] != '.' || (material[k] == 'w' && s < 4) || (material[k] == 'b' && s >= 28)) continue;
            text[s] = material[k];
            self(self, k + 1);
            text[s] = '.';
        }
    };
    place(place, 0);
    return best;
}

TEST_F(ZetpelSolvedTables, EngineConvertsWonEndings) {
    // The longest wins of a king against a man, of the same turned (the
    // engine then has the king as Black and reads the table turned), and of
    // two pieces against one on either side.
    const std::pair<const char*, char> endings[] = {{"Wb", 'w'}, {"wB", 'b'}, {"WWb", 'w'}, {"Wwb", 'w'}, {"wBB", 'b'}};
    for (const auto& [material, side] : endings) {
        const std::string p = LongestWin(*reference_, material, side);
        SCOPED_TRACE(p);
        ExpectConversion(*reference_, p);
    }
}

namespace {

// A plain forward search over the reference rules, for checking the plies the
// solver gives: the side to move (ref's "white") wins within `depth` plies.
bool Loses(const ref::Position& p, int depth);
bool Wins(const ref::Position& p, int depth) {
    if (depth <= 0) return false;
    for (const ref::Position& s : ref::Successors(p, ref::Rules{ref::Moves::Russian, false}))
        if (Loses(ref::Flip(s), depth - 1)) return true;
    return false;
}
bool Loses(const ref::Position& p, int depth) {
    const std::vector<ref::Position> next = ref::Successors(p, ref::Rules{ref::Moves::Russian, false});
    if (next.empty()) return true;
    if (depth <= 0) return false;
    for (const ref::Position& s : next)
        if (!Wins(ref::Flip(s), depth - 1)) return false;
    return true;
}

}  // namespace

TEST_F(ZetpelSolvedTables, SolverPliesAgreeWithAForwardSearch) {
    // Every king-against-man position, either side to move: a win in p plies
    // is found by a forward search of p plies and not of p - 2; a loss in p
    // plies is forced within p and not within p - 2.
    int checked = 0;
    for (int king = 0; king < 32; ++king)
        for (int man = 0; man < 28; ++man) {
            if (king == man) continue;
            ref::Position p = ref::EmptyPosition();
            p.sq[king] = 'W';
            p.sq[man] = 'b';
            for (const ref::Position& q : {p, ref::Flip(p)}) {
                const ref::Value v = reference_->Solver().ValueOf(q);
                const int plies = reference_->Solver().PliesOf(q);
                if (v == ref::Win) {
                    ASSERT_TRUE(Wins(q, plies)) << ref::PositionText(q) << " " << plies;
                    ASSERT_FALSE(Wins(q, plies - 2)) << ref::PositionText(q) << " " << plies;
                    ++checked;
                } else if (v == ref::Loss) {
                    ASSERT_TRUE(Loses(q, plies)) << ref::PositionText(q) << " " << plies;
                    if (plies >= 2) {
                        ASSERT_FALSE(Loses(q, plies - 2)) << ref::PositionText(q) << " " << plies;
                    }
                    ++checked;
                } else {
                    ASSERT_FALSE(Wins(q, 7)) << ref::PositionText(q);
                }
            }
        }
    EXPECT_GT(checked, 500);
}

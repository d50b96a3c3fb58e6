// Zetpel's endgame table files: the loading lines on standard output for
// missing, short, long and damaged files, the lookups and their turned
// forms on synthetic tables, and real tables written from the independent
// reference solver.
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

// The loading output of one engine reset.
std::string ResetOutput() {
    zt::StdoutCapture capture;
    ResetEngine();
    return capture.Text();
}

void Place(const std::string& text) {
    ResetBoard();
    ASSERT_EQ(SetupPosition(text.c_str()), 0);
}

int Sq(const char* name) { return SquareIndexOf(CellOfName(name)); }

// Where a value sits in E3.egt, by the file's loop order.
int E3FileOffset(int k1, int kl, int k2, int s1, int sl, int s2, int side) {
    return (((((((1 - k1) * 2 + (1 - kl)) * 2 + (1 - k2)) * 32 + s1) * 32 + sl) * 32 + s2) * 2) + side;
}

class ZetpelTableFiles : public ::testing::Test {
protected:
    void SetUp() override { FreeTables(); }
    void TearDown() override { FreeTables(); }
    zt::TempRunTree tree_;
};

}  // namespace

TEST_F(ZetpelTableFiles, MissingFolderPrintsNothing) {
    tree_.RemoveTableFolder();
    EXPECT_EQ(ResetOutput(), "");
    EXPECT_EQ(tableKingVsMan, nullptr);
    EXPECT_EQ(tableManVsMan, nullptr);
    EXPECT_EQ(tableTwoVsOne, nullptr);
    // The general evaluator serves the ending then.
    EXPECT_EQ(EvaluatorTable[MaterialIndex(1, 0, 0, 1)], &EvaluateEnding);
}

TEST_F(ZetpelTableFiles, ShortLongAndDamagedFiles) {
    struct Table {
        const char* file;
        const char* name;
        size_t values;
        int32_t** table;
    };
    const Table tables[] = {
        {"EK1vs1.egt", "EK1vs1", 1792, &tableKingVsMan},
        {"E1vs1.egt", "E1vs1", 1568, &tableManVsMan},
        {"E3.egt", "E3", 524288, &tableTwoVsOne},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.file);
        const std::string path = tree_.TablePath(t.file);
        const std::string loading = std::string("Loading ") + t.name + " ...\n";
        const std::string error = loading + "Error file format " + t.file + "\n";

        // One value short: the error line, no "done.", the table stays absent.
        zt::WriteValues(path, std::vector<int32_t>(t.values - 1, 0));
        EXPECT_EQ(ResetOutput(), error);
        EXPECT_EQ(*t.table, nullptr);

        // A value out of range is a format error too.
        std::vector<int32_t> values(t.values, 0);
        values[t.values / 2] = -1000000;
        zt::WriteValues(path, values);
        EXPECT_EQ(ResetOutput(), error);
        EXPECT_EQ(*t.table, nullptr);

        // A longer file is accepted (the rest is not read); the next reset
        // leaves a loaded table alone.
        values.assign(t.values + 5, 999999);
        zt::WriteValues(path, values);
        EXPECT_EQ(ResetOutput(), loading + "done.\n");
        EXPECT_NE(*t.table, nullptr);
        EXPECT_EQ(ResetOutput(), "");
        FreeTables();
        std::filesystem::remove(path);
    }
}

TEST_F(ZetpelTableFiles, ForeCastLineForAValueBelowTheDecisiveScale) {
    std::vector<int32_t> values(1 << 19, 0);
    // First piece a king on h8 (3), lone piece a man on d4 (17), second piece
    // a king on e1 (30), White to move.
    values[E3FileOffset(1, 0, 1, 3, 17, 30, 1)] = 5000;
    values[E3FileOffset(0, 1, 0, 9, 0, 31, 0)] = -20000;  // decisive: no line
    zt::WriteValues(tree_.TablePath("E3.egt"), values);
    EXPECT_EQ(ResetOutput(), "Loading E3 ...\nError ForeCast 5000  1 0 1 3 17 30\ndone.\n");
    // The value is kept.
    Place(Position({"h8W", "d4b", "e1W"}, 'w'));
    EXPECT_EQ(Evaluate(kWhite), 5000);
}

TEST_F(ZetpelTableFiles, LookupsReadTheFilePositionsOfTheirPieces) {
    // Every value names its own loop position, so a lookup shows which file
    // entry it read.
    zt::WriteValues(tree_.TablePath("EK1vs1.egt"),
                    zt::KingVsManValues([](int side, int king, int man) { return side * 10000 + king * 100 + man + 1; }));
    zt::WriteValues(tree_.TablePath("E1vs1.egt"), zt::ManVsManValues([](int side, int white, int black) {
                        return side * 10000 + white * 100 + black + 1;
                    }));
    std::vector<int32_t> e3(1 << 19);
    for (size_t i = 0; i < e3.size(); ++i) e3[i] = 10000 + static_cast<int32_t>(i);
    zt::WriteValues(tree_.TablePath("E3.egt"), e3);
    ResetOutput();
    ASSERT_NE(tableTwoVsOne, nullptr);

    struct Case {
        const char* name;
        std::string position;
        int side;
        int32_t expected;
    };
    const Case cases[] = {
        {"king against man, White to move", Position({"d4W", "c5b"}, 'w'), kWhite, 10000 + Sq("d4") * 100 + Sq("c5") + 1},
        {"king against man, Black to move", Position({"d4W", "c5b"}, 'b'), kBlack, Sq("d4") * 100 + Sq("c5") + 1},
        // Man against king: the board turned (square i becomes 31 - i) with
        // the king's side not to move when White is to move, negated.
        {"man against king, White to move", Position({"f4w", "e5B"}, 'w'), kWhite,
         -((31 - Sq("e5")) * 100 + (31 - Sq("f4")) + 1)},
        {"man against king, Black to move", Position({"f4w", "e5B"}, 'b'), kBlack,
         -(10000 + (31 - Sq("e5")) * 100 + (31 - Sq("f4")) + 1)},
        {"man against man", Position({"e3w", "d6b"}, 'b'), kBlack, Sq("e3") * 100 + Sq("d6") + 1},
        {"man against man, White to move", Position({"a7w", "h2b"}, 'w'), kWhite, 10000 + Sq("a7") * 100 + Sq("h2") + 1},
        {"two against one", Position({"b8W", "g3w", "a1B"}, 'w'), kWhite,
         10000 + E3FileOffset(1, 1, 0, Sq("b8"), Sq("a1"), Sq("g3"), 1)},
        {"two against one, Black to move", Position({"c1w", "b2B", "f2W"}, 'b'), kBlack,
         10000 + E3FileOffset(1, 1, 0, Sq("f2"), Sq("b2"), Sq("c1"), 0)},
        // One against two: Black's pieces first and second, every square
        // turned, the side bit set when Black is to move, negated.
        {"one against two", Position({"d8B", "h6b", "c3w"}, 'b'), kBlack,
         -(10000 + E3FileOffset(1, 0, 0, 31 - Sq("d8"), 31 - Sq("c3"), 31 - Sq("h6"), 1))},
        {"one against two, White to move", Position({"d8B", "h6b", "c3W"}, 'w'), kWhite,
         -(10000 + E3FileOffset(1, 1, 0, 31 - Sq("d8"), 31 - Sq("c3"), 31 - Sq("h6"), 0))},
        // A black man on its crowning row is in no file: a draw.
        {"entry the file does not hold", Position({"d4W", "c1b"}, 'w'), kWhite, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.position);
        EXPECT_EQ(Evaluate(c.side), c.expected);
    }
}

// ---- Tables written from the reference solver ------------------------------------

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
            std::string text = rref::MoveText(m);
            if (!text.empty() && text.back() == '+') text.pop_back();
            best = text;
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

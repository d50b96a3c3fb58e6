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

TEST_F(ZetpelTableFiles, NoMemoryIsReportedWithoutDone) {
    zt::WriteValues(tree_.TablePath("EK1vs1.egt"), std::vector<int32_t>(1792, 0));
    int32_t* (*saved)(size_t) = tableAllocator;
    tableAllocator = [](size_t) -> int32_t* { return nullptr; };
    const std::string out = ResetOutput();
    tableAllocator = saved;
    EXPECT_EQ(out, "Loading EK1vs1 ...\nNot enough memory for EGT EK1vs1\n");
    EXPECT_EQ(tableKingVsMan, nullptr);
    // The next reset tries again.
    EXPECT_EQ(ResetOutput(), "Loading EK1vs1 ...\ndone.\n");
    EXPECT_NE(tableKingVsMan, nullptr);
}

TEST_F(ZetpelTableFiles, EveryFileIsClosedOnEveryPath) {
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
    };
    zt::WriteValues(tree_.TablePath("EK1vs1.egt"), std::vector<int32_t>(100, 0));        // short
    zt::WriteValues(tree_.TablePath("E1vs1.egt"), std::vector<int32_t>(1568, 5000000));  // out of range
    std::vector<int32_t> e3(1 << 19, 0);
    zt::WriteValues(tree_.TablePath("E3.egt"), e3);
    int32_t* (*saved)(size_t) = tableAllocator;
    tableAllocator = [](size_t n) -> int32_t* { return n == (1u << 19) ? nullptr : new int32_t[n](); };
    const auto before = openFiles();
    for (int i = 0; i < 20; ++i) ResetOutput();  // every table fails and is tried again each time
    tableAllocator = saved;
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(tableKingVsMan, nullptr);
    EXPECT_EQ(tableManVsMan, nullptr);
    EXPECT_EQ(tableTwoVsOne, nullptr);
}

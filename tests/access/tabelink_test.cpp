// The database object of Tabelink.dll, driven through its table of
// operations as the host and the engines drive it, on table files written
// here into a temporary run tree.
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "access_fixture.h"
#include "host_bridge.h"

using namespace access_test;

namespace {

// Every rule set with its folder, extension and whether it is a give-away game.
struct RuleCase {
    const char* rule;
    const char* folder;
    const char* ext;
    bool giveAway;
};
const RuleCase kRuleSets[] = {
    {"russian", "Vorantex", "ed", false},
    {"russianlosers", "Vorantex Losers", "led", true},
    {"brazil", "Vorantex Brazil", "bed", false},
    {"brazillosers", "Vorantex Brazil Losers", "lbed", true},
    {"pool", "Vorantex Pool", "ped", false},
    {"poollosers", "Vorantex Pool Losers", "lped", true},
    {"checkers", "Vorantex Checkers", "ced", false},
    {"checkerslosers", "Vorantex Checkers Losers", "lced", true},
};

const Board kKingAgainstKing = {{9, SideToMoveKing}, {22, OtherSideKing}};
const Board kMoverHasNothing = {{22, OtherSideKing}, {13, OtherSideMan}};
const Board kOtherHasNothing = {{9, SideToMoveKing}, {13, SideToMoveMan}};

class TabelinkTest : public ::testing::Test {
protected:
    RunTree tree;
    plat::MessageBoxRecorder boxes;
    Tabelink* db = NewDatabase();
};

// ---- The object and its operations -----------------------------------------

TEST(TabelinkLayout, OperationsSitInTheirSlots) {
    // The engines reach each operation by its position in the table.
    EXPECT_EQ(offsetof(TabelinkOps, Load), 0 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetBaseName), 1 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetResultByIndex), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetResultByTable), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetResult), 4 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetTableRanked), 5 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetTable), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, PassThrough), 7 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetIndex), 8 * sizeof(void*));
    EXPECT_EQ(offsetof(TabelinkOps, GetIndex2), 9 * sizeof(void*));
    EXPECT_EQ(sizeof(TabelinkOps), 10 * sizeof(void*));
    EXPECT_EQ(offsetof(Tabelink, ops), 0u);
}

TEST_F(TabelinkTest, EveryOperationIsBound) {
    const void* const* slots = reinterpret_cast<const void* const*>(db->ops);
    for (int i = 0; i < 10; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

TEST_F(TabelinkTest, NotImplementedOperationsShowTheirBoxAndReturnANeutralValue) {
    struct Case {
        const char* text;
        int64_t result;
        int64_t (*call)(Tabelink*);
    };
    const Case cases[] = {
        {"GetResult(table, index, flags) is not implemented yet", 32000,
         [](Tabelink* t) -> int64_t { return t->ops->GetResultByIndex(t, 3, 12345, 0); }},
        {"GetResult(table2, flags) is not implemented yet", 32000,
         [](Tabelink* t) -> int64_t { return t->ops->GetResultByTable(t, 3, 0); }},
        {"GetTable() with rank is not supported by this ED", 0,
         [](Tabelink* t) -> int64_t { return t->ops->GetTableRanked(t, 1, 1, 0, 0, 7); }},
        {"GetTable() is not implemented yet", 0,
         [](Tabelink* t) -> int64_t { return t->ops->GetTable(t, 1, 1, 0, 0); }},
        {"GetIndex() is not implemented yet", 0,
         [](Tabelink* t) -> int64_t { return static_cast<int64_t>(t->ops->GetIndex(t, 5)); }},
        {"GetIndex() is not implemented yet", 0,
         [](Tabelink* t) -> int64_t { return static_cast<int64_t>(t->ops->GetIndex2(t, 5)); }},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        EXPECT_EQ(c.call(db), c.result) << c.text;
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Tabelink error");
        EXPECT_EQ(shown[0].flags, static_cast<unsigned>(plat::MB_OK));
    }
}

TEST_F(TabelinkTest, BoxFromASearchThreadIsRecordedWithoutBlocking) {
    int32_t result = -1;
    std::thread search([&] { result = db->ops->GetTable(db, 0, 0, 0, 0); });
    search.join();
    EXPECT_EQ(result, 0);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "GetTable() is not implemented yet");
}

TEST_F(TabelinkTest, BaseNameAndPassThrough) {
    EXPECT_STREQ(db->ops->GetBaseName(db), "Vorantex");
    EXPECT_EQ(std::string(db->ops->GetBaseName(db)).find("nocaptures"), std::string::npos);
    for (int32_t x : {0, 1, -1, 32000, INT32_MAX, INT32_MIN}) EXPECT_EQ(db->ops->PassThrough(db, x), x);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(TabelinkEntry, GetEGDB_impFillsTheOutPointerAndToleratesNull) {
    RunTree tree;
    GetEGDB_imp_t entry = BindTabelink();
    Tabelink* out = nullptr;
    Tabelink* returned = entry(&out);
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(out, returned);
    Tabelink* withoutOut = entry(nullptr);
    ASSERT_NE(withoutOut, nullptr);
    EXPECT_NE(withoutOut, returned);  // every call makes a new object
    EXPECT_STREQ(withoutOut->ops->GetBaseName(withoutOut), "Vorantex");
}

// ---- Probes before any Load --------------------------------------------------

TEST_F(TabelinkTest, FreshObjectAnswersOnlyBoardsWithASideWithoutPieces) {
    EXPECT_EQ(Probe(db, kMoverHasNothing.data()), -10000);
    EXPECT_EQ(Probe(db, kOtherHasNothing.data()), 10000);
    EXPECT_EQ(Probe(db, Board{}.data()), -10000);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000);
    EXPECT_EQ(Probe(db, nullptr), 32000);
}

// ---- Load: names, folders, extensions -----------------------------------------

TEST_F(TabelinkTest, EachRuleSetReadsItsOwnFolderAndExtension) {
    for (const RuleCase& r : kRuleSets) {
        // The right file in the right folder, and decoys of other rule sets.
        tree.WriteFile(r.folder, FileName(1, 1, 0, 0, r.ext), FilledTable(1, 1, 0, 0, 1));
    }
    for (const RuleCase& r : kRuleSets) {
        Tabelink* fresh = NewDatabase();
        EXPECT_EQ(Load(fresh, r.rule), 2) << r.rule;
        EXPECT_EQ(Probe(fresh, kKingAgainstKing.data()), 10000) << r.rule;
    }
}

TEST_F(TabelinkTest, FileOfAnotherExtensionInTheFolderIsNotRead) {
    tree.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 1));
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ped"), FilledTable(1, 1, 0, 0, 1));
    EXPECT_EQ(Load(db, "pool"), 0);
    EXPECT_EQ(Load(db, "russian"), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000);
}

TEST_F(TabelinkTest, UnknownRuleNamesLoadNothingAndChangeNothing) {
    tree.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ped"), FilledTable(1, 1, 0, 0, 2));
    for (const char* name : {"Pool", "POOL", "pool ", " pool", "", "ped", "Vorantex Pool", "russianloser"})
        EXPECT_EQ(Load(db, name), 0) << name;
    EXPECT_EQ(Load(db, nullptr), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000);
    ASSERT_EQ(Load(db, "pool"), 2);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), -10000);
    // An unknown name afterwards leaves the loaded rule set answering.
    EXPECT_EQ(Load(db, "Pool"), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), -10000);
}

TEST_F(TabelinkTest, MissingFolderLoadsNothingAndProbesHaveNoAnswer) {
    EXPECT_EQ(Load(db, "pool"), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000);
    EXPECT_EQ(Probe(db, Board{{9, SideToMoveKing}, {22, OtherSideKing}, {23, OtherSideMan}}.data()), 32000);
    EXPECT_EQ(Probe(db, kMoverHasNothing.data()), -10000);
    EXPECT_EQ(Probe(db, kOtherHasNothing.data()), 10000);
    EXPECT_TRUE(boxes.Boxes().empty());  // a missing file is silent
}

TEST_F(TabelinkTest, LoadReturnsTheLargestPieceCountAndSevenPiecesHaveNoAnswer) {
    // The smallest six-piece table: five kings against one.
    tree.WriteFile("Vorantex", FileName(5, 1, 0, 0, "ed"), FilledTable(5, 1, 0, 0, 1));
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 0));
    EXPECT_EQ(Load(db, "russian"), 6);
    const Board six = {{0, SideToMoveKing}, {1, SideToMoveKing}, {2, SideToMoveKing},
                       {3, SideToMoveKing}, {4, SideToMoveKing}, {31, OtherSideKing}};
    EXPECT_EQ(Probe(db, six.data()), 10000);
    const Board seven = {{0, SideToMoveKing}, {1, SideToMoveKing}, {2, SideToMoveKing}, {3, SideToMoveKing},
                         {4, SideToMoveKing}, {30, OtherSideKing}, {31, OtherSideKing}};
    EXPECT_EQ(Probe(db, seven.data()), 32000);
    // A split of at most six pieces without a file has no answer either.
    EXPECT_EQ(Probe(db, Board{{9, SideToMoveKing}, {22, OtherSideKing}, {23, OtherSideKing}}.data()), 32000);
}

TEST_F(TabelinkTest, SecondLoadOfTheSameRuleSetAddsOnlyMissingFiles) {
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 1));
    ASSERT_EQ(Load(db, "russian"), 2);
    // A file that appears later is found under the same extension ("ed");
    // a table already loaded is kept.
    tree.WriteFile("Vorantex", FileName(2, 1, 0, 0, "ed"), FilledTable(2, 1, 0, 0, 2));
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 2));
    EXPECT_EQ(Load(db, "russian"), 3);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    EXPECT_EQ(Probe(db, Board{{9, SideToMoveKing}, {10, SideToMoveKing}, {22, OtherSideKing}}.data()), -10000);
}

// ---- Values, bit order and index -------------------------------------------------

TEST_F(TabelinkTest, KingAgainstKingAnswersTheStoredValueOfEveryPlacement) {
    auto value = [](uint64_t x) { return static_cast<int>((x * 7 + x / 5) % 3); };
    tree.WriteFile("Vorantex Checkers", FileName(1, 1, 0, 0, "ced"), PackedTable(SplitSize(1, 1, 0, 0), value));
    ASSERT_EQ(SplitBytes(1, 1, 0, 0), 248u);
    ASSERT_EQ(Load(db, "checkers"), 2);
    const int32_t expected[3] = {0, 10000, -10000};
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (a == b) continue;
            const Board board = {{a, SideToMoveKing}, {b, OtherSideKing}};
            ASSERT_EQ(Probe(db, board.data()), expected[value(KingKingIndex(a, b))]) << a << " " << b;
        }
    }
}

TEST_F(TabelinkTest, ManAgainstKingUsesTheSplitWithMenAndItsIndex) {
    auto value = [](uint64_t x) { return static_cast<int>((x / 3) % 3); };
    tree.WriteFile("Vorantex Pool", FileName(0, 1, 1, 0, "ped"), PackedTable(SplitSize(0, 1, 1, 0), value));
    tree.WriteFile("Vorantex Pool", FileName(1, 0, 0, 1, "ped"), FilledTable(1, 0, 0, 1, 0));
    ASSERT_EQ(Load(db, "pool"), 2);
    const int32_t expected[3] = {0, 10000, -10000};
    for (int m = 4; m < 32; ++m) {
        for (int k = 0; k < 32; ++k) {
            if (k == m) continue;
            const Board board = {{m, SideToMoveMan}, {k, OtherSideKing}};
            ASSERT_EQ(Probe(db, board.data()), expected[value(ManKingIndex(m, k))]) << m << " " << k;
        }
    }
    // The twin split (king against man) is a table of its own: all draws.
    EXPECT_EQ(Probe(db, Board{{0, SideToMoveKing}, {27, OtherSideMan}}.data()), 0);
}

// Engines send 4 for an empty square. A board with any other code that is
// not a piece code was built wrongly: it has no answer, even when it would
// otherwise read as a side without pieces (32 bytes of 0xFF, or of 0).
TEST_F(TabelinkTest, SquareCodesOtherThanPiecesAndFourHaveNoAnswer) {
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 1));
    ASSERT_EQ(Load(db, "russian"), 2);
    // The same boards with 4 on their empty squares do answer.
    ASSERT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    ASSERT_EQ(Probe(db, kMoverHasNothing.data()), -10000);
    ASSERT_EQ(Probe(db, kOtherHasNothing.data()), 10000);

    for (const uint8_t code : {0, 3, 5, 6, 7, 8, 11, 12, 255}) {
        SCOPED_TRACE(static_cast<int>(code));
        Board whole = Board{};
        for (uint8_t& c : whole.b) c = code;
        EXPECT_EQ(Probe(db, whole.data()), 32000) << "every square";
        for (const Board* valid : {&kKingAgainstKing, &kMoverHasNothing, &kOtherHasNothing}) {
            for (const int square : {0, 17, 31}) {
                Board one = *valid;
                ASSERT_EQ(one.b[square], EmptyProbeSquare);
                one.b[square] = code;
                EXPECT_EQ(Probe(db, one.data()), 32000) << "square " << square;
            }
        }
    }
}

// ---- Rule sets kept apart ----------------------------------------------------------

TEST_F(TabelinkTest, EachLoadAnswersFromItsOwnRuleSet) {
    tree.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ped"), FilledTable(1, 1, 0, 0, 1));
    tree.WriteFile("Vorantex Pool", FileName(2, 1, 0, 0, "ped"), FilledTable(2, 1, 0, 0, 1));
    tree.WriteFile("Vorantex Checkers", FileName(1, 1, 0, 0, "ced"), FilledTable(1, 1, 0, 0, 2));
    const Board threeKings = {{9, SideToMoveKing}, {10, SideToMoveKing}, {22, OtherSideKing}};

    EXPECT_EQ(Load(db, "pool"), 3);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    EXPECT_EQ(Probe(db, threeKings.data()), 10000);

    // Another game's engine: its own tables and its own piece count, never
    // the pool answers.
    EXPECT_EQ(Load(db, "checkers"), 2);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), -10000);
    EXPECT_EQ(Probe(db, threeKings.data()), 32000);

    EXPECT_EQ(Load(db, "brazil"), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000);

    // Back to pool: its tables are still there.
    EXPECT_EQ(Load(db, "pool"), 3);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    EXPECT_EQ(Probe(db, threeKings.data()), 10000);
}

TEST_F(TabelinkTest, SideWithoutPiecesHasWonInGiveAwayRuleSets) {
    for (const RuleCase& r : kRuleSets) {
        ASSERT_EQ(Load(db, r.rule), 0) << r.rule;  // no files: only these answers
        EXPECT_EQ(Probe(db, kMoverHasNothing.data()), r.giveAway ? 10000 : -10000) << r.rule;
        EXPECT_EQ(Probe(db, kOtherHasNothing.data()), r.giveAway ? -10000 : 10000) << r.rule;
        EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 32000) << r.rule;
    }
}

TEST_F(TabelinkTest, GiveAwayTablesAnswerTheirStoredValues) {
    tree.WriteFile("Vorantex Losers", FileName(1, 1, 0, 0, "led"), FilledTable(1, 1, 0, 0, 1));
    ASSERT_EQ(Load(db, "russianlosers"), 2);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    EXPECT_EQ(Probe(db, kMoverHasNothing.data()), 10000);
}

// ---- Bad files ---------------------------------------------------------------------

TEST_F(TabelinkTest, FilesThatCannotBeUsedWholeAreRefusedWithAMessage) {
    const size_t bytes = SplitBytes(1, 1, 0, 0);
    std::vector<uint8_t> withThreeFirst = FilledTable(1, 1, 0, 0, 1);
    withThreeFirst[0] = 0x57;  // index 0 holds 3
    std::vector<uint8_t> withThreeLast = FilledTable(1, 1, 0, 0, 0);
    withThreeLast.back() = 0xC0;  // the last index holds 3
    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty with directory = true
        bool directory;
    };
    const Case cases[] = {
        {"one byte short", std::vector<uint8_t>(bytes - 1, 0x55), false},
        {"empty", {}, false},
        {"a folder in place of the file", {}, true},
        {"a value 3 at the first index", withThreeFirst, false},
        {"a value 3 at the last index", withThreeLast, false},
    };
    for (const Case& c : cases) {
        RunTree own;  // a fresh tree for each case
        boxes.Clear();
        if (c.directory)
            fs::create_directories(own.EdFolder("Vorantex Pool") / FileName(1, 1, 0, 0, "ped"));
        else
            own.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ped"), c.file);
        Tabelink* fresh = NewDatabase();
        EXPECT_EQ(Load(fresh, "pool"), 0) << c.what;
        EXPECT_EQ(Probe(fresh, kKingAgainstKing.data()), 32000) << c.what;
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].caption, "Tabelink error");
        EXPECT_NE(shown[0].text.find("..\\ED\\Vorantex Pool\\21100.ped"), std::string::npos) << shown[0].text;
    }
}

TEST_F(TabelinkTest, BadFileDoesNotRaiseThePieceCount) {
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 1));
    std::vector<uint8_t> shortThree = FilledTable(2, 1, 0, 0, 1);
    shortThree.resize(shortThree.size() / 2);
    tree.WriteFile("Vorantex", FileName(2, 1, 0, 0, "ed"), shortThree);
    EXPECT_EQ(Load(db, "russian"), 2);
    EXPECT_EQ(Probe(db, Board{{9, SideToMoveKing}, {10, SideToMoveKing}, {22, OtherSideKing}}.data()), 32000);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), 10000);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(TabelinkTest, LongerFileIsReadUpToItsTable) {
    std::vector<uint8_t> file = FilledTable(1, 1, 0, 0, 2);
    file.insert(file.end(), 100, 0xFF);  // trailing bytes, value 3 everywhere
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), file);
    EXPECT_EQ(Load(db, "russian"), 2);
    EXPECT_EQ(Probe(db, Board{{31, SideToMoveKing}, {30, OtherSideKing}}.data()), -10000);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// ---- Boards outside the form the tables cover ---------------------------------------------

TEST_F(TabelinkTest, BoardsOutsideTheValidFormHaveNoAnswer) {
    tree.WriteFile("Vorantex", FileName(0, 1, 1, 0, "ed"), FilledTable(0, 1, 1, 0, 1));
    tree.WriteFile("Vorantex", FileName(1, 0, 0, 1, "ed"), FilledTable(1, 0, 0, 1, 1));
    tree.WriteFile("Vorantex", FileName(0, 0, 1, 1, "ed"), FilledTable(0, 0, 1, 1, 1));
    ASSERT_EQ(Load(db, "russian"), 2);
    // Valid neighbours of the invalid boards below do answer.
    EXPECT_EQ(Probe(db, Board{{4, SideToMoveMan}, {20, OtherSideKing}}.data()), 10000);
    EXPECT_EQ(Probe(db, Board{{27, OtherSideMan}, {20, SideToMoveKing}}.data()), 10000);
    std::vector<Board> invalid;
    for (int s = 0; s < 4; ++s) invalid.push_back(Board{{s, SideToMoveMan}, {20, OtherSideKing}});
    for (int s = 28; s < 32; ++s) invalid.push_back(Board{{s, OtherSideMan}, {20, SideToMoveKing}});
    invalid.push_back(Board{{0, SideToMoveMan}, {31, OtherSideMan}});
    // A man on a crowning square makes the board invalid even when one side
    // has no other piece.
    invalid.push_back(Board{{2, SideToMoveMan}});
    invalid.push_back(Board{{29, OtherSideMan}, {20, SideToMoveKing}, {21, SideToMoveKing}});
    // More pieces than any table holds, on both sides.
    Board full = Board{};
    for (int s = 0; s < 32; ++s) full.b[s] = s < 16 ? OtherSideKing : SideToMoveKing;
    invalid.push_back(full);
    for (size_t i = 0; i < invalid.size(); ++i) EXPECT_EQ(Probe(db, invalid[i].data()), 32000) << "case " << i;
}

// A side without pieces is answered before the piece count is looked at: a
// side to move without pieces against seven kings has lost, the other way
// round it has won, whatever tables are loaded. Only boards with pieces on
// both sides have no answer beyond six pieces.
TEST_F(TabelinkTest, SideWithoutPiecesIsAnsweredBeforeThePieceCount) {
    Board sevenKings = Board{};
    for (int s = 20; s < 27; ++s) sevenKings.b[s] = OtherSideKing;
    Board sevenMen = Board{};
    for (int s = 4; s < 11; ++s) sevenMen.b[s] = SideToMoveMan;
    Board twelveMen = Board{};
    for (int s = 0; s < 12; ++s) twelveMen.b[s] = OtherSideMan;
    Board sevenAgainstOne = sevenKings;
    sevenAgainstOne.b[0] = SideToMoveKing;
    struct Case {
        const char* what;
        Board board;
        int32_t normal, giveAway;
    } const cases[] = {
        {"mover without pieces against seven kings", sevenKings, -10000, 10000},
        {"seven men against nothing", sevenMen, 10000, -10000},
        {"mover without pieces against twelve men", twelveMen, -10000, 10000},
        {"seven kings against one king", sevenAgainstOne, 32000, 32000},
    };
    // Before any Load, after a Load of each kind with a full six-piece set's
    // largest table present, and after one with no files at all.
    tree.WriteFile("Vorantex", FileName(5, 1, 0, 0, "ed"), FilledTable(5, 1, 0, 0, 1));
    tree.WriteFile("Vorantex Losers", FileName(5, 1, 0, 0, "led"), FilledTable(5, 1, 0, 0, 1));
    struct Step {
        const char* rule;  // nullptr: no Load yet
        int32_t loaded;
        bool giveAway;
    } const steps[] = {{nullptr, 0, false}, {"russian", 6, false}, {"russianlosers", 6, true}, {"pool", 0, false}};
    for (const Step& step : steps) {
        if (step.rule) {
            ASSERT_EQ(Load(db, step.rule), step.loaded) << step.rule;
        }
        for (const Case& c : cases)
            EXPECT_EQ(Probe(db, c.board.data()), step.giveAway ? c.giveAway : c.normal)
                << c.what << " after " << (step.rule ? step.rule : "no Load");
    }
}

// ---- Threads ----------------------------------------------------------------------------

TEST_F(TabelinkTest, ProbesRunOnSeveralThreadsWhileObjectsAreCreated) {
    auto value = [](uint64_t x) { return static_cast<int>(x % 3); };
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), PackedTable(SplitSize(1, 1, 0, 0), value));
    ASSERT_EQ(Load(db, "russian"), 2);
    const int32_t expected[3] = {0, 10000, -10000};
    std::atomic<int> wrong{0};
    std::vector<std::thread> probes;
    for (int t = 0; t < 3; ++t) {
        probes.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int a = t; a < 32; a += 3) {
                    for (int b = 0; b < 32; ++b) {
                        if (a == b) continue;
                        const Board board = {{a, SideToMoveKing}, {b, OtherSideKing}};
                        if (Probe(db, board.data()) != expected[value(KingKingIndex(a, b))]) ++wrong;
                    }
                }
            }
        });
    }
    // The host and its tests may make objects while engines probe: the
    // index tables must not be rebuilt under the probes.
    GetEGDB_imp_t entry = BindTabelink();
    for (int i = 0; i < 20; ++i) EXPECT_NE(entry(nullptr), nullptr);
    for (auto& t : probes) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TabelinkTest, TablesOfALoadAreWholeBeforeProbesSeeThem) {
    // Beyond what callers do (they do not Load while probing), a probe that
    // races a Load of another rule set sees one rule set or the other, never
    // a table being read.
    tree.WriteFile("Vorantex", FileName(1, 1, 0, 0, "ed"), FilledTable(1, 1, 0, 0, 1));
    tree.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ped"), FilledTable(1, 1, 0, 0, 2));
    tree.WriteFile("Vorantex Pool", FileName(2, 1, 0, 0, "ped"), FilledTable(2, 1, 0, 0, 2));
    ASSERT_EQ(Load(db, "russian"), 2);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread prober([&] {
        const Board threeKings = {{9, SideToMoveKing}, {10, SideToMoveKing}, {22, OtherSideKing}};
        while (!done.load()) {
            const int32_t r = Probe(db, kKingAgainstKing.data());
            if (r != 10000 && r != -10000) ++wrong;
            const int32_t r3 = Probe(db, threeKings.data());
            if (r3 != 32000 && r3 != -10000) ++wrong;
        }
    });
    EXPECT_EQ(Load(db, "pool"), 3);
    done = true;
    prober.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Probe(db, kKingAgainstKing.data()), -10000);
}

}  // namespace

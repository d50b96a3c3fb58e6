// The ED_Pomix adapter, loaded from "..\Engines\" as the Pomix engines load
// it, first over a stand-in object that records its calls, then over a real
// Tabelink object.
#include <stdint.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access_fixture.h"

using namespace access_test;

namespace {

// The adapter loaded afresh (its stored object starts null) and freed after.
class Adapter {
public:
    // The path is relative, so it resolves only from the Program folder of a live RunTree; each
    // test builds its tree before its Adapter, and the Adapter is destroyed first.
    Adapter() {
        lib_ = plat::LoadLibrary("..\\Engines\\ED_Pomix.dll");
        if (!lib_) throw std::runtime_error("cannot load ED_Pomix.dll: " + plat::LastLibraryError());
        bind = plat::GetProc<EI_EGDB_I_t>(lib_, "EI_EGDB_I");
        probe = plat::GetProc<EdProbe_I_t>(lib_, "EdProbe_I");
        if (!bind || !probe) throw std::runtime_error("ED_Pomix.dll lacks an entry");
    }
    // Freeing the library is what lets a later Adapter start with no stored object, which
    // ReloadedAdapterStartsWithoutAnObject depends on.
    ~Adapter() { plat::FreeLibrary(lib_); }
    EI_EGDB_I_t bind;
    EdProbe_I_t probe;

private:
    plat::LibraryHandle lib_;
};

// A stand-in database object that records what the adapter asks of it.
struct FakeDatabase {
    Tabelink base;
    std::vector<std::string> calls;
    int32_t loadResult = 4;
    int32_t probeResult = -10000;
    const uint8_t* lastBoard = nullptr;
    int32_t lastFlags = -1;

    // The adapter passes back the address of base, the first member, and Of turns it into the
    // whole record.
    static FakeDatabase* Of(Tabelink* t) { return reinterpret_cast<FakeDatabase*>(t); }
    static int32_t EI_CALL Load(Tabelink* t, const char* rule) {
        Of(t)->calls.push_back(std::string("Load ") + rule);
        return Of(t)->loadResult;
    }
    static const char* EI_CALL GetBaseName(Tabelink* t) {
        Of(t)->calls.push_back("GetBaseName");
        return "Fake";
    }
    static int32_t EI_CALL GetResult(Tabelink* t, const uint8_t* board, int32_t flags) {
        Of(t)->calls.push_back("GetResult");
        Of(t)->lastBoard = board;
        Of(t)->lastFlags = flags;
        return Of(t)->probeResult;
    }
    // Only the Load, GetBaseName and GetResult entries are filled, the three calls these tests
    // expect of the adapter.
    static constexpr TabelinkOps kOps = {Load, GetBaseName, nullptr, nullptr, GetResult,
                                         nullptr, nullptr, nullptr, nullptr, nullptr};
    FakeDatabase() { base.ops = &kOps; }
};

// Square 9 holds the mover's king and square 22 the other side's king; the next two boards each
// leave one side without pieces.
const Board kKingAgainstKing = {{9, SideToMoveKing}, {22, OtherSideKing}};
const Board kMoverHasNothing = {{22, OtherSideKing}};
const Board kOtherHasNothing = {{9, SideToMoveKing}};

TEST(EdPomix, CallsLoadWithTheRuleWordThenGetBaseNameAndProbesSlotFour) {
    RunTree tree;
    Adapter adapter;
    FakeDatabase fake;
    // Binding calls Load with the rule word and then GetBaseName, in that order, and returns what
    // Load returned.
    EXPECT_EQ(adapter.bind("brazil", &fake.base), 4);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Load brazil", "GetBaseName"}));
    fake.calls.clear();
    // The probe hands over the caller's own board pointer, with flags 0, and returns GetResult's
    // value unchanged.
    EXPECT_EQ(adapter.probe(kKingAgainstKing.data()), -10000);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"GetResult"});
    EXPECT_EQ(fake.lastBoard, kKingAgainstKing.data());
    EXPECT_EQ(fake.lastFlags, 0);
}

TEST(EdPomix, ProbeBeforeAnyBindingHasNoAnswer) {
    RunTree tree;
    Adapter adapter;
    // Without an object, even a board where the mover has nothing gets 32000, not a win or loss.
    EXPECT_EQ(adapter.probe(kKingAgainstKing.data()), 32000);
    EXPECT_EQ(adapter.probe(kMoverHasNothing.data()), 32000);
}

TEST(EdPomix, NullObjectInAFreshProcessGivesZeroAndNoAnswers) {
    RunTree tree;
    Adapter adapter;
    EXPECT_EQ(adapter.bind("pool", nullptr), 0);
    EXPECT_EQ(adapter.probe(kKingAgainstKing.data()), 32000);
    EXPECT_EQ(adapter.probe(kMoverHasNothing.data()), 32000);
    EXPECT_EQ(adapter.probe(kOtherHasNothing.data()), 32000);
}

TEST(EdPomix, NullObjectAfterAnObjectGivesZeroNotTheEarlierCount) {
    RunTree tree;
    Adapter adapter;
    FakeDatabase fake;
    ASSERT_EQ(adapter.bind("pool", &fake.base), 4);
    EXPECT_EQ(adapter.bind("pool", nullptr), 0);
    EXPECT_EQ(adapter.probe(kKingAgainstKing.data()), 32000);
    // Both recorded calls come from the first binding, so the probe never reached GetResult.
    EXPECT_TRUE(fake.calls.size() == 2u);  // no probe reached the old object
}

TEST(EdPomix, DatabaseWithoutTablesOfTheRuleSet) {
    RunTree tree;
    Adapter adapter;
    Tabelink* db = NewDatabase();
    // The ED folder holds no tables, so Load gives 0. Kings alone still have no answer, but a side
    // without pieces is answered through the object.
    EXPECT_EQ(adapter.bind("brazil", db), 0);
    EXPECT_EQ(adapter.probe(kKingAgainstKing.data()), 32000);
    EXPECT_EQ(adapter.probe(kMoverHasNothing.data()), -10000);
    EXPECT_EQ(adapter.probe(kOtherHasNothing.data()), 10000);
}

TEST(EdPomix, ProbesAnswerWhatTheObjectAnswers) {
    RunTree tree;
    // The value pattern does not repeat every three indices: x = 0..6 gives 0,1,2,0,1,2,0, but x =
    // 7 gives 2.
    auto value = [](uint64_t x) { return static_cast<int>((x + x / 7) % 3); };
    tree.WriteFile("Vorantex Pool", FileName(1, 1, 0, 0, "ped"), PackedTable(SplitSize(1, 1, 0, 0), value));
    Adapter adapter;
    Tabelink* db = NewDatabase();
    // Only the two-kings file is present, so the count is 2.
    ASSERT_EQ(adapter.bind("pool", db), 2);
    const int32_t expected[3] = {0, 10000, -10000};
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            if (a == b) continue;
            const Board board = {{a, SideToMoveKing}, {b, OtherSideKing}};
            // For example, a = 1 and b = 0 give index 31, whose value (31 + 4) % 3 = 2 maps to
            // -10000.
            ASSERT_EQ(adapter.probe(board.data()), expected[value(KingKingIndex(a, b))]);
            ASSERT_EQ(adapter.probe(board.data()), Probe(db, board.data()));
        }
    }
    EXPECT_EQ(adapter.probe(nullptr), 32000);
}

TEST(EdPomix, ReloadedAdapterStartsWithoutAnObject) {
    RunTree tree;
    FakeDatabase fake;
    {
        Adapter first;
        ASSERT_EQ(first.bind("russian", &fake.base), 4);
    }
    // The Pomix engine frees and loads the adapter again on every binding.
    Adapter second;
    EXPECT_EQ(second.probe(kKingAgainstKing.data()), 32000);
}

}  // namespace

// What differs between the three builds of the engine: names, files and
// material values. Compiled once for each build.
#include "test_support.h"

// The test suites carry the build's name, so the three programs' results
// can be told apart.
#if VORANTEX_BUILD == 1
#define BUILD_SUITE(name) name##Checkers
#elif VORANTEX_BUILD == 2
#define BUILD_SUITE(name) name##RussianLosers
#else
#define BUILD_SUITE(name) name##CheckersLosers
#endif

namespace {

using namespace vxtest;

TEST(BUILD_SUITE(BuildSettings), NamesAndFilesOfThisBuild) {
    const BuildSettings& s = kSettings;
    switch (kBuild) {
        case BuildKind::Checkers:
            EXPECT_STREQ(s.engineName, "Vorantex Checkers 1.13");
            EXPECT_STREQ(s.ruleSet, "checkers");
            EXPECT_STREQ(s.bookFile, "..\\Engines\\Vorantex Checkers.bk");
            EXPECT_STREQ(s.learningFile, "..\\Engines\\Vorantex.lht");
            EXPECT_EQ(s.kingValue, 130);
            EXPECT_FALSE(s.giveaway);
            break;
        case BuildKind::RussianLosers:
            EXPECT_STREQ(s.engineName, "Vorantex Losers 1.46");
            EXPECT_STREQ(s.ruleSet, "russianlosers");
            EXPECT_STREQ(s.bookFile, "..\\Engines\\Vorantex Losers.bk");
            EXPECT_STREQ(s.learningFile, "..\\Engines\\Vorantex Losers.lht");
            EXPECT_EQ(s.kingValue, 300);
            EXPECT_TRUE(s.russianRules);
            EXPECT_TRUE(s.giveaway);
            break;
        case BuildKind::CheckersLosers:
            EXPECT_STREQ(s.engineName, "Vorantex Checkers Losers 1.13");
            EXPECT_STREQ(s.ruleSet, "checkerslosers");
            EXPECT_STREQ(s.bookFile, "..\\Engines\\Vorantex Checkers Losers.bk");
            // Its own learning file: scores learned under the other give-away
            // rules would be wrong here.
            EXPECT_STREQ(s.learningFile, "..\\Engines\\Vorantex Checkers Losers.lht");
            EXPECT_EQ(s.kingValue, 130);
            EXPECT_TRUE(s.giveaway);
            break;
    }
    EXPECT_EQ(s.manValue, 100);
    EXPECT_EQ(kPromotionGain, s.kingValue - 100);
}

TEST(BUILD_SUITE(BuildSettings), MaterialValuesInSetUpMakeAndUnmake) {
    InitEngineOnce();
    ASSERT_TRUE(PositionFromText(PositionOf({"d6", "a1"}, {"h2"}, {"f8"}, {"c7", "e5"}, 'w').c_str()));
    EXPECT_EQ(Material, 2 * kManValue + kKingValue - kManValue - 2 * kKingValue);
    const Snapshot before = TakeSnapshot();
    // d6 takes the king on c7 and is crowned on b8.
    ResetMoveList();
    GenWhiteCaptures();
    const MoveRecord* crowning = nullptr;
    for (const MoveRecord* m = MoveStack; m < MoveStackFree; ++m)
        if (TextOf(*m) == "d6:c7:b8") crowning = m;
    ASSERT_NE(crowning, nullptr);
    MakeWhiteMove(crowning, 0);
    EXPECT_EQ(Material - before.material, kKingValue + kKingValue - kManValue);
    UnmakeWhiteMove(crowning);
    EXPECT_TRUE(TakeSnapshot() == before);
}

// The build's own file names, relative to a working folder beside Engines.
class BUILD_SUITE(DefaultFiles) : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineOnce();
        std::filesystem::create_directories(folder_.File("Program"));
        std::filesystem::create_directories(folder_.File("Engines"));
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.File("Program"));
    }
    void TearDown() override {
        CloseBook();
        std::filesystem::current_path(saved_);
    }
    static std::string FileName(const char* windowsPath) {
        const std::string p = windowsPath;
        return p.substr(p.rfind('\\') + 1);
    }
    TempFolder folder_;
    std::filesystem::path saved_;
};

TEST_F(BUILD_SUITE(DefaultFiles), LearningAndBookUseTheBuildsFiles) {
    const std::string learning = folder_.File("Engines/" + FileName(kSettings.learningFile));
    // Nothing there: nothing learned.
    InitEngineTables(1);
    EXPECT_EQ(LearnedCount, 0);
    // Save and read back through the build's own name.
    LearnedCount = 1;
    LearnedTable[0] = HashEntry{};
    LearnedTable[0].keyLow = 1234;
    LearnedTable[0].flags = HashExact | HashLocked;
    ASSERT_TRUE(SaveLearning());
    EXPECT_EQ(std::filesystem::file_size(learning), 16u);
    LearnedCount = 0;
    InitEngineTables(1);
    EXPECT_EQ(LearnedCount, 1);
    EXPECT_EQ(LearnedTable[0].keyLow, 1234u);

    const std::string book = folder_.File("Engines/" + FileName(kSettings.bookFile));
    WriteBytes(book, std::vector<uint8_t>(32, 0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadBook(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 positions in book\n");
}

}  // namespace

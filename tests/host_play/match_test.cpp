// Engine matches between test engines, played headless to their end: the
// order of the games, the game file, resuming, the refusals, and a long
// match of random games checked by the test's own referee.
#include <map>
#include <set>
#include <tuple>

#include "host_board_test_util.h"
#include "pdn_replay.h"
#include "play_fixture.h"

using namespace play_test;

namespace {

const char kFirstName[] = "Test Engine";
const char kSecondName[] = "Random Test Engine";

class MatchTest : public PlayTest {
protected:
    std::vector<pdn_replay::Game> Games() { return pdn_replay::ReadGames(ReadFile("games.pdn")); }

    // The game file's games from `from` on are the openings' games in match
    // order, each legal and over exactly at its end, and their results give
    // the score (from the first engine's side) returned.
    MatchScoreCounts CheckGames(const std::vector<pdn_replay::Game>& games, size_t from,
                                const std::vector<int>& openings, const std::string& first,
                                const std::string& second, const std::string& timeControl) {
        MatchScoreCounts score = {0, 0, 0};
        EXPECT_EQ(games.size() - from, openings.size() * 2);
        for (size_t g = from; g < games.size(); ++g) {
            const pdn_replay::Game& game = games[g];
            size_t k = g - from;
            int opening = openings[k / 2];
            bool swapped = k % 2 == 1;
            SCOPED_TRACE("game " + std::to_string(g + 1));
            EXPECT_EQ(game.Tag("Event"), "Match");
            EXPECT_EQ(game.Tag("Round"), std::to_string(opening + 1) + (swapped ? ".2" : ".1"));
            EXPECT_EQ(game.Tag("White"), swapped ? second : first);
            EXPECT_EQ(game.Tag("Black"), swapped ? first : second);
            EXPECT_EQ(game.Tag("TimeControl"), timeControl);
            EXPECT_EQ(game.Tag("FEN"), OpeningTable.fen[opening]);
            EXPECT_EQ(game.Tag("Date"), "2024.3.9");
            EXPECT_EQ(pdn_replay::Referee(game), "");
            const std::string& result = game.Tag("Result");
            if (result == "1/2-1/2") {
                ++score.draws;
            } else if ((result == "1-0") != swapped) {
                EXPECT_TRUE(result == "1-0" || result == "0-1") << result;
                ++score.wins;
            } else {
                ++score.losses;
            }
        }
        return score;
    }

    static void ExpectScore(const MatchScoreCounts& expected) {
        EXPECT_EQ(MatchScore.wins, expected.wins);
        EXPECT_EQ(MatchScore.losses, expected.losses);
        EXPECT_EQ(MatchScore.draws, expected.draws);
    }

    static MatchScoreCounts Sum(const MatchScoreCounts& a, const MatchScoreCounts& b) {
        return MatchScoreCounts{a.wins + b.wins, a.losses + b.losses, a.draws + b.draws};
    }

    static std::string Fen(const std::string& position) {
        char fen[kFenTextSize];
        PositionStringToFen(position.c_str(), fen);
        return fen;
    }
};

const char kThreeOpenings[] = "\nc3d4 f6e5\na3b4 b6a5\n";

TEST_F(MatchTest, ThreeOpeningsGiveSixGamesInOrderAndASecondStartResumesThem) {
    WriteFile("fly.dat", kThreeOpenings);
    HeldEngine first("TestEngine.dll");
    HeldEngine second("TestEngineRandom.dll");

    StartMatch("TestEngine.dll", "TestEngineRandom.dll");
    ASSERT_TRUE(MatchMode.load());
    EXPECT_EQ(timerDelays.back(), 1000);
    ASSERT_TRUE(RunMatchToEnd());
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_EQ(BlackSlot, nullptr);
    EXPECT_TRUE(Boxes().empty());

    std::vector<pdn_replay::Game> games = Games();
    ASSERT_EQ(games.size(), 6u);
    MatchScoreCounts score = CheckGames(games, 0, {0, 1, 2}, kFirstName, kSecondName, "300");
    ExpectScore(score);

    // Each engine was set up on every game's opening, given the time control
    // and never a new game nor a ponder search; both were unloaded at the end.
    for (HeldEngine* engine : {&first, &second}) {
        std::vector<LoggedCall> log = engine->Probe().Log();
        std::vector<std::string> setups;
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].name != "EI_SetupBoard") continue;
            setups.push_back(log[i].args);
            ASSERT_LT(i + 1, log.size());
        }
        std::vector<std::string> expected;
        for (int opening : {0, 0, 1, 1, 2, 2}) expected.push_back(OpeningTable.position[opening]);
        EXPECT_EQ(setups, expected);
        int timeControls = 0;
        for (const LoggedCall& call : log) timeControls += call.name == "EI_SetTimeControl" && call.args == "5 0";
        EXPECT_EQ(timeControls, 6);
        EXPECT_EQ(FindCall(log, "EI_NewGame"), -1);
        EXPECT_EQ(FindCall(log, "EI_Ponder"), -1);
        EXPECT_EQ(FindCall(log, "EI_PonderHit"), -1);
        EXPECT_EQ(log.back().name, "EI_OnExit");
    }

    // The same engines and time control again: nothing is left to play, and
    // the score is the same.
    const std::string file = ReadFile("games.pdn");
    ZeroMatchScore();
    StartMatch("TestEngine.dll", "TestEngineRandom.dll");
    EXPECT_FALSE(MatchMode.load());
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_EQ(BlackSlot, nullptr);
    EXPECT_EQ(ReadFile("games.pdn"), file);
    ExpectScore(score);
    EXPECT_TRUE(Boxes().empty());

    // Another time control: all six are played again.
    BaseTimeMinutes = 6;
    StartMatch("TestEngine.dll", "TestEngineRandom.dll");
    ASSERT_TRUE(MatchMode.load());
    ASSERT_TRUE(RunMatchToEnd());
    games = Games();
    ASSERT_EQ(games.size(), 12u);
    EXPECT_EQ(ReadFile("games.pdn").substr(0, file.size()), file);
    MatchScoreCounts again = CheckGames(games, 6, {0, 1, 2}, kFirstName, kSecondName, "360");
    ExpectScore(again);
}

TEST_F(MatchTest, AMatchResumesAfterTheGamesAlreadyPlayed) {
    WriteFile("fly.dat", kThreeOpenings);
    const std::string fen = Fen("bbbbbbbbbbbb........wwwwwwwwwwwww");
    std::string played;
    for (const auto& [white, black, result] :
         {std::tuple{kFirstName, kSecondName, "1-0"}, std::tuple{kSecondName, kFirstName, "2-0"}}) {
        played += std::string("[Event \"Match\"]\n[Site \"?\"]\n[Date \"2024.3.1\"]\n[Round \"1.1\"]\n[White \"") +
                  white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result +
                  "\"]\n[TimeControl \"300\"]\n[FEN \"" + fen + "\"]\n\n1. c3-d4 " + result + "\n\n";
    }
    WriteFile("games.pdn", played);

    StartMatch("TestEngine.dll", "TestEngineRandom.dll");
    ASSERT_TRUE(MatchMode.load());
    EXPECT_EQ(MatchState.currentOpening, 1);
    EXPECT_FALSE(coloursSwapped);
    ExpectScore(MatchScoreCounts{1, 1, 0});
    ASSERT_TRUE(RunMatchToEnd());

    std::vector<pdn_replay::Game> games = Games();
    ASSERT_EQ(games.size(), 6u);
    MatchScoreCounts score = CheckGames(games, 2, {1, 2}, kFirstName, kSecondName, "300");
    ExpectScore(Sum(score, MatchScoreCounts{1, 1, 0}));
}

// An engine against itself: each game played is counted once, and a second
// start finds every game played and the same score; a file that holds only
// the first opening's two games resumes with the second opening.
TEST_F(MatchTest, AMatchOfAnEngineAgainstItselfResumesEachGameOnce) {
    WriteFile("fly.dat", "\nc3d4 f6e5\n");
    StartMatch("TestEngineRandom.dll", "TestEngineRandom.dll");
    ASSERT_TRUE(MatchMode.load());
    ASSERT_TRUE(RunMatchToEnd());
    std::vector<pdn_replay::Game> games = Games();
    ASSERT_EQ(games.size(), 4u);
    const MatchScoreCounts score = CheckGames(games, 0, {0, 1}, kSecondName, kSecondName, "300");
    ExpectScore(score);

    const std::string file = ReadFile("games.pdn");
    ZeroMatchScore();
    StartMatch("TestEngineRandom.dll", "TestEngineRandom.dll");
    EXPECT_FALSE(MatchMode.load());
    EXPECT_EQ(ReadFile("games.pdn"), file);
    ExpectScore(score);

    // Only the first opening's games: the match goes on with the second
    // opening, first engine White, from those two games' score.
    const size_t second = file.find("[Event", file.find("[Event", 1) + 1);
    ASSERT_NE(second, std::string::npos);
    WriteFile("games.pdn", file.substr(0, second));
    const MatchScoreCounts firstTwo = CheckGames(Games(), 0, {0}, kSecondName, kSecondName, "300");
    StartMatch("TestEngineRandom.dll", "TestEngineRandom.dll");
    ASSERT_TRUE(MatchMode.load());
    EXPECT_EQ(MatchState.currentOpening, 1);
    EXPECT_FALSE(coloursSwapped);
    ExpectScore(firstTwo);
    UnloadEngines();
}

TEST_F(MatchTest, AnEmptyOrMissingOpeningsFileEndsTheMatchAtOnce) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "empty fly.dat" : "no fly.dat");
        if (present) WriteFile("fly.dat", "");
        HeldEngine first("TestEngine.dll");
        StartMatch("TestEngine.dll", "TestEngineRandom.dll");
        EXPECT_FALSE(MatchMode.load());
        EXPECT_EQ(WhiteSlot, nullptr);
        EXPECT_EQ(BlackSlot, nullptr);
        EXPECT_EQ(FindCall(first.Probe().Log(), "EI_OnExit"), static_cast<int>(first.Probe().Log().size()) - 1);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(std::filesystem::exists("games.pdn"));
    }
}

TEST_F(MatchTest, AnEngineThatCannotBeLoadedStartsNoMatch) {
    WriteFile("fly.dat", kThreeOpenings);
    StartMatch("NoSuchEngine.dll", "TestEngine.dll");
    std::vector<plat::MessageBoxRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "First engine can't be loaded");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_FALSE(MatchMode.load());

    boxes_.Clear();
    HeldEngine first("TestEngine.dll");
    StartMatch("TestEngine.dll", "TestEngineNoName.dll");
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Second engine can't be loaded");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_FALSE(MatchMode.load());
    EXPECT_EQ(WhiteSlot, nullptr);
    EXPECT_EQ(BlackSlot, nullptr);
    // The first engine was released too.
    EXPECT_EQ(first.Probe().Names().back(), "EI_OnExit");
    EXPECT_EQ(FindCall(first.Probe().Log(), "EI_Think"), -1);
}

// A refused or a null move of the engine to move: the match stands still
// with the board as it was, nothing saved, and no clock running: the
// engine's clock is charged with the time it thought and both stay so.
TEST_F(MatchTest, ARefusedOrNullEngineMoveLeavesTheMatchStandingStill) {
    struct Case {
        const char* firstEngine;
        const char* box;  // "" for none
    } const cases[] = {{"TestEngineIllegal.dll", "a1h8"}, {"TestEngineNull.dll", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstEngine);
        UnloadEngines();
        ClearHostMessages();
        boxes_.Clear();
        WriteFile("fly.dat", kThreeOpenings);
        StartMatch(c.firstEngine, "TestEngine.dll");
        ASSERT_TRUE(MatchMode.load());
        const std::string before = BoardPosition();
        fakeNow += 1700;
        ASSERT_TRUE(PumpMove(5000, true));
        std::vector<plat::MessageBoxRecord> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.box[0] ? 1u : 0u);
        if (c.box[0]) {
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Invalid move from white");
        }
        EXPECT_TRUE(MatchMode.load());
        EXPECT_EQ(BoardPosition(), before);
        HostMessage message;
        EXPECT_FALSE(GetEngineMessage(&message, 200));
        EXPECT_FALSE(std::filesystem::exists("games.pdn"));
        EXPECT_TRUE(soundsPlayed.empty());

        EXPECT_EQ(WhiteClock, 298300);
        EXPECT_EQ(BlackClock, 300000);
        for (uint32_t later : {0u, 2400u, 65000u}) {
            fakeNow += later;
            ClockTexts texts;
            DrawClocks(&texts);
            EXPECT_STREQ(texts.whiteText, "4:58") << later;
            EXPECT_STREQ(texts.blackText, "5:00") << later;
        }
    }
}

TEST_F(MatchTest, TwentyRandomGamesAreAllRecordedAndLegal) {
    // The first ten openings of the shipped openings file.
    std::string shipped = ReadFile(std::string(RUN_PROGRAM_DIR) + "/fly.dat");
    size_t end = 0;
    for (int line = 0; line < 10; ++line) end = shipped.find('\n', end) + 1;
    WriteFile("fly.dat", shipped.substr(0, end));
    HeldEngine second("TestEngine.dll");
    second.Probe().Configure("random", "4242");
    second.Probe().Configure("name", "Second Random Engine");

    StartMatch("TestEngineRandom.dll", "TestEngine.dll");
    ASSERT_TRUE(MatchMode.load());
    ASSERT_TRUE(RunMatchToEnd(240000));
    EXPECT_TRUE(Boxes().empty());

    std::vector<pdn_replay::Game> games = Games();
    ASSERT_EQ(games.size(), 20u);
    MatchScoreCounts score =
        CheckGames(games, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kSecondName, "Second Random Engine", "300");
    ExpectScore(score);
    size_t plies = 0;
    std::set<std::vector<std::string>> distinct;
    for (const auto& game : games) {
        plies += game.moves.size();
        distinct.insert(game.moves);
    }
    EXPECT_GT(plies, 20u * 10);
    EXPECT_GT(distinct.size(), 15u);  // random games, not one game repeated
}

}  // namespace

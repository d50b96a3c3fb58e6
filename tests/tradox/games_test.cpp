// Tradox games through the host's own match code (the shared headless match
// driver): against the random mover and against a second instance of
// itself, every move checked by the independent Russian reference, every
// refusal of the host classified. TRADOX_GAME_OPENINGS openings are played
// both ways in each match.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine_games.h"

namespace {

void PlayAndCheck(const std::string& second, const char* label) {
    engine_games::MatchOptions options;
    options.first = TRADOX_PLUGIN_PATH;
    options.second = second;
    options.rules = referee::Rules::Russian;
    options.openings = TRADOX_GAME_OPENINGS;
    options.msPerMove = 20;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    const std::string description = engine_games::Describe(report);
    SCOPED_TRACE(description);
    std::printf("%s\n%s\n", label, description.c_str());
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_EQ(static_cast<int>(report.games.size()), 2 * TRADOX_GAME_OPENINGS);
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::Refusal::Other), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
    for (const engine_games::GameResult& g : report.games) {
        EXPECT_TRUE(g.refereeFaults.empty()) << g.opening;
        EXPECT_TRUE(g.moveNotFound.empty()) << g.opening;
    }
}

// The heavy build (more openings) has a suite name of its own, so that the
// two executables' tests stay apart (and keep their own labels).
#if TRADOX_GAME_OPENINGS > 1
#define TradoxGames TradoxGamesHeavy
#endif

TEST(TradoxGames, AgainstTheRandomMover) {
    PlayAndCheck(engine_games::RandomMoverPath(referee::Rules::Russian), "Tradox against the random mover");
}

TEST(TradoxGames, AgainstASecondInstanceOfItself) {
    PlayAndCheck(TRADOX_PLUGIN_PATH, "Tradox against itself");
}

}  // namespace

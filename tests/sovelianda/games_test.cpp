// Games through the host's own match code (the shared headless match
// driver): Sovelianda against the random mover and against Tradox, every
// move checked by the reference Russian rules before the host takes it.
// The host referees with its own rules and refuses this engine's
// crown-and-continue captures; those refusals are classified and expected,
// any other is a fault.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine_games.h"

namespace {

void Report(const char* title, const engine_games::MatchReport& report) {
    printf("%s\n%s\n", title, engine_games::Describe(report).c_str());
    fflush(stdout);
}

TEST(SoveliandaGames, AgainstTheRandomMover) {
    engine_games::MatchOptions options;
    options.first = SOVELIANDA_PLUGIN_FILE;
    options.second = engine_games::RandomMoverPath(referee::Rules::Russian);
    options.rules = referee::Rules::Russian;
    options.openings = 10;  // each played both ways: 20 games
    options.msPerMove = 20;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    Report("Sovelianda against the random mover", report);
    SCOPED_TRACE(engine_games::Describe(report));
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::Refusal::Other), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
}

#ifdef TRADOX_PLUGIN_FILE
TEST(SoveliandaGames, AgainstTradox) {
    engine_games::MatchOptions options;
    options.first = SOVELIANDA_PLUGIN_FILE;
    options.second = TRADOX_PLUGIN_FILE;
    options.rules = referee::Rules::Russian;
    options.openings = 5;
    options.msPerMove = 20;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    Report("Sovelianda against Tradox", report);
    SCOPED_TRACE(engine_games::Describe(report));
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::Refusal::Other), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
}
#endif

}  // namespace

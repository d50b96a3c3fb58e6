// Pomix games through the host's headless match driver: the pool build
// against a second instance of itself (it plays the host's rules exactly,
// so nothing may be refused), the Russian and Brazilian builds against the
// random mover of their rules, every move checked by the reference and
// every refusal classified.
#include <gtest/gtest.h>

#include <stdio.h>

#include "engine_games.h"

#ifndef POMIX_GAME_OPENINGS
#define POMIX_GAME_OPENINGS 1
#endif

namespace {

engine_games::MatchOptions Options(const char* first, const char* second, referee::Rules rules) {
    engine_games::MatchOptions options;
    options.first = first;
    options.second = second;
    options.rules = rules;
    options.openings = POMIX_GAME_OPENINGS;  // each opening played both ways
    options.msPerMove = 20;
    return options;
}

void Report(const char* what, const engine_games::MatchReport& report) {
    printf("%s: %s\n", what, engine_games::Describe(report).c_str());
}

TEST(PomixGames, PoolAgainstItselfIsNeverRefused) {
    const engine_games::MatchReport report =
        engine_games::PlayMatch(Options(POMIX_POOL_PATH, POMIX_POOL_PATH, referee::Rules::Pool));
    Report("pool against pool", report);
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(static_cast<int>(report.games.size()), 2 * POMIX_GAME_OPENINGS);
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::GameEnd::Refused), 0);
    EXPECT_EQ(report.Count(engine_games::GameEnd::Uncrowned), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
}

TEST(PomixGames, RussianAgainstTheRandomMover) {
    const engine_games::MatchReport report = engine_games::PlayMatch(
        Options(POMIX_RUSSIAN_PATH, engine_games::RandomMoverPath(referee::Rules::Russian).c_str(),
                referee::Rules::Russian));
    Report("russian against the random mover", report);
    ASSERT_EQ(report.error, "");
    // Refusals are allowed only as mid-capture crownings of the Russian
    // rules, which the host's rules do not have.
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::Refusal::Other), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
}

TEST(PomixGames, BrazilAgainstTheRandomMover) {
    const engine_games::MatchReport report = engine_games::PlayMatch(
        Options(POMIX_BRAZIL_PATH, engine_games::RandomMoverPath(referee::Rules::Brazil).c_str(),
                referee::Rules::Brazil));
    Report("brazil against the random mover", report);
    ASSERT_EQ(report.error, "");
    // Brazilian moves are pool moves that take the most: the host takes them all.
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::GameEnd::Refused), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
}

#if POMIX_GAME_OPENINGS == 1
// The host binds the database library at start-up and hands its object to
// both engines, each of which loads ED_Pomix itself (no tables in the tree:
// every split is empty, so the engines play without answers).
TEST(PomixGames, PoolWithTheDatabaseLibraryBound) {
    engine_games::MatchOptions options = Options(POMIX_POOL_PATH, POMIX_POOL_PATH, referee::Rules::Pool);
    options.openings = 1;
    options.extraEngines = {ED_POMIX_PATH, TABELINK_PATH};
    options.bindDatabase = true;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    Report("pool against pool, database bound", report);
    ASSERT_EQ(report.error, "");
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.Count(engine_games::GameEnd::Refused), 0);
}
#endif

}  // namespace

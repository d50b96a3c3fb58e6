// Games of the Zetpel plug-in through the host's own match code (the shared
// headless match driver): every move checked by the independent Russian
// reference, every refusal of the host classified.
#include <gtest/gtest.h>
#include <stdio.h>

#include "engine_games.h"

namespace {

void ExpectCleanMatch(const engine_games::MatchReport& report, size_t games) {
    SCOPED_TRACE(engine_games::Describe(report));
    printf("%s", engine_games::Describe(report).c_str());
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.games.size(), games);
    EXPECT_TRUE(report.Faults().empty());
    // Every game ends over the board, or on a mid-capture crowning that the
    // host's rules do not make (refused, or taken without the crowning).
    EXPECT_EQ(report.Count(engine_games::GameEnd::Finished) + report.Count(engine_games::GameEnd::Refused) +
                  report.Count(engine_games::GameEnd::Uncrowned),
              static_cast<int>(games));
    EXPECT_EQ(report.Count(engine_games::Refusal::Other), 0);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
    printf("finished %d (Zetpel won %d, lost %d, drew %d), refused %d, uncrowned %d; "
           "mid-capture crownings %d, other refusals %d\n",
           report.Count(engine_games::GameEnd::Finished), report.Wins(), report.Losses(), report.Draws(),
           report.Count(engine_games::GameEnd::Refused), report.Count(engine_games::GameEnd::Uncrowned),
           report.Count(engine_games::Refusal::MidCaptureCrowning), report.Count(engine_games::Refusal::Other));
}

}  // namespace

TEST(ZetpelGames, TwentyGamesAgainstTheRandomMover) {
    engine_games::MatchOptions options;
    options.first = ZETPEL_PLUGIN_PATH;
    options.second = engine_games::RandomMoverPath(referee::Rules::Russian);
    options.rules = referee::Rules::Russian;
    options.openings = 10;  // each played both ways: 20 games
    options.msPerMove = 20;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    ExpectCleanMatch(report, 20);
    // Zetpel loses no finished game to a random mover.
    EXPECT_EQ(report.Losses(), 0);
}

TEST(ZetpelGames, AgainstItself) {
    engine_games::MatchOptions options;
    options.first = ZETPEL_PLUGIN_PATH;
    options.second = ZETPEL_PLUGIN_PATH;
    options.rules = referee::Rules::Russian;
    options.openings = 2;
    options.msPerMove = 20;
    ExpectCleanMatch(engine_games::PlayMatch(options), 4);
}

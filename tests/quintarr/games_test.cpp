// Quintarr games through the host's own match code (headless match driver of
// the shared engine harness) against the random Russian mover: every move is
// checked by the independent reference rules, every refusal of the host is
// classified. The only refusals allowed are the host's mid-capture crowning
// cases, which its own rules do not allow.
#include <gtest/gtest.h>

#include "engine_games.h"

namespace {

TEST(QuintarrGames, TwentyGamesAgainstTheRandomMover) {
    engine_games::MatchOptions options;
    options.first = QUINTARR_PLUGIN_FILE;
    options.second = engine_games::RandomMoverPath(referee::Rules::Russian);
    options.openings = 10;  // each played with both colours
    options.msPerMove = 10;
    options.rules = referee::Rules::Russian;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    ASSERT_EQ(report.error, "");
    EXPECT_EQ(report.firstName, "Quintarr 1.0");
    EXPECT_EQ(report.games.size(), 20u);
    const std::vector<std::string> faults = report.Faults();
    EXPECT_TRUE(faults.empty()) << faults.front() << "\n" << engine_games::Describe(report);
    printf("%s", engine_games::Describe(report).c_str());
    printf("Quintarr: %d wins, %d losses, %d draws; refused mid-capture crownings %d, uncrowned %d\n", report.Wins(),
           report.Losses(), report.Draws(), report.Count(engine_games::Refusal::MidCaptureCrowning),
           report.Count(engine_games::GameEnd::Uncrowned));
    // Against a random mover the engine should not lose.
    EXPECT_EQ(report.Losses(), 0);
}

}  // namespace

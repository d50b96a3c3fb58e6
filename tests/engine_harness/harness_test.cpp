// The harness itself: the referee over the shared reference rules, and the
// match driver on games whose outcome is known (random movers, test engines
// that refuse to play properly, an opening where the only Russian moves
// crown a man in the middle of a capture).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_games.h"
#include "engine_interface.h"
#include "rules_referee.h"

namespace {

using engine_games::GameEnd;
using engine_games::MatchOptions;
using engine_games::MatchReport;
using engine_games::PlayMatch;
using engine_games::Refusal;
using referee::Rules;

// A PositionString from pieces on named squares.
std::string Position(const std::vector<std::pair<std::string, char>>& pieces, char side) {
    std::string text(32, '.');
    for (const auto& [square, piece] : pieces) text[('8' - square[1]) * 4 + (square[0] - 'a') / 2] = piece;
    return text + side;
}

std::vector<std::string> Texts(Rules rules, const std::string& position) {
    std::vector<std::string> out;
    for (const referee::LegalMove& m : referee::Moves(rules, position)) out.push_back(m.text);
    std::sort(out.begin(), out.end());
    return out;
}

// White's man on b6 takes c7 and reaches d8; under Russian rules it is
// crowned there and must go on as a king over f6.
const std::string kCrowning = Position({{"b6", 'w'}, {"c7", 'b'}, {"f6", 'b'}, {"h8", 'b'}}, 'w');

// White's man on d6 takes e7, reaches f8 and goes on over g7 to h6: as a
// king under Russian rules, as a man under the host's (the same squares).
const std::string kUncrowned = Position({{"d6", 'w'}, {"e7", 'b'}, {"g7", 'b'}, {"h8", 'b'}}, 'w');

TEST(Referee, EachRuleSetCapturesAndCrownsItsOwnWay) {
    using Texts_ = std::vector<std::string>;
    EXPECT_EQ(Texts(Rules::Russian, kCrowning), (Texts_{"b6:c7:f6:g5", "b6:c7:f6:h4"}));
    EXPECT_EQ(Texts(Rules::Pool, kCrowning), (Texts_{"b6:c7:d8"}));
    EXPECT_EQ(Texts(Rules::Brazil, kCrowning), (Texts_{"b6:c7:d8"}));
    for (const referee::LegalMove& m : referee::Moves(Rules::Russian, kCrowning)) {
        EXPECT_TRUE(m.midCaptureCrowning) << m.text;
        EXPECT_EQ(m.after[32], 'b');
        EXPECT_NE(m.after.find('W'), std::string::npos) << m.text << " ends as a king";
    }
    const referee::LegalMove pool = referee::Moves(Rules::Pool, kCrowning)[0];
    EXPECT_FALSE(pool.midCaptureCrowning);
    EXPECT_EQ(pool.after, Position({{"d8", 'W'}, {"f6", 'b'}, {"h8", 'b'}}, 'b'));

    EXPECT_EQ(referee::After(Rules::Russian, kUncrowned, "d6:e7:g7:h6"), Position({{"h6", 'W'}, {"h8", 'b'}}, 'b'));
    EXPECT_EQ(referee::After(Rules::Pool, kUncrowned, "d6:e7:g7:h6"), Position({{"h6", 'w'}, {"h8", 'b'}}, 'b'));

    // Brazilian: only the capture of two pieces, whichever piece makes it.
    const std::string majority = Position({{"c3", 'w'}, {"d4", 'b'}, {"f6", 'b'}, {"h2", 'w'}, {"g3", 'b'}}, 'w');
    EXPECT_EQ(Texts(Rules::Brazil, majority), (Texts_{"c3:d4:f6:g7"}));
    EXPECT_EQ(Texts(Rules::Pool, majority), (Texts_{"c3:d4:f6:g7", "h2:g3:f4"}));
    EXPECT_EQ(Texts(Rules::Russian, majority), (Texts_{"c3:d4:f6:g7", "h2:g3:f4"}));
    // English checkers: men take forwards only, kings one square.
    EXPECT_EQ(Texts(Rules::Checkers, Position({{"c3", 'w'}, {"b2", 'b'}}, 'w')), (Texts_{"c3b4", "c3d4"}));
}

// Where pool and Russian rules part: a man's capture that touches its
// crowning row. A pool engine's b6:c7:d8 is no Russian move, so a Russian
// opponent cannot follow it; a capture that stays off the last row, a king's
// capture and a quiet move onto the last row are the same in both.
TEST(Referee, ManCapturesReachingTheLastRowAreWhereThePoolAndRussianRulesPart) {
    struct Case {
        std::string position;
        const char* text;
        bool reaches;
    };
    const std::string blackMan = Position({{"e3", 'b'}, {"d2", 'w'}, {"a7", 'w'}}, 'b');
    const Case cases[] = {
        {kCrowning, "b6:c7:d8", true},
        {kUncrowned, "d6:e7:g7:h6", true},
        {blackMan, "e3:d2:c1", true},
        {Position({{"c3", 'w'}, {"d4", 'b'}, {"h8", 'b'}}, 'w'), "c3:d4:e5", false},
        {Position({{"b6", 'W'}, {"c7", 'b'}, {"h2", 'b'}}, 'w'), "b6:c7:d8", false},
        {Position({{"c7", 'w'}, {"h2", 'b'}}, 'w'), "c7d8", false},
    };
    for (const Case& c : cases) {
        const std::vector<referee::LegalMove> pool = referee::Matching(Rules::Pool, c.position, c.text);
        ASSERT_EQ(pool.size(), 1u) << c.text;
        EXPECT_EQ(referee::ManCaptureReachesLastRow(c.position, pool[0]), c.reaches) << c.text;
    }
    EXPECT_TRUE(referee::Matching(Rules::Russian, kCrowning, "b6:c7:d8").empty());
}

TEST(Referee, MoveTextsMatchAsTheHostMatchesThem) {
    struct Case {
        const char* text;
        bool named;
    };
    const std::string position = kCrowning;
    for (const Case& c : {Case{"b6:c7:f6:h4", true}, Case{"b6:f6:c7:h4", true}, Case{"b6:h4", false},
                          Case{"b6:c7:h4", false}, Case{"b6:c7:f6:c7:h4", false}, Case{"b6:c7:d8", false},
                          Case{"", false}, Case{"b6", false}}) {
        EXPECT_EQ(!referee::Matching(Rules::Russian, position, c.text).empty(), c.named) << c.text;
    }
    EXPECT_EQ(referee::After(Rules::Russian, INITIAL_POSITION_STRING, "c3d4"),
              referee::After(Rules::Russian, INITIAL_POSITION_STRING, "c3-d4"));
    EXPECT_EQ(referee::After(Rules::Russian, INITIAL_POSITION_STRING, "c3e5"), "");
    EXPECT_TRUE(referee::Moves(Rules::Russian, "not a position").empty());
}

// ---- Matches ----------------------------------------------------------------------------------

MatchOptions Options(const std::string& first, const std::string& second, Rules rules, int openings) {
    MatchOptions options;
    options.first = first;
    options.second = second;
    options.rules = rules;
    options.openings = openings;
    options.msPerMove = 5;
    return options;
}

std::string TestEngine(const char* file) { return std::string(HOST_TEST_PLUGIN_DIR) + "/" + file; }

TEST(Matches, RandomPoolMoversPlayCleanGamesRecordedInTheGameFile) {
    const MatchReport report = PlayMatch(Options(engine_games::RandomMoverPath(Rules::Pool),
                                                 engine_games::RandomMoverPath(Rules::Pool), Rules::Pool, 3));
    SCOPED_TRACE(engine_games::Describe(report));
    EXPECT_EQ(report.firstName, "Random Pool Mover");
    ASSERT_EQ(report.games.size(), 6u);
    EXPECT_EQ(report.Count(GameEnd::Finished), 6);
    EXPECT_EQ(report.pdnGames, 6);
    EXPECT_EQ(report.Wins() + report.Losses() + report.Draws(), 6);
    EXPECT_TRUE(report.Faults().empty());
    for (size_t i = 0; i < report.games.size(); ++i) {
        EXPECT_EQ(report.games[i].opening, static_cast<int>(i / 2));
        EXPECT_EQ(report.games[i].firstIsWhite, i % 2 == 0);
        EXPECT_GT(report.games[i].plies, 0);
        EXPECT_NE(report.games[i].result, "*");
    }
}

TEST(Matches, RandomRussianMoversAreRefusedOnlyForMidCaptureCrownings) {
    const MatchReport report = PlayMatch(Options(engine_games::RandomMoverPath(Rules::Russian),
                                                 engine_games::RandomMoverPath(Rules::Russian), Rules::Russian, 4));
    SCOPED_TRACE(engine_games::Describe(report));
    ASSERT_EQ(report.games.size(), 8u);
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.pdnGames, report.Count(GameEnd::Finished));
    EXPECT_EQ(report.Count(Refusal::Other), 0);
}

TEST(Matches, AMidCaptureCrowningIsRefusedAndClassified) {
    const std::string openings = (std::filesystem::temp_directory_path() / "harness-crowning-fly.dat").string();
    std::ofstream(openings) << kCrowning << "\n" << kUncrowned << "\n";
    MatchOptions options = Options(engine_games::RandomMoverPath(Rules::Russian),
                                   engine_games::RandomMoverPath(Rules::Russian), Rules::Russian, 2);
    options.openingsFile = openings;
    MatchReport report = PlayMatch(options);
    std::filesystem::remove(openings);
    SCOPED_TRACE(engine_games::Describe(report));
    ASSERT_EQ(report.games.size(), 4u);
    // The host takes the second opening's move without the crowning: the
    // boards differ and the game is given up, not counted as a fault.
    for (int i : {2, 3}) {
        EXPECT_EQ(report.games[i].end, GameEnd::Uncrowned);
        EXPECT_EQ(report.games[i].refusal, Refusal::MidCaptureCrowning);
        EXPECT_EQ(report.games[i].refusalText, "d6:e7:g7:h6");
    }
    report.games.resize(2);
    for (const engine_games::GameResult& g : report.games) {
        EXPECT_EQ(g.end, GameEnd::Refused);
        EXPECT_EQ(g.refusal, Refusal::MidCaptureCrowning);
        EXPECT_EQ(g.refusedSide, "white");
        EXPECT_EQ(g.refusalCaption, "Invalid move from white");
        EXPECT_TRUE(g.refusalText == "b6:c7:f6:g5" || g.refusalText == "b6:c7:f6:h4") << g.refusalText;
        EXPECT_EQ(g.plies, 0);
    }
    EXPECT_TRUE(report.Faults().empty());
    EXPECT_EQ(report.pdnGames, 0);
    // Under pool rules the same refusal is a fault.
    options.rules = Rules::Pool;
    options.openings = 1;
    std::ofstream(openings) << kCrowning << "\n";
    const MatchReport pool = PlayMatch(options);
    std::filesystem::remove(openings);
    EXPECT_EQ(pool.Count(Refusal::Other), 2);
    EXPECT_EQ(pool.Faults().size(), 2u);
}

// A pool engine against a Russian one from kCrowning: the pool engine's
// b6:c7:d8 stops where Russian rules crown the man and go on, so the Russian
// engine cannot follow it ("move not found"); the Russian engine's own
// capture goes on as a king and the host refuses it. Both are the rule sets
// parting, neither is a fault.
TEST(Matches, APoolCaptureThatARussianOpponentCannotFollowIsNoFault) {
    const std::string openings = (std::filesystem::temp_directory_path() / "harness-rules-fly.dat").string();
    std::ofstream(openings) << kCrowning << "\n";
    MatchOptions options = Options(engine_games::RandomMoverPath(Rules::Pool),
                                   engine_games::RandomMoverPath(Rules::Russian), Rules::Russian, 1);
    options.openingsFile = openings;
    options.firstRules = Rules::Pool;
    options.secondRules = Rules::Russian;
    MatchReport report = PlayMatch(options);
    std::filesystem::remove(openings);
    SCOPED_TRACE(engine_games::Describe(report));
    ASSERT_EQ(report.games.size(), 2u);
    const engine_games::GameResult& pool = report.games[0].firstIsWhite ? report.games[0] : report.games[1];
    const engine_games::GameResult& russian = report.games[0].firstIsWhite ? report.games[1] : report.games[0];
    EXPECT_EQ(pool.end, GameEnd::Uncrowned);
    EXPECT_EQ(pool.refusal, Refusal::MidCaptureCrowning);
    EXPECT_EQ(pool.refusalText, "b6:c7:d8");
    EXPECT_TRUE(pool.moveNotFound.empty());
    ASSERT_EQ(pool.expectedBoxes.size(), 1u);
    EXPECT_NE(pool.expectedBoxes[0].find("move not found"), std::string::npos);
    EXPECT_EQ(russian.end, GameEnd::Refused);
    EXPECT_EQ(russian.refusal, Refusal::MidCaptureCrowning);
    for (const std::string& fault : report.Faults()) ADD_FAILURE() << fault;
}

TEST(Matches, FaultsOfMisbehavingEnginesAreReported) {
    // An engine whose every move names no legal move: refused, class Other.
    MatchReport report = PlayMatch(Options(TestEngine("TestEngineIllegal.dll"),
                                           engine_games::RandomMoverPath(Rules::Pool), Rules::Pool, 1));
    ASSERT_EQ(report.games.size(), 2u) << engine_games::Describe(report);
    EXPECT_EQ(report.games[0].end, GameEnd::Refused);
    EXPECT_EQ(report.games[0].refusal, Refusal::Other);
    EXPECT_EQ(report.games[0].refusalText, "a1h8");
    EXPECT_EQ(report.games[0].refusedBy, report.firstName);
    EXPECT_EQ(report.games[1].refusedSide, "black");
    EXPECT_EQ(report.Faults().size(), 2u);

    // An engine that answers null: the game stands still, reported.
    report = PlayMatch(Options(engine_games::RandomMoverPath(Rules::Pool), TestEngine("TestEngineNull.dll"),
                               Rules::Pool, 1));
    ASSERT_EQ(report.games.size(), 2u) << engine_games::Describe(report);
    for (const engine_games::GameResult& g : report.games) {
        EXPECT_EQ(g.end, GameEnd::NoMove);
        EXPECT_EQ(g.stalledBy, report.secondName);
    }
    EXPECT_EQ(report.games[0].plies, 1);  // the random mover, White, moved once
    EXPECT_EQ(report.games[1].plies, 0);

    // An engine that is not there.
    report = PlayMatch(Options("NoSuchEngine.dll", TestEngine("TestEngine.dll"), Rules::Pool, 1));
    EXPECT_EQ(report.error, "First engine can't be loaded");
    EXPECT_TRUE(report.games.empty());
}

// The build's own run tree: Engines/ holds every plug-in built here and the
// database libraries; ED/ a folder for every rule set of the database
// library (and Zetpel's, when Zetpel is built).
TEST(RunTree, TheBuildsTreeHoldsEveryPluginAndAnEdFolderForEveryRuleSet) {
    std::istringstream files(RUN_TREE_ENGINE_FILES);
    std::string file;
    while (std::getline(files, file, '|')) {
        if (!file.empty()) {
            EXPECT_TRUE(std::filesystem::exists(std::string(RUN_TREE_ENGINES_DIR) + "/" + file)) << file;
        }
    }
    for (const std::string& folder : engine_games::EdFolders()) {
#ifndef RUN_TREE_HAS_ZETPEL
        if (folder == "Zetpel") continue;
#endif
        EXPECT_TRUE(std::filesystem::is_directory(std::string(RUN_TREE_ED_DIR) + "/" + folder)) << folder;
    }
}

TEST(Matches, TheRunTreeHasAnEdFolderForEveryRuleSet) {
    engine_games::TempRunTree tree;
    for (const std::string& folder : engine_games::EdFolders())
        EXPECT_TRUE(std::filesystem::is_directory(tree.Root() + "/ED/" + folder)) << folder;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tree.Root()) / "Program");
}

}  // namespace

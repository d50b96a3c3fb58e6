// The Russian-rules engines of the suite against each other: every pair
// plays both colours over the first two openings of fly.dat through the
// host's match code, at a short time a move. No crash, no hang, every
// finished game in games.pdn and read back by the independent PDN reader,
// every move legal by the Russian reference, and no refusal but the host's
// refusal of a mid-capture crowning.
//
// SUITE_RUSSIAN_ENGINES lists the plug-in files built in this tree,
// separated by '|'; the random mover joins them, so each engine also meets it.
#include <gtest/gtest.h>

#include <sstream>

#include "engine_games.h"

namespace {

struct Pair {
    std::string first, second;
};
void PrintTo(const Pair& pair, std::ostream* out) {
    *out << pair.first.substr(pair.first.rfind('/') + 1) << " - " << pair.second.substr(pair.second.rfind('/') + 1);
}

std::vector<std::string> Engines() {
    std::vector<std::string> engines;
    std::istringstream in(SUITE_RUSSIAN_ENGINES);
    std::string path;
    while (std::getline(in, path, '|'))
        if (!path.empty()) engines.push_back(path);
    engines.push_back(engine_games::RandomMoverPath(referee::Rules::Russian));
    // With no engine built yet the random mover meets itself.
    if (engines.size() == 1) engines.push_back(engines[0]);
    return engines;
}

std::vector<Pair> Pairs() {
    std::vector<std::string> engines = Engines();
    std::vector<Pair> pairs;
    for (size_t i = 0; i < engines.size(); ++i)
        for (size_t j = i + 1; j < engines.size(); ++j) pairs.push_back({engines[i], engines[j]});
    return pairs;
}

class RussianEngines : public ::testing::TestWithParam<Pair> {};

TEST_P(RussianEngines, PlayCleanGames) {
    engine_games::MatchOptions options;
    options.first = GetParam().first;
    options.second = GetParam().second;
    options.rules = referee::Rules::Russian;
    options.openings = 2;
    options.msPerMove = 5;
    const engine_games::MatchReport report = engine_games::PlayMatch(options);
    SCOPED_TRACE(engine_games::Describe(report));
    EXPECT_EQ(report.error, "");
    ASSERT_EQ(report.games.size(), 4u);
    EXPECT_EQ(report.pdnGames, report.Count(engine_games::GameEnd::Finished));
    for (const std::string& fault : report.Faults()) ADD_FAILURE() << fault;
}

std::string Name(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    std::string out;
    for (char c : name.substr(0, name.rfind('.')))
        if (isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

INSTANTIATE_TEST_SUITE_P(Suite, RussianEngines, ::testing::ValuesIn(Pairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return Name(info.param.first) + "_" + Name(info.param.second) + "_" +
                                    std::to_string(info.index);
                         });

}  // namespace

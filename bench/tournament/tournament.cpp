// The tournament: every pair of the chosen engine plug-ins plays a match
// through the host's own match code (engine host, match, openings of fly.dat,
// games.pdn), both colours over the first N openings, every move checked by
// the reference rules of the engine that played it. Prints each match's
// games, then the cross table and the faults.
//
//   tournament [--openings N] [--ms MS] [--rules R] [--max-plies N] [--quiet]
//              ENGINE[:RULES] ENGINE[:RULES] ...
//
// ENGINE is a plug-in path, a file name of the build's run tree Engines/
// folder ("Tradox_1_4.dll"), or random-russian / random-pool / random-brazil
// (the test random movers). RULES (russian, pool, brazil, checkers) is the
// rule set the engine plays, --rules (default russian) when not given.
// What the engines themselves write to standard output goes to
// --engine-output FILE (default: nowhere), so the report stays readable.
// Exit status: 0 when no fault was found, 1 otherwise, 2 on bad arguments.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine_games.h"

namespace {

struct Entrant {
    std::string path;
    referee::Rules rules;
    std::string label;  // the display name once known, else the file name
};

// Totals of one engine against one opponent, from the engine's side.
struct Tally {
    int wins = 0, draws = 0, losses = 0;
    int crowningRefusals = 0;  // its moves refused as mid-capture crownings
    int otherRefusals = 0;     // its moves refused otherwise
    int stalls = 0;            // null answers and hangs of its own
    int games = 0;
    int notFound = 0;  // "move not found" boxes in these games
    double seconds = 0;
};

void Usage() {
    fprintf(stderr,
            "usage: tournament [--openings N] [--ms MS] [--rules russian|pool|brazil|checkers]\n"
            "                  [--max-plies N] [--quiet] [--engine-output FILE] ENGINE[:RULES] ...\n");
}

// The report's stream: standard output as it was when the program started.
FILE* out = stdout;

bool ParseEntrant(const std::string& arg, referee::Rules defaultRules, Entrant* out) {
    std::string name = arg;
    out->rules = defaultRules;
    size_t colon = arg.rfind(':');
    if (colon != std::string::npos && arg.find('/', colon) == std::string::npos) {
        if (!referee::ParseRules(arg.substr(colon + 1), &out->rules)) return false;
        name = arg.substr(0, colon);
    }
    if (name == "random-russian" || name == "random-pool" || name == "random-brazil") {
        referee::Rules rules = name == "random-pool"     ? referee::Rules::Pool
                               : name == "random-brazil" ? referee::Rules::Brazil
                                                         : referee::Rules::Russian;
        out->path = engine_games::RandomMoverPath(rules);
        out->rules = rules;
    } else if (name.find('/') == std::string::npos) {
        out->path = std::string(TOURNAMENT_ENGINES_DIR) + "/" + name;
    } else {
        out->path = std::filesystem::absolute(name).string();
    }
    out->label = std::filesystem::path(out->path).filename().string();
    return std::filesystem::exists(out->path);
}

}  // namespace

int main(int argc, char** argv) {
    int openings = 10;
    int ms = 50;
    int maxPlies = 500;
    bool quiet = false;
    std::string engineOutput = "/dev/null";
    referee::Rules rules = referee::Rules::Russian;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int* out) {
            if (i + 1 >= argc) return false;
            *out = atoi(argv[++i]);
            return *out > 0;
        };
        if (a == "--openings") {
            if (!value(&openings)) return Usage(), 2;
        } else if (a == "--ms") {
            if (!value(&ms)) return Usage(), 2;
        } else if (a == "--max-plies") {
            if (!value(&maxPlies)) return Usage(), 2;
        } else if (a == "--rules") {
            if (i + 1 >= argc || !referee::ParseRules(argv[++i], &rules)) return Usage(), 2;
        } else if (a == "--engine-output") {
            if (i + 1 >= argc) return Usage(), 2;
            engineOutput = argv[++i];
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage(), 2;
        } else {
            names.push_back(a);
        }
    }
    std::vector<Entrant> entrants;
    for (const std::string& n : names) {
        Entrant e;
        if (!ParseEntrant(n, rules, &e)) {
            fprintf(stderr, "tournament: no engine %s (or unknown rules)\n", n.c_str());
            return 2;
        }
        entrants.push_back(e);
    }
    if (entrants.size() < 2) return Usage(), 2;

    // The report keeps the original standard output; the engines' own
    // output goes to the chosen file.
    fflush(stdout);
    const int reportFd = dup(STDOUT_FILENO);
    const int engineFd = open(engineOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (reportFd < 0 || engineFd < 0) {
        fprintf(stderr, "tournament: cannot open %s\n", engineOutput.c_str());
        return 2;
    }
    out = fdopen(reportFd, "w");
    dup2(engineFd, STDOUT_FILENO);
    close(engineFd);

    fprintf(out, "Tournament: %zu engines, the first %d openings of fly.dat each way, %d ms a move\n\n", entrants.size(),
           openings, ms);
    const size_t n = entrants.size();
    std::vector<std::vector<Tally>> table(n, std::vector<Tally>(n));
    std::vector<std::string> faults;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            engine_games::MatchOptions options;
            options.first = entrants[i].path;
            options.second = entrants[j].path;
            options.rules = entrants[i].rules;
            options.firstRules = entrants[i].rules;
            options.secondRules = entrants[j].rules;
            options.openings = openings;
            options.msPerMove = ms;
            options.maxPlies = maxPlies;
            const engine_games::MatchReport report = engine_games::PlayMatch(options);
            if (!report.firstName.empty()) entrants[i].label = report.firstName;
            if (!report.secondName.empty()) entrants[j].label = report.secondName;
            fprintf(out, "== %s - %s: +%d -%d =%d\n", entrants[i].label.c_str(), entrants[j].label.c_str(), report.Wins(),
                   report.Losses(), report.Draws());
            if (!quiet) fprintf(out, "%s", engine_games::Describe(report).c_str());
            fflush(out);
            for (const std::string& f : report.Faults())
                faults.push_back(entrants[i].label + " - " + entrants[j].label + ": " + f);
            for (const engine_games::GameResult& g : report.games) {
                for (int side = 0; side < 2; ++side) {
                    // side 0: the first engine's tally, 1: the second's.
                    Tally& t = side == 0 ? table[i][j] : table[j][i];
                    const std::string& self = side == 0 ? report.firstName : report.secondName;
                    const bool selfWhite = (side == 0) == g.firstIsWhite;
                    ++t.games;
                    t.seconds += g.seconds;
                    t.notFound += static_cast<int>(g.moveNotFound.size());
                    if (g.end == engine_games::GameEnd::Finished) {
                        if (g.result == "1/2-1/2") {
                            ++t.draws;
                        } else if ((g.result == "1-0") == selfWhite) {
                            ++t.wins;
                        } else {
                            ++t.losses;
                        }
                    }
                    if (g.refusal != engine_games::Refusal::None && g.refusedBy == self &&
                        (g.refusedSide == "white") == selfWhite) {
                        if (g.refusal == engine_games::Refusal::MidCaptureCrowning) {
                            ++t.crowningRefusals;
                        } else {
                            ++t.otherRefusals;
                        }
                    }
                    if ((g.end == engine_games::GameEnd::NoMove || g.end == engine_games::GameEnd::Hung) &&
                        g.stalledBy == self && (g.stalledSide == "white") == selfWhite)
                        ++t.stalls;
                }
            }
        }
    }

    // The cross table: each cell is the row engine's wins-draws-losses
    // against the column engine.
    fprintf(out, "\nCross table (row engine's wins-draws-losses against the column engine)\n\n");
    size_t width = 8;
    for (const Entrant& e : entrants) width = std::max(width, e.label.size());
    fprintf(out, "%-*s", static_cast<int>(width + 2), "");
    for (size_t j = 0; j < n; ++j) fprintf(out, " %10.10s", entrants[j].label.c_str());
    fprintf(out, "\n");
    for (size_t i = 0; i < n; ++i) {
        fprintf(out, "%-*s", static_cast<int>(width + 2), entrants[i].label.c_str());
        for (size_t j = 0; j < n; ++j) {
            if (i == j) {
                fprintf(out, " %10s", "-");
                continue;
            }
            char cell[32];
            snprintf(cell, sizeof cell, "%d-%d-%d", table[i][j].wins, table[i][j].draws, table[i][j].losses);
            fprintf(out, " %10s", cell);
        }
        fprintf(out, "\n");
    }
    fprintf(out, "\nPer engine\n\n%-*s %5s %5s %5s %5s %9s %9s %9s %8s %10s\n", static_cast<int>(width), "engine", "games",
           "wins", "draws", "losses", "crowning", "refused", "stalled", "notfound", "s/game");
    for (size_t i = 0; i < n; ++i) {
        Tally sum;
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            const Tally& t = table[i][j];
            sum.games += t.games;
            sum.wins += t.wins;
            sum.draws += t.draws;
            sum.losses += t.losses;
            sum.crowningRefusals += t.crowningRefusals;
            sum.otherRefusals += t.otherRefusals;
            sum.stalls += t.stalls;
            sum.notFound += t.notFound;
            sum.seconds += t.seconds;
        }
        fprintf(out, "%-*s %5d %5d %5d %6d %9d %9d %9d %8d %10.2f\n", static_cast<int>(width), entrants[i].label.c_str(),
               sum.games, sum.wins, sum.draws, sum.losses, sum.crowningRefusals, sum.otherRefusals, sum.stalls,
               sum.notFound, sum.games ? sum.seconds / sum.games : 0.0);
    }
    fprintf(out, "\ncrowning: moves refused by the host as Russian mid-capture crownings (expected)\n"
           "refused: moves refused for any other reason; stalled: null answers and hangs;\n"
           "notfound: \"move not found\" boxes in the engine's games (shown by either engine)\n");
    fprintf(out, "\nFaults: %zu\n", faults.size());
    for (const std::string& f : faults) fprintf(out, "  %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

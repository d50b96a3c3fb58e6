// Engine games played headless through the host's own match code (engine
// host, match, openings from fly.dat, games.pdn) in a temporary run tree,
// with every engine move checked again by the tests' independent reference
// rules, every refusal of the host classified, and games.pdn read back by the
// independent PDN reader (tests/oracles/pdn_replay.h).
//
// The calling thread acts as the host's window thread: it takes the
// engines' messages and hands their moves to the match as the window does.
// One match at a time per process.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "rules_referee.h"

namespace engine_games {

// A temporary run tree: <root>/Program (the working folder while the tree
// exists), <root>/Engines holding copies of the given plug-in files under
// their own file names, and <root>/ED with a folder for every rule set.
// The destructor unloads every engine, clears the play modes and the host's
// message queue, returns to the previous working folder and removes the
// tree (unless kept).
class TempRunTree {
public:
    // plugins: paths of plug-in files (each copied under its own file name)
    // or pairs "path=File.dll" (copied under File.dll).
    explicit TempRunTree(const std::vector<std::string>& plugins = {});
    ~TempRunTree();
    TempRunTree(const TempRunTree&) = delete;
    TempRunTree& operator=(const TempRunTree&) = delete;

    const std::string& Root() const { return root_; }
    // Copies one more file into Engines/ (as fileName, or under its own name).
    void AddEngine(const std::string& path, const std::string& fileName = "");
    void Keep() { keep_ = true; }

private:
    std::string root_;
    std::string previous_;
    bool keep_ = false;
};

// The rule-set folders of ED/ in a run tree.
std::vector<std::string> EdFolders();

// How a game ended.
enum class GameEnd {
    Finished,   // over by the host's rules and saved in games.pdn
    Refused,    // the host refused an engine's move ("Invalid move from ..."): the game stood still
    NoMove,     // the engine to move answered null while the host's rules still had moves
    PlyLimit,   // still running after MatchOptions::maxPlies plies
    Hung,       // no answer within MatchOptions::hangMs; the engine did stop when told to
    // The host took a Russian mid-capture crowning whose squares are also a
    // move of its own rules, without the crowning: the engine's board and the
    // host's now differ, so the game is given up (refusal class
    // MidCaptureCrowning; not a fault). Also a pool engine's capture in which
    // a man reaches its crowning row, which a Russian opponent's rules do
    // not have: the opponent cannot follow it ("move not found", kept with
    // the game's other boxes), so the game is given up the same way.
    Uncrowned,
};
const char* GameEndName(GameEnd end);

// Why the host refused a move.
enum class Refusal {
    None,
    // The move is legal under Russian rules and its man, crowned on the last
    // rank during the capture, goes on capturing as a king: the host's rules
    // do not crown there and refuse it. Expected of every Russian engine.
    MidCaptureCrowning,
    // Anything else: a fault of the engine (or of the host).
    Other,
};
const char* RefusalName(Refusal refusal);

struct GameResult {
    int opening = 0;            // index into the openings (0 = the first line of fly.dat)
    bool firstIsWhite = true;   // the match's first engine played White
    std::string white, black;   // display names
    std::string startPosition;  // PositionString of the opening
    GameEnd end = GameEnd::Finished;
    // "1-0", "0-1" or "1/2-1/2" for a finished game (from games.pdn), "*"
    // for any other.
    std::string result = "*";
    int plies = 0;                   // moves the host accepted
    std::vector<std::string> moves;  // their canonical texts, in order
    // The refusal (GameEnd::Refused, and Uncrowned): the side ("white" / "black"), the
    // engine's display name, the box text (the engine's move text), the
    // box caption and its class.
    std::string refusedSide, refusedBy, refusalText, refusalCaption;
    Refusal refusal = Refusal::None;
    // The engine that answered null (GameEnd::NoMove) or hung, and its side.
    std::string stalledBy, stalledSide;
    // "move not found" boxes of the engines during the game: "caption: text".
    std::vector<std::string> moveNotFound;
    // Any other box shown during the game: "caption: text".
    std::vector<std::string> otherBoxes;
    // "move not found" boxes of an engine that could not follow a move its
    // rules do not have where the rule sets part (GameEnd::Uncrowned): not
    // faults.
    std::vector<std::string> expectedBoxes;
    // What the independent reference found wrong: a move the host accepted
    // that the reference of the match's rules does not allow, or a board
    // that differs from the reference's after a move.
    std::vector<std::string> refereeFaults;
    double seconds = 0;  // wall time of the game
};

struct MatchOptions {
    // The two engines: a plug-in path (copied into the tree's Engines/
    // under its file name) or a bare file name already in extraEngines.
    std::string first;
    std::string second;
    // Further files for Engines/ (paths, or "path=File.dll").
    std::vector<std::string> extraEngines;
    // The first N lines of the openings file; each is played twice.
    int openings = 2;
    // The openings file to take them from ("" = the run tree's fly.dat of
    // the build).
    std::string openingsFile;
    // Every engine is told, before each of its moves, that it has 20 times
    // this many milliseconds left (and so does its opponent); the host's
    // clocks play no part. The very first move of a match is asked with the
    // host's clocks at 0.
    int msPerMove = 50;
    // The rules every move is checked by; an engine of other rules than its
    // opponent's gets its own (firstRules / secondRules, when set).
    referee::Rules rules = referee::Rules::Russian;
    std::optional<referee::Rules> firstRules;
    std::optional<referee::Rules> secondRules;
    // The memory limit handed to EI_Initialization (megabytes).
    int memoryLimitMb = 32;
    // A game still running after this many plies is given up.
    int maxPlies = 500;
    // An engine that answers nothing for this long is stopped (EI_Stop); if
    // it does not end within a few seconds more the process exits with a
    // message (it cannot be unloaded).
    uint32_t hangMs = 60000;
    // Bind the database library (Engines/Tabelink.dll, which must be among
    // the engines' files) as the host does at start-up; otherwise engines
    // get null in EI_EGDB.
    bool bindDatabase = false;
    // Leave the temporary run tree in place (its path is in MatchReport).
    bool keepTree = false;
};

struct MatchReport {
    std::string error;  // a match that could not be played: why ("" otherwise)
    std::string firstName, secondName;  // display names
    std::string runTree;                // the tree's root (removed unless kept)
    std::vector<GameResult> games;      // in the order played
    // games.pdn as read back by the independent PDN reader, and what its
    // referee found wrong in it ("game N: ..."); every finished game must be
    // there.
    int pdnGames = 0;
    std::vector<std::string> pdnFaults;
    // Boxes shown outside any game (e.g. while the engines loaded).
    std::vector<std::string> otherBoxes;

    // Counts over the games, from the first engine's side.
    int Wins() const;
    int Losses() const;
    int Draws() const;
    int Count(GameEnd end) const;
    int Count(Refusal refusal) const;
    int MoveNotFoundBoxes() const;
    // Every fault found: refusals of class Other, "move not found" boxes,
    // null answers, hangs, ply limits, other boxes, referee and PDN faults,
    // the error. Empty when the match was clean (mid-capture crownings
    // refused by the host are not faults).
    std::vector<std::string> Faults() const;
};

// Plays the first `openings` openings, each with both colour orders, between
// the two engines through StartMatch and the host's match code. Must not be
// called while another match or run tree of this process is active.
MatchReport PlayMatch(const MatchOptions& options);

// Summary lines of a report, one per game, for test output and tools.
std::string Describe(const MatchReport& report);

// The paths of the harness's own plug-ins, built with it: the random movers
// of each rule set (RandomRussian.dll, RandomPool.dll, RandomBrazil.dll).
std::string RandomMoverPath(referee::Rules rules);

}  // namespace engine_games

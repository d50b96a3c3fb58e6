/*
 * Plays engine-versus-engine matches through the host's match mode inside a throwaway directory
 * tree, then reports how each game went. TempRunTree builds the folders the host expects, copies
 * plugins in and moves the working directory into Program; its destructor undoes all of this.
 * PlayMatch installs both engines, writes the chosen openings to fly.dat, resets the host's
 * globals and hands control to Driver. Driver pumps host engine messages, checks every move
 * against the referee rules, sorts message boxes, and skips to the next game when one stalls, is
 * refused or runs too long. Afterwards the games.pdn the host wrote is replayed and matched to the
 * recorded games, and MatchReport tallies scores and turns everything into fault lines or a text
 * summary.
 */
#include "engine_games.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board.h"
#include "engine_host.h"
#include "game_context.h"
#include "game_record.h"
#include "highlight.h"
#include "match.h"
#include "match_state.h"
#include "message_queue.h"
#include "pdn_replay.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "rules.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace engine_games {

// ---- The run tree ---------------------------------------------------------------------

std::vector<std::string> EdFolders() {
    // One folder is created under ED for each of these names in every run tree.
    return {"Vorantex", "Vorantex Losers", "Vorantex Brazil", "Vorantex Pool", "Vorantex Checkers",
            "Vorantex Checkers Losers", "Zetpel"};
}

TempRunTree::TempRunTree(const std::vector<std::string>& plugins) {
    // The previous working directory is saved so the destructor can return to it.
    previous_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "vorantex-harness-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the string's own buffer is
    // passed. Without a tree nothing can run, so failure aborts the process.
    if (!mkdtemp(&pattern[0])) {
        fprintf(stderr, "engine harness: cannot create a temporary run tree\n");
        abort();
    }
    root_ = pattern;
    fs::create_directories(root_ + "/Program");
    fs::create_directories(root_ + "/Engines");
    for (const std::string& folder : EdFolders()) fs::create_directories(root_ + "/ED/" + folder);
    for (const std::string& plugin : plugins) {
        // An entry "path=name" is copied under the file name name, and an entry without '=' keeps
        // its own file name. For example, "/x/a.dll=b.dll" becomes Engines/b.dll.
        size_t eq = plugin.find('=');
        if (eq == std::string::npos) {
            AddEngine(plugin);
        } else {
            AddEngine(plugin.substr(0, eq), plugin.substr(eq + 1));
        }
    }
    // From here on, relative names such as fly.dat and games.pdn resolve inside Program.
    fs::current_path(root_ + "/Program");
}

void TempRunTree::AddEngine(const std::string& path, const std::string& fileName) {
    // An empty fileName falls back to the source's last path component. An existing file of that
    // name is overwritten, and a failed copy throws a filesystem_error.
    std::string name = fileName.empty() ? fs::path(path).filename().string() : fileName;
    fs::copy_file(path, root_ + "/Engines/" + name, fs::copy_options::overwrite_existing);
}

TempRunTree::~TempRunTree() {
    // Engines are unloaded and the mode flags cleared before leaving the tree, so a later match in
    // the same process starts from an idle host. Removal errors are swallowed so the destructor
    // cannot throw, and the tree is left in place when keep_ is set.
    UnloadEngines();
    ClearHostMessages();
    VsEngineMode = false;
    MatchMode = false;
    AnalysisMode = false;
    EndgameDatabase = nullptr;
    fs::current_path(previous_);
    if (!keep_) {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
}

// ---- Names --------------------------------------------------------------------------------

const char* GameEndName(GameEnd end) {
    switch (end) {
        case GameEnd::Finished: return "finished";
        case GameEnd::Refused: return "refused";
        case GameEnd::NoMove: return "no move";
        case GameEnd::PlyLimit: return "ply limit";
        case GameEnd::Hung: return "hung";
        case GameEnd::Uncrowned: return "uncrowned";
    }
    // This is reached only for a value outside the listed enumerators.
    return "?";
}

const char* RefusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::None: return "none";
        case Refusal::MidCaptureCrowning: return "mid-capture crowning";
        case Refusal::Other: return "other";
    }
    return "?";
}

std::string RandomMoverPath(referee::Rules rules) {
    // Pool and Brazil each have their own random mover, and every other rule set uses the Russian
    // one.
    const char* file = rules == referee::Rules::Pool     ? "RandomPool.dll"
                       : rules == referee::Rules::Brazil ? "RandomBrazil.dll"
                                                         : "RandomRussian.dll";
    return std::string(ENGINE_HARNESS_PLUGIN_DIR) + "/" + file;
}

// ---- The report ---------------------------------------------------------------------------

namespace {

// Seen from the first engine.
int Score(const GameResult& g) {
    // A game that did not finish scores -2, so Wins, Losses and Draws never count it.
    if (g.end != GameEnd::Finished) return -2;
    if (g.result == "1/2-1/2") return 0;
    bool whiteWon = g.result == "1-0";
    // For example, result "1-0" with firstIsWhite false gives whiteWon true, which differs from
    // firstIsWhite, so the score is -1, a loss for the first engine.
    return whiteWon == g.firstIsWhite ? 1 : -1;
}

// This is a case-insensitive substring test; strcasestr is a libc extension, not standard C.
bool ContainsNoCase(const std::string& text, const char* part) { return strcasestr(text.c_str(), part) != nullptr; }

}  // namespace

// Wins, Losses and Draws all count from the first engine's side through Score, and they depend on
// result having been filled in from games.pdn.
int MatchReport::Wins() const {
    int n = 0;
    for (const GameResult& g : games) n += Score(g) == 1;
    return n;
}
int MatchReport::Losses() const {
    int n = 0;
    for (const GameResult& g : games) n += Score(g) == -1;
    return n;
}
int MatchReport::Draws() const {
    int n = 0;
    for (const GameResult& g : games) n += Score(g) == 0;
    return n;
}
int MatchReport::Count(GameEnd end) const {
    int n = 0;
    for (const GameResult& g : games) n += g.end == end;
    return n;
}
int MatchReport::Count(Refusal refusal) const {
    int n = 0;
    for (const GameResult& g : games) n += g.refusal == refusal;
    return n;
}
int MatchReport::MoveNotFoundBoxes() const {
    int n = 0;
    // This counts every "move not found" box, not the number of games that had one.
    for (const GameResult& g : games) n += static_cast<int>(g.moveNotFound.size());
    return n;
}

// A refusal classed as a mid-capture crowning, an Uncrowned game and a game's expectedBoxes
// produce no fault line. A Finished game contributes only its boxes and referee faults.
std::vector<std::string> MatchReport::Faults() const {
    std::vector<std::string> faults;
    if (!error.empty()) faults.push_back(error);
    for (size_t i = 0; i < games.size(); ++i) {
        const GameResult& g = games[i];
        // Game and opening numbers are shown counting from 1, while opening is stored counting
        // from 0.
        std::string where = "game " + std::to_string(i + 1) + " (opening " + std::to_string(g.opening + 1) + ", " +
                            g.white + " - " + g.black + "): ";
        if (g.end == GameEnd::Refused && g.refusal != Refusal::MidCaptureCrowning)
            faults.push_back(where + "refused " + g.refusedBy + "'s move " + g.refusalText + " (" + g.refusalCaption +
                             ")");
        if (g.end == GameEnd::NoMove) faults.push_back(where + g.stalledBy + " answered no move");
        if (g.end == GameEnd::Hung) faults.push_back(where + g.stalledBy + " did not answer");
        if (g.end == GameEnd::PlyLimit) faults.push_back(where + "not over after " + std::to_string(g.plies) + " plies");
        for (const std::string& box : g.moveNotFound) faults.push_back(where + "box " + box);
        for (const std::string& box : g.otherBoxes) faults.push_back(where + "box " + box);
        for (const std::string& f : g.refereeFaults) faults.push_back(where + f);
    }
    for (const std::string& box : otherBoxes) faults.push_back("box " + box);
    for (const std::string& f : pdnFaults) faults.push_back("games.pdn: " + f);
    return faults;
}

// Unlike Faults, this lists every game, whatever its end, with one line per game and then the
// games.pdn faults.
std::string Describe(const MatchReport& report) {
    std::ostringstream out;
    if (!report.error.empty()) out << "error: " << report.error << "\n";
    for (size_t i = 0; i < report.games.size(); ++i) {
        const GameResult& g = report.games[i];
        char seconds[32];
        snprintf(seconds, sizeof seconds, "%.2f", g.seconds);
        out << "game " << i + 1 << ": opening " << g.opening + 1 << " " << g.white << " - " << g.black << ": "
            << GameEndName(g.end) << " " << g.result << " after " << g.plies << " plies, " << seconds << " s";
        if (g.end == GameEnd::Refused || g.end == GameEnd::Uncrowned)
            out << "; refused " << g.refusalText << " of " << g.refusedBy << " (" << RefusalName(g.refusal) << ")";
        if (!g.stalledBy.empty()) out << "; stalled: " << g.stalledBy;
        if (!g.moveNotFound.empty()) out << "; " << g.moveNotFound.size() << " \"move not found\" boxes";
        for (const std::string& f : g.refereeFaults) out << "; " << f;
        out << "\n";
    }
    for (const std::string& f : report.pdnFaults) out << "games.pdn: " << f << "\n";
    return out.str();
}

// ---- The match ------------------------------------------------------------------------------

namespace {

// Each engine is told the same remaining time before every move.
EI_SetTime_t realSetTime[2] = {nullptr, nullptr};
// Both wrappers share this budget. Run sets it to twenty times msPerMove, so 50 ms per move means
// every engine is told 1000 ms before each move.
int remainingMs = 1000;
// The host's arguments are ignored; the engine's own EI_SetTime, saved in realSetTime, receives
// remainingMs as both arguments.
void EI_CALL SetTimeOfFirst(int, int) { realSetTime[0](remainingMs, remainingMs); }
void EI_CALL SetTimeOfSecond(int, int) { realSetTime[1](remainingMs, remainingMs); }

// These callbacks do nothing; the harness uses them for the play port's timer and sound slots.
void NoTimer(int) {}
void NoSound(const char*) {}

// This is the host's current board as a position string, compared directly with the referee's
// positions.
std::string HostPosition() {
    char text[kPositionStringSize];
    BoardToPositionString(text);
    return text;
}

std::string ReadText(const std::string& name) {
    // The whole file is read as bytes, and a file that cannot be opened yields an empty string.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first n lines of the openings file.
bool WriteOpenings(const std::string& source, int n) {
    std::ifstream in(source);
    // Only an unreadable source returns false; a failed write to fly.dat goes unnoticed, and a
    // source shorter than n lines copies all it has.
    if (!in) return false;
    std::ofstream out("fly.dat", std::ios::binary | std::ios::trunc);
    std::string line;
    for (int i = 0; i < n && std::getline(in, line); ++i) out << line << "\n";
    return true;
}

void ResetHostState(const MatchOptions& options) {
    // The port is static because the host keeps the pointer after this call returns; PlayMatch
    // clears it at the end.
    static const PlayPort port = {NoTimer, nullptr, NoSound};
    SetPlayPort(&port);
    SetPdnDateSource(nullptr);
    SetGameFileContextSource(nullptr);
    // Every global the host reads is set to a fixed starting value, so a match never inherits an
    // earlier match's score, game record, openings or board.
    SetupMode = false;
    PonderingOn = false;
    MoveSoundOn = false;
    MemoryLimitMb = options.memoryLimitMb;
    BaseTimeMinutes = 0;
    IncrementMs = 0;
    ZeroMatchScore();
    coloursSwapped = false;
    MatchState = MatchStateData{nullptr, nullptr, 0, 0, 0};
    OpeningTable.count = 0;
    GameRecord = GameRecordState();
    SetInitialPosition();
    ResetMoveList();
    ClearHighlightSquares();
    ClearHostMessages();
    EndgameDatabase = nullptr;
}

// Driver holds references to the options and the report, so both must outlive it. firstFile_ and
// secondFile_ must be set before Run.
class Driver {
public:
    Driver(const MatchOptions& options, MatchReport* report) : options_(options), report_(*report) {}

    void Run() {
        remainingMs = options_.msPerMove * 20;
        StartMatch(firstFile_.c_str(), secondFile_.c_str());
        // Boxes shown while starting go to the report's own lists, and an "ERROR" box becomes
        // report_.error.
        TakeBoxes(nullptr);
        // If match mode is off after StartMatch, no game is running; an error already taken from a
        // box is kept.
        if (!MatchMode.load()) {
            if (report_.error.empty()) report_.error = "the match did not start";
            return;
        }
        EngineSlot* first = MatchFirstEngine();
        EngineSlot* second = MatchSecondEngine();
        report_.firstName = first->name;
        report_.secondName = second->name;
        // The engines' own time setters are saved and replaced, so every time call from the host
        // reaches an engine as the fixed budget.
        realSetTime[0] = first->EI_SetTime;
        realSetTime[1] = second->EI_SetTime;
        first->EI_SetTime = SetTimeOfFirst;
        second->EI_SetTime = SetTimeOfSecond;
        BeginGame();
        Loop();
    }

    std::string firstFile_, secondFile_;

private:
    void BeginGame() {
        game_ = GameResult();
        // This reads the opening, colours and names of the game the host has just started.
        // position_ starts at the opening position and follows the referee's view.
        game_.opening = MatchState.currentOpening;
        game_.firstIsWhite = !coloursSwapped;
        game_.white = WhiteSlot ? WhiteSlot->name : "";
        game_.black = BlackSlot ? BlackSlot->name : "";
        game_.startPosition = OpeningTable.position[game_.opening];
        position_ = game_.startPosition;
        started_ = std::chrono::steady_clock::now();
    }

    void EndGame(GameEnd end) {
        game_.end = end;
        // The elapsed time is stamped, and a copy is stored, so later changes to game_ do not
        // reach the report.
        game_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        report_.games.push_back(game_);
    }

    bool CurrentGamePlayed() const {
        int o = game_.opening;
        // The host sets this flag for the opening and colour order once the pairing has been
        // played, so a set flag after a move means that move ended the game.
        return game_.firstIsWhite ? OpeningTable.playedFirstWhite[o] != 0 : OpeningTable.playedSecondWhite[o] != 0;
    }

    // A game that stands still (or is given up): the engines' searches are
    // stopped and their late moves dropped, the game counts as played and
    // the match goes on with the next one, as the host does after a
    // finished game.
    void SkipToNextGame() {
        // Searches are stopped and queued messages dropped, so no late move from this game reaches
        // the next one.
        for (EngineSlot* slot : {WhiteSlot, BlackSlot})
            if (slot) StopEngineThink(slot);
        ClearHostMessages();
        if (game_.firstIsWhite) {
            OpeningTable.playedFirstWhite[game_.opening] = 1;
        } else {
            OpeningTable.playedSecondWhite[game_.opening] = 1;
        }
        // The played flag must be set first, or the same pairing would be started again. The last
        // game may end match mode, so BeginGame runs only when the match is still on.
        StartNextMatchGame();
        if (MatchMode.load()) BeginGame();
    }

    // Sorts the boxes shown since the last call into the game's lists
    // (game null: the report's); the refusal box, if any, is returned.
    bool TakeBoxes(GameResult* game, plat::MessageBoxRecord* refusal = nullptr) {
        // The recorder holds every box since the match began, and boxesSeen_ marks how many have
        // been sorted, so each box is handled exactly once.
        std::vector<plat::MessageBoxRecord> all = boxes_.Boxes();
        bool refused = false;
        for (size_t i = boxesSeen_; i < all.size(); ++i) {
            const plat::MessageBoxRecord& box = all[i];
            std::string line = box.caption + ": " + box.text;
            // Only the first "Invalid move from" box counts as the refusal, and only when the
            // caller asked for one; any later such box falls to the other branches.
            if (box.caption.rfind("Invalid move from", 0) == 0 && refusal && !refused) {
                *refusal = box;
                refused = true;
            } else if (ContainsNoCase(box.text, "move not found")) {
                if (game) game->moveNotFound.push_back(line);
                else report_.otherBoxes.push_back(line);
            } else if (box.caption == "Move list") {
                // The move list some engines show after "move not found".
            } else if (game) {
                game->otherBoxes.push_back(line);
            } else {
                if (report_.error.empty() && box.caption == "ERROR") report_.error = box.text;
                report_.otherBoxes.push_back(line);
            }
        }
        boxesSeen_ = all.size();
        return refused;
    }

    void Loop() {
        // quietSince is reset only by an accepted move or after a hang. Other message types and
        // moves from the engine not on move leave it alone, so hangMs measures the time without a
        // usable move. The unsigned subtraction keeps working when the tick count wraps.
        uint32_t quietSince = plat::GetTickCount();
        while (MatchMode.load()) {
            HostMessage message;
            EngineSlot* from = nullptr;
            if (!GetEngineMessage(&message, 100, &from)) {
                if (plat::GetTickCount() - quietSince > options_.hangMs) {
                    Hang();
                    quietSince = plat::GetTickCount();
                }
                continue;
            }
            if (message.message != WM_ENGINE_MOVE) continue;
            EngineSlot* mover = SideToMove == kWhiteToMove ? WhiteSlot : BlackSlot;
            // A move from the engine that is not on move is dropped.
            if (!from || from != mover) continue;
            quietSince = plat::GetTickCount();
            OnMove(&message, from);
        }
    }

    // The rules the moving engine plays by.
    referee::Rules RulesOf(const EngineSlot* slot) const {
        // A per-engine rule override applies to the first or second engine; otherwise the match's
        // rules apply.
        if (slot == MatchFirstEngine() && options_.firstRules) return *options_.firstRules;
        if (slot == MatchSecondEngine() && options_.secondRules) return *options_.secondRules;
        return options_.rules;
    }

    void OnMove(HostMessage* message, EngineSlot* from) {
        const referee::Rules rules = RulesOf(from);
        // A move message without text means the engine found no move. If the referee does have
        // moves there, the game continues to the next one. If the referee has none either, the
        // host should have ended the game itself, and that is recorded as a referee fault.
        if (!message->hasText) {
            TakeBoxes(&game_);
            game_.stalledBy = from->name;
            game_.stalledSide = SideToMove == kWhiteToMove ? "white" : "black";
            if (referee::Moves(rules, position_).empty())
                game_.refereeFaults.push_back("the reference has no move in " + position_ +
                                              " but the host's game went on");
            EndGame(GameEnd::NoMove);
            SkipToNextGame();
            return;
        }
        const std::string raw(message->text);
        const std::string before = position_;
        const bool white = SideToMove == kWhiteToMove;
        // The matches are taken before the message reaches the host, so they are judged in the
        // position the engine moved in.
        std::vector<referee::LegalMove> matches = referee::Matching(rules, position_, raw);
        // Every move the text names crowns a man during the capture and goes
        // on as a king: the place where the host's rules part from Russian.
        const bool crowning = rules == referee::Rules::Russian && !matches.empty() &&
                              std::all_of(matches.begin(), matches.end(),
                                          [](const referee::LegalMove& m) { return m.midCaptureCrowning; });
        HandleEngineMoveMessage(message, from);
        plat::MessageBoxRecord refusal;
        // A refusal box means the host rejected the move; only a refusal of a Russian mid-capture
        // crowning is classed so, and Faults leaves it out.
        if (TakeBoxes(&game_, &refusal)) {
            game_.refusedSide = white ? "white" : "black";
            game_.refusedBy = from->name;
            game_.refusalText = refusal.text;
            game_.refusalCaption = refusal.caption;
            game_.refusal = crowning ? Refusal::MidCaptureCrowning : Refusal::Other;
            EndGame(GameEnd::Refused);
            SkipToNextGame();
            return;
        }
        // Plies are counted only for moves the host accepted.
        ++game_.plies;
        game_.moves.push_back(message->text);
        // A move the host took but the referee cannot match is recorded, and the game goes on.
        if (matches.empty()) {
            game_.refereeFaults.push_back("ply " + std::to_string(game_.plies) + ": " + raw + " is not a " +
                                          referee::RulesName(rules) + " move in " + before);
        }
        // A move of the mover's rules that the other engine's rules do not
        // have, because a man reaches its crowning row during the capture (a
        // pool engine against a Russian one): the other engine cannot follow
        // it and says "move not found". That is the rule sets parting, not a
        // fault of either engine; the game is given up like an uncrowned one.
        EngineSlot* other = from == WhiteSlot ? BlackSlot : WhiteSlot;
        const bool otherRulesCrown =
            other && RulesOf(other) != rules && !matches.empty() &&
            referee::Matching(RulesOf(other), before, raw).empty() &&
            std::all_of(matches.begin(), matches.end(),
                        [&](const referee::LegalMove& m) { return referee::ManCaptureReachesLastRow(before, m); });
        if (otherRulesCrown) {
            // The other engine's "move not found" boxes are expected here, so they are moved out
            // of moveNotFound and no longer count as faults.
            for (const std::string& box : game_.moveNotFound)
                game_.expectedBoxes.push_back(box);
            game_.moveNotFound.clear();
        }
        // When this move ended the game or the match, the board checks below are skipped and the
        // game is recorded as Finished.
        const bool over = !MatchMode.load() || CurrentGamePlayed();
        if (over) {
            EndGame(GameEnd::Finished);
            if (MatchMode.load()) BeginGame();
            return;
        }
        const std::string host = HostPosition();
        // For a Russian mid-capture crowning, a host board that differs from the referee's means
        // the host played the capture on without the crowning.
        if (crowning && host != matches[0].after) {
            game_.refusedSide = white ? "white" : "black";
            game_.refusedBy = from->name;
            game_.refusalText = raw;
            game_.refusalCaption = "(taken without the crowning)";
            game_.refusal = Refusal::MidCaptureCrowning;
            EndGame(GameEnd::Uncrowned);
            SkipToNextGame();
            return;
        }
        if (otherRulesCrown) {
            game_.refusedSide = white ? "white" : "black";
            game_.refusedBy = from->name;
            game_.refusalText = raw;
            game_.refusalCaption = "(the other engine's rules crown the man here)";
            game_.refusal = Refusal::MidCaptureCrowning;
            EndGame(GameEnd::Uncrowned);
            SkipToNextGame();
            return;
        }
        // When several legal moves match the text, the first one's result is taken as the
        // reference.
        if (!matches.empty()) {
            position_ = matches[0].after;
            // Checkers games are not compared board for board.
            if (rules != referee::Rules::Checkers && host != position_)
                game_.refereeFaults.push_back("ply " + std::to_string(game_.plies) + ": after " + raw +
                                              " the host has " + host + ", the reference " + position_);
        }
        // Later moves are judged from the host's board, so one divergence is reported once instead
        // of on every ply after it.
        position_ = host;  // go on from the host's board in any case
        // The limit is tested after the move is recorded, so a game stops at exactly maxPlies
        // plies.
        if (game_.plies >= options_.maxPlies) {
            EndGame(GameEnd::PlyLimit);
            SkipToNextGame();
        }
    }

    void Hang() {
        EngineSlot* mover = SideToMove == kWhiteToMove ? WhiteSlot : BlackSlot;
        game_.stalledBy = mover ? mover->name : "?";
        game_.stalledSide = SideToMove == kWhiteToMove ? "white" : "black";
        // EI_Stop is called at once and then every 100 ms up to 50 times, about five seconds. A
        // search still running after that ends the whole process with exit code 3 through _Exit,
        // which skips destructors, so the run tree stays on disk.
        if (mover && ThinkRunning(mover)) {
            if (mover->EI_Stop) mover->EI_Stop();
            for (int i = 0; i < 50 && ThinkRunning(mover); ++i) {
                plat::Sleep(100);
                if (mover->EI_Stop) mover->EI_Stop();
            }
            if (ThinkRunning(mover)) {
                fprintf(stderr, "engine harness: %s does not end its search even when stopped; giving up\n",
                        game_.stalledBy.c_str());
                fflush(stderr);
                std::_Exit(3);
            }
        }
        TakeBoxes(&game_);
        EndGame(GameEnd::Hung);
        SkipToNextGame();
    }

    const MatchOptions& options_;
    MatchReport& report_;
    plat::MessageBoxRecorder boxes_;
    // This is the number of recorded boxes already sorted by TakeBoxes.
    size_t boxesSeen_ = 0;
    GameResult game_;
    // This is the position in which the referee judges the next move.
    std::string position_;
    std::chrono::steady_clock::time_point started_;
};

// The engine's file name in the tree, copying it there when a path is given.
std::string InstallEngine(TempRunTree& tree, const std::string& engine) {
    // A name without '/' is taken to be a file already in Engines, for example one added as a
    // plugin. A path is copied unless a file of the same name is already there, in which case the
    // earlier file is used.
    if (engine.find('/') == std::string::npos) return engine;
    std::string name = fs::path(engine).filename().string();
    if (!fs::exists(fs::path(tree.Root()) / "Engines" / name)) tree.AddEngine(engine);
    return name;
}

void CheckGameFile(MatchReport& report) {
    // games.pdn is read from the working directory, Program, where the host wrote it; every game
    // in it is refereed first.
    std::vector<pdn_replay::Game> games = pdn_replay::ReadGames(ReadText("games.pdn"));
    report.pdnGames = static_cast<int>(games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        std::string fault = pdn_replay::Referee(games[i]);
        if (!fault.empty()) report.pdnFaults.push_back("game " + std::to_string(i + 1) + ": " + fault);
    }
    for (GameResult& g : report.games) {
        if (g.end != GameEnd::Finished) continue;
        // A round is the opening number, then .1 when the first engine had white or .2 when it had
        // black. For example, opening index 2 with the first engine black gives "3.2".
        std::string round = std::to_string(g.opening + 1) + (g.firstIsWhite ? ".1" : ".2");
        const pdn_replay::Game* found = nullptr;
        for (const pdn_replay::Game& game : games)
            if (game.Tag("Round") == round && game.Tag("White") == g.white && game.Tag("Black") == g.black)
                found = &game;
        if (!found) {
            report.pdnFaults.push_back("the game of round " + round + " is missing");
            continue;
        }
        // result is filled in only here, so the win, loss and draw counts depend on the game file.
        g.result = found->Tag("Result");
        if (found->moves.size() != static_cast<size_t>(g.plies))
            report.pdnFaults.push_back("round " + round + " holds " + std::to_string(found->moves.size()) +
                                       " moves, " + std::to_string(g.plies) + " were played");
    }
}

}  // namespace

MatchReport PlayMatch(const MatchOptions& options) {
    // A report is returned even when setup fails, with error set. The tree's destructor then
    // restores the working directory.
    MatchReport report;
    TempRunTree tree(options.extraEngines);
    if (options.keepTree) tree.Keep();
    report.runTree = tree.Root();
    MatchOptions checked = options;
    // A msPerMove below 1 is raised to 1. Driver and the host reset get the checked copy, while
    // the engine and opening setup uses options as given.
    if (checked.msPerMove < 1) checked.msPerMove = 1;
    Driver driver(checked, &report);
    try {
        driver.firstFile_ = InstallEngine(tree, options.first);
        driver.secondFile_ = InstallEngine(tree, options.second);
    } catch (const std::exception& e) {
        report.error = std::string("cannot install the engines: ") + e.what();
        return report;
    }
    const std::string openings = options.openingsFile.empty() ? ENGINE_HARNESS_FLY_DAT : options.openingsFile;
    // options.openings sets how many lines of the openings file go into fly.dat.
    if (!WriteOpenings(openings, options.openings)) {
        report.error = "cannot read the openings file " + openings;
        return report;
    }
    ResetHostState(checked);
    // The endgame database is bound only on request, and the tree's destructor clears the pointer
    // again.
    if (options.bindDatabase) BindEndgameDatabase();
    driver.Run();
    // Engines are unloaded before the game file is read and the play port cleared; the tree's
    // destructor does the rest.
    UnloadEngines();
    CheckGameFile(report);
    SetPlayPort(nullptr);
    return report;
}

}  // namespace engine_games

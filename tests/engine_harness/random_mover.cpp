// A random mover: an engine plug-in that keeps its board with the tests'
// independent reference rules and plays a random legal move, so that every
// engine can play games against it. Built once per rule set (RM_RULES is
// "russian", "pool" or "brazil"; RM_NAME the display name).
//
// It follows the engine contract: EI_Think and EI_PonderHit return null when
// the side to move has no move, and after an opponent move it cannot match
// (one "move not found" box) until the next EI_NewGame or EI_SetupBoard; a
// stop that comes before a search is not lost; EI_Analyse runs until
// EI_Stop and leaves the position unchanged; EI_Ponder does nothing. Like an
// engine it takes some time before each move: a two-hundredth of its
// remaining time plus the increment (at most a second), cut short by EI_Stop.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <random>
#include <string>

#include "engine_interface.h"
#include "platform.h"
#include "rules_referee.h"

namespace {

referee::Rules Rules() {
    referee::Rules rules = referee::Rules::Russian;
    referee::ParseRules(RM_RULES, &rules);
    return rules;
}

std::string position = INITIAL_POSITION_STRING;
bool outOfStep = false;
std::atomic<bool> stopFlag{false};
std::mt19937 rng(12345);
char moveText[kFullMoveTextSize * 2];
SearchInfoCallback report = nullptr;
// Another host may set the clock while a move is being timed.
std::atomic<int> remainingMs{0};
std::atomic<int> incrementMs{0};

// The time a move takes, unless stopped.
void TakeTime() {
    long long budget = remainingMs.load() / 200 + static_cast<long long>(incrementMs.load());
    if (budget > 1000) budget = 1000;
    const uint32_t start = plat::GetTickCount();
    while (!stopFlag.load() && static_cast<long>(plat::GetTickCount() - start) < budget) plat::Sleep(1);
}

void Reset(const std::string& start) {
    position = start;
    outOfStep = false;
    stopFlag.store(false);
}

bool Play(const char* move) {
    std::string text = move ? std::string(move, strnlen(move, 256)) : std::string();
    std::string after = referee::After(Rules(), position, text);
    if (after.empty()) {
        plat::MessageBox(RM_NAME ": move not found", text.c_str(), plat::MB_OK);
        outOfStep = true;
        return false;
    }
    position = after;
    return true;
}

char* Move() {
    if (outOfStep) return nullptr;
    TakeTime();
    std::vector<referee::LegalMove> moves = referee::Moves(Rules(), position);
    if (moves.empty()) return nullptr;
    const referee::LegalMove& m = moves[rng() % moves.size()];
    if (report) report(0, 1, 0, m.text.c_str(), m.text.c_str());
    snprintf(moveText, sizeof moveText, "%s", m.text.c_str());
    position = m.after;
    return moveText;
}

}  // namespace

EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int) {
    report = callback;
    Reset(INITIAL_POSITION_STRING);
}
EI_EXPORT const char* EI_CALL EI_GetName() { return RM_NAME; }
EI_EXPORT void EI_CALL EI_NewGame() { Reset(INITIAL_POSITION_STRING); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* text) {
    std::string p = text ? std::string(text, strnlen(text, 64)) : std::string();
    Reset(referee::ValidPosition(p) ? p : INITIAL_POSITION_STRING);
    // A position that cannot be read: play nothing until the next set-up.
    outOfStep = !referee::ValidPosition(p);
}
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int increment) {
    remainingMs = baseMinutes > 0 && baseMinutes < 35791 ? baseMinutes * 60000 : 0;
    incrementMs = increment > 0 ? increment : 0;
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int) {
    stopFlag.store(false);
    remainingMs = ownMs > 0 ? ownMs : 0;
}
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) {
    stopFlag.store(false);
    if (!outOfStep) Play(move);
}
EI_EXPORT char* EI_CALL EI_Think() { return Move(); }
EI_EXPORT void EI_CALL EI_Ponder() {}
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) {
    if (outOfStep || !Play(move)) return nullptr;
    return Move();
}
EI_EXPORT void EI_CALL EI_Analyse() {
    while (!stopFlag.load()) plat::Sleep(1);
}
EI_EXPORT void EI_CALL EI_Stop() { stopFlag.store(true); }
EI_EXPORT void EI_CALL EI_OnExit() {}

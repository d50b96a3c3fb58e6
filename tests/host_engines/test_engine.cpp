// A test engine plug-in. It keeps its own board with the host's rules, plays
// the first legal move (or a scripted text, or a random legal move), sends
// the search reports it is told to, loops in EI_Ponder and EI_Analyse until
// it is stopped, and logs every call with the thread it came on.
//
// Built several times; the compile definitions make the variants:
//   TE_NO_GETNAME, TE_NO_INITIALIZATION, TE_NO_ANALYSE, TE_NO_STOP,
//   TE_NO_EX_EGDB (neither EI_SetSearchInfoEx nor EI_EGDB), TE_NO_THINK,
//   TE_NO_PONDER (neither EI_Ponder nor EI_PonderHit),
//   TE_RETURN_NULL (every move is null), TE_RETURN_ILLEGAL (every move is a
//   text that names no legal move), TE_CAPTURES_REORDERED (the captured
//   squares of a capture come in reverse order), TE_RANDOM (random legal
//   moves), TE_NAME (the display name).
//
// Tests reach the instance through extra exports: TestEngine_Configure,
// TestEngine_CopyLog, TestEngine_ClearLog, TestEngine_ThreadId and
// TestEngine_Position.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "board.h"
#include "engine_interface.h"
#include "platform.h"
#include "rules.h"

#ifndef TE_NAME
#define TE_NAME "Test Engine"
#endif

namespace {

// ---- Log ----------------------------------------------------------------------------

std::mutex logMutex;
std::string logText;
// When set, every line also goes to this file, so a test can read the log
// of an instance that has been unloaded.
std::string logFile;

// One line: the calling thread's id, then the text.
void Log(const char* format, ...) {
    char line[1024];
    int used = snprintf(line, sizeof line, "%u ", plat::CurrentThreadId());
    va_list args;
    va_start(args, format);
    vsnprintf(line + used, sizeof line - static_cast<size_t>(used), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(logMutex);
    logText += line;
    logText += '\n';
    if (!logFile.empty()) {
        if (FILE* file = fopen(logFile.c_str(), "a")) {
            fprintf(file, "%s\n", line);
            fclose(file);
        }
    }
}

// ---- Configuration ---------------------------------------------------------------------

std::mutex configMutex;
std::string displayName = TE_NAME;
std::deque<std::string> script;        // texts to return, "-" for null
std::deque<std::string> reportKinds;   // reports sent by each think
int thinkDelayMs = 0;                  // a think searches this long unless stopped
int lateStopMs = 0;                    // a search clears its stop flag this late
#ifdef TE_RANDOM
bool randomMoves = true;
#else
bool randomMoves = false;
#endif

// What the variant returns instead of a legal move in canonical form.
#ifdef TE_RETURN_NULL
constexpr bool kReturnNull = true;
#else
constexpr bool kReturnNull = false;
#endif
#ifdef TE_RETURN_ILLEGAL
constexpr bool kReturnIllegal = true;
#else
constexpr bool kReturnIllegal = false;
#endif
#ifdef TE_CAPTURES_REORDERED
constexpr bool kCapturesReordered = true;
#else
constexpr bool kCapturesReordered = false;
#endif
uint32_t randomState = 12345;

std::deque<std::string> SplitList(const char* text, char separator) {
    std::deque<std::string> items;
    std::string item;
    for (const char* p = text; *p; ++p) {
        if (*p == separator) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

// ---- Engine state ------------------------------------------------------------------------

SearchInfoCallback infoCallback = nullptr;
std::atomic<SearchInfoExCallback> infoExCallback{nullptr};
std::atomic<bool> stopFlag{false};
std::atomic<bool> ponderHitFlag{false};
std::atomic<bool> pondering{false};

// The returned move lives here until the next call.
char moveBuffer[320];
// Writable texts of the text reports.
char bestLineText[512];
char currentMoveText[512];
char* bestLinePointer = nullptr;

void Pause(int ms) { plat::Sleep(static_cast<uint32_t>(ms)); }

// A search begins: it clears its stop flag, perhaps late.
void BeginSearch() {
    int late;
    {
        std::lock_guard<std::mutex> lock(configMutex);
        late = lateStopMs;
    }
    if (late > 0) Pause(late);
    stopFlag.store(false);
    // From here on an EI_Stop ends the search.
    Log("search");
}

// The legal move of the board whose FullMoveText is the text, or -1.
int FindLegalMove(const char* text) {
    int count = GenerateLegalMoves();
    char full[kFullMoveTextSize];
    for (int i = 0; i < count; ++i) {
        FullMoveTextOf(&HostMoveList[i], full);
        if (strcmp(full, text) == 0) return i;
    }
    return -1;
}

void PlayOnBoard(const MoveRecord& move) {
    if (SideToMove == kWhiteToMove)
        MakeWhiteMove(&move);
    else
        MakeBlackMove(&move);
    SideToMove = SideToMove == kWhiteToMove ? kBlackToMove : kWhiteToMove;
}

void PlayText(const char* text) {
    int index = FindLegalMove(text);
    if (index < 0) {
        Log("move-not-found %s", text);
        return;
    }
    MoveRecord move = HostMoveList[index];
    PlayOnBoard(move);
}

void Repeat(char* out, char c, int count) {
    memset(out, c, static_cast<size_t>(count));
    out[count] = '\0';
}

void SendReport(const std::string& kind) {
    SearchInfoExCallback ex = infoExCallback.load();
    if (kind == "numeric") {
        if (infoCallback) infoCallback(12, 5, 100, "a3b4 b6a5", "a3b4");
    } else if (kind == "speed0") {
        if (infoCallback) infoCallback(-3, 7, 0, "c3d4", "c3d4");
    } else if (kind == "text") {
        strcpy(bestLineText, "a3b4 b6a5");
        strcpy(currentMoveText, "a3b4");
        bestLinePointer = bestLineText;
        if (ex) ex("+0.12", "5/9", "100", &bestLinePointer, currentMoveText);
    } else if (kind == "long-numeric") {
        char best[301], current[301];
        Repeat(best, 'n', 300);
        Repeat(current, 'm', 300);
        if (infoCallback) infoCallback(1, 2, 3, best, current);
        Log("report-lengths best=%zu current=%zu", strlen(best), strlen(current));
    } else if (kind == "long-text") {
        char score[301], depth[301], speed[301];
        Repeat(score, 's', 300);
        Repeat(depth, 'd', 300);
        Repeat(speed, 'v', 300);
        Repeat(bestLineText, 'b', 300);
        Repeat(currentMoveText, 'c', 300);
        bestLinePointer = bestLineText;
        if (ex) ex(score, depth, speed, &bestLinePointer, currentMoveText);
        Log("report-lengths best=%zu current=%zu", strlen(bestLineText), strlen(currentMoveText));
    } else if (kind == "paren-numeric") {
        if (infoCallback) infoCallback(0, 1, 10, "(book)", "a3b4");
    } else if (kind == "paren-text") {
        strcpy(bestLineText, "(book)");
        strcpy(currentMoveText, "a3b4");
        bestLinePointer = bestLineText;
        if (ex) ex("0", "1", "10", &bestLinePointer, currentMoveText);
    } else if (kind == "null-numeric") {
        if (infoCallback) infoCallback(4, 4, 4, nullptr, nullptr);
    } else if (kind == "null-text") {
        bestLinePointer = nullptr;
        if (ex) ex("1", "2", "3", &bestLinePointer, nullptr);
    }
    Log("report %s", kind.c_str());
}

// Reverses the captured squares of a capture text (a:b:c:d -> a:c:b:d).
void ReverseCaptures(char* text) {
    std::deque<std::string> parts = SplitList(text, ':');
    if (parts.size() < 4) return;
    std::string result = parts.front();
    for (size_t i = parts.size() - 2; i >= 1; --i) result += ":" + parts[i];
    result += ":" + parts.back();
    strcpy(text, result.c_str());
}

// The search of a think: reports, the time it takes, the chosen move played
// on the board, the text returned.
char* Search() {
    std::deque<std::string> reports;
    std::string scripted;
    bool hasScript = false;
    int delay;
    bool random;
    {
        std::lock_guard<std::mutex> lock(configMutex);
        reports = reportKinds;
        if (!script.empty()) {
            scripted = script.front();
            script.pop_front();
            hasScript = true;
        }
        delay = thinkDelayMs;
        random = randomMoves;
    }
    for (const std::string& kind : reports) SendReport(kind);
    for (int waited = 0; waited < delay && !stopFlag.load(); ++waited) Pause(1);

    if (hasScript) {
        if (scripted == "-") return nullptr;
        snprintf(moveBuffer, sizeof moveBuffer, "%s", scripted.c_str());
        int index = FindLegalMove(moveBuffer);
        if (index >= 0) {
            MoveRecord move = HostMoveList[index];
            PlayOnBoard(move);
        }
        return moveBuffer;
    }
    if (kReturnNull) return nullptr;
    if (kReturnIllegal) {
        strcpy(moveBuffer, "a1h8");
        return moveBuffer;
    }
    int count = GenerateLegalMoves();
    if (count == 0) return nullptr;
    int chosen = 0;
    if (random) {
        std::lock_guard<std::mutex> lock(configMutex);
        randomState = randomState * 1103515245u + 12345u;
        chosen = static_cast<int>((randomState >> 8) % static_cast<uint32_t>(count));
    }
    MoveRecord move = HostMoveList[chosen];
    FullMoveTextOf(&move, moveBuffer);
    PlayOnBoard(move);
    if (kCapturesReordered) ReverseCaptures(moveBuffer);
    return moveBuffer;
}

}  // namespace

// ---- The engine interface -----------------------------------------------------------------

#ifndef TE_NO_INITIALIZATION
EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryLimitMb) {
    infoCallback = callback;
    Log("EI_Initialization %d", memoryLimitMb);
    SetInitialPosition();
}
#endif

#ifndef TE_NO_EX_EGDB
EI_EXPORT void EI_CALL EI_SetSearchInfoEx(SearchInfoExCallback callback) {
    infoExCallback.store(callback);
    Log("EI_SetSearchInfoEx");
}

EI_EXPORT void EI_CALL EI_EGDB(Tabelink* database) {
    if (!database) {
        Log("EI_EGDB null");
        return;
    }
    int pieces = database->ops->Load(database, "russian");
    Log("EI_EGDB %s %d", database->ops->GetBaseName(database), pieces);
}
#endif

#ifndef TE_NO_GETNAME
EI_EXPORT const char* EI_CALL EI_GetName() {
    Log("EI_GetName");
    static char name[512];
    std::lock_guard<std::mutex> lock(configMutex);
    snprintf(name, sizeof name, "%s", displayName.c_str());
    return name;
}
#endif

EI_EXPORT void EI_CALL EI_NewGame() {
    Log("EI_NewGame");
    SetInitialPosition();
}

EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) {
    Log("EI_SetupBoard %s", position);
    PositionStringToBoard(position);
}

EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    Log("EI_SetTimeControl %d %d", baseMinutes, incrementMs);
}

EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { Log("EI_SetTime %d %d", ownMs, opponentMs); }

EI_EXPORT void EI_CALL EI_MakeMove(const char* move) {
    Log("EI_MakeMove %s", move);
    PlayText(move);
}

#ifndef TE_NO_THINK
EI_EXPORT char* EI_CALL EI_Think() {
    Log("EI_Think");
    BeginSearch();
    char* text = Search();
    Log("EI_Think end %s", text ? text : "(null)");
    return text;
}
#endif

#ifndef TE_NO_PONDER
EI_EXPORT void EI_CALL EI_Ponder() {
    Log("EI_Ponder");
    pondering.store(true);
    BeginSearch();
    // A ponder hit that came before this search began ends it at once.
    while (!stopFlag.load() && !ponderHitFlag.load()) Pause(1);
    Log("EI_Ponder end");
    ponderHitFlag.store(false);
    pondering.store(false);
}

EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) {
    Log("EI_PonderHit %s", move);
    ponderHitFlag.store(true);
    while (pondering.load()) Pause(1);
    PlayText(move);
    BeginSearch();
    char* text = Search();
    Log("EI_PonderHit end %s", text ? text : "(null)");
    return text;
}
#endif

#ifndef TE_NO_ANALYSE
EI_EXPORT void EI_CALL EI_Analyse() {
    Log("EI_Analyse");
    BeginSearch();
    for (int depth = 1; !stopFlag.load(); ++depth) {
        if (infoCallback) infoCallback(depth, depth, 50, "a3b4", "a3b4");
        Pause(2);
    }
    Log("EI_Analyse end");
}
#endif

#ifndef TE_NO_STOP
EI_EXPORT void EI_CALL EI_Stop() {
    Log("EI_Stop");
    stopFlag.store(true);
}
#endif

EI_EXPORT void EI_CALL EI_OnExit() { Log("EI_OnExit"); }

// ---- Exports for the tests -----------------------------------------------------------------

// key "name": the display name; "script": texts to return, separated by
// blanks ("-" returns null); "reports": the reports each think sends,
// separated by commas; "delay": ms a think takes unless stopped;
// "late-stop": ms before a search clears its stop flag; "log-file": a file
// that receives every log line too; "random": a seed, random legal moves
// from then on.
EI_EXPORT void EI_CALL TestEngine_Configure(const char* key, const char* value) {
    std::lock_guard<std::mutex> lock(configMutex);
    std::string k = key;
    if (k == "name") {
        displayName = value;
    } else if (k == "script") {
        script = SplitList(value, ' ');
    } else if (k == "reports") {
        reportKinds = SplitList(value, ',');
    } else if (k == "delay") {
        thinkDelayMs = atoi(value);
    } else if (k == "late-stop") {
        lateStopMs = atoi(value);
    } else if (k == "log-file") {
        std::lock_guard<std::mutex> logLock(logMutex);
        logFile = value;
    } else if (k == "random") {
        randomMoves = true;
        randomState = static_cast<uint32_t>(atoi(value));
    }
}

// Copies the log (cut to size - 1 characters); returns its whole length.
EI_EXPORT int EI_CALL TestEngine_CopyLog(char* out, int size) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (out && size > 0) snprintf(out, static_cast<size_t>(size), "%s", logText.c_str());
    return static_cast<int>(logText.size());
}

EI_EXPORT void EI_CALL TestEngine_ClearLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    logText.clear();
}

// The id under which the log names the calling thread.
EI_EXPORT unsigned EI_CALL TestEngine_ThreadId() { return plat::CurrentThreadId(); }

// The engine's board as a PositionString (34 bytes).
EI_EXPORT void EI_CALL TestEngine_Position(char* out) { BoardToPositionString(out); }

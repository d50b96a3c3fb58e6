/*
 * Loads engine plug-ins into slots, runs their long calls on worker threads, and carries moves and
 * search reports back to the window thread as posted messages. Each slot takes a fresh serial and
 * joins the live list when it is constructed. Workers tag their messages with that serial, and
 * GetEngineMessage looks it up, so a message from a slot that is gone or not loaded is dropped. A
 * worker's atomic id is set before its thread runs and cleared once the engine call has returned,
 * which is what the Running queries read. Its handle stays until the window thread joins it
 * through JoinWorker, which resends EI_Stop while it waits.
 */
#include "engine_host.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "play_flags.h"
#include "settings.h"

EngineSlot* WhiteSlot = nullptr;
EngineSlot* BlackSlot = nullptr;
Tabelink* EndgameDatabase = nullptr;
SearchReport SearchInfo = {};

const char* const kEngineCantBeLoaded = "Engine can't be loaded";
const char* const kFirstEngineCantBeLoaded = "First engine can't be loaded";
const char* const kSecondEngineCantBeLoaded = "Second engine can't be loaded";
const char* const kEngineNoAnalyseMode = "Engine does not support Analyse mode";
const char* const kEngineRefusalCaption = "ERROR";

namespace {

// Every slot that exists, in order of creation (window thread only).
std::vector<EngineSlot*> liveSlots;
// Starts at 1, so that serial 0 in workerSlotSerial and in a message can mean that no worker of
// the host sent it.
uint32_t nextSlotSerial = 1;

// Null until SetEngineCursorHook is called; ShowCursor then does nothing.
EngineCursorHook cursorHook = nullptr;

// The slot whose worker runs on this thread (0 on every other thread), so a
// search report can say which engine sent it.
thread_local uint32_t workerSlotSerial = 0;

// A worker's id between the start of its thread and the moment its real id
// is known: not 0, so the worker counts as running from the start.
constexpr uint32_t kStartingWorkerId = 0xFFFFFFFFu;

// How often a wait for a worker sends EI_Stop again.
constexpr uint32_t kStopResendMs = 100;

const char kEnginesFolder[] = "..\\Engines\\";
// The longest file name that still fits the path buffer with its NUL: the folder text is 11
// characters (sizeof counts its NUL too, hence the first - 1), so 256 - 11 - 1 = 244.
const int kMaxEngineFileName = kEnginePathSize - static_cast<int>(sizeof(kEnginesFolder) - 1) - 1;

void ShowCursor(bool wait) {
    if (cursorHook) cursorHook(wait);
}

// Shows the wait cursor for its lifetime.
struct WaitCursor {
    WaitCursor() { ShowCursor(true); }
    ~WaitCursor() { ShowCursor(false); }
};


// The slot itself is skipped, so only a different live slot with the same module handle counts.
bool ModuleHeldByOtherSlot(const EngineSlot* slot, plat::LibraryHandle module) {
    for (const EngineSlot* other : liveSlots) {
        if (other != slot && other->module == module) return true;
    }
    return false;
}

// A name the library does not export leaves the entry null, which every later check reads as not
// exported.
template <typename Fn>
void Bind(plat::LibraryHandle module, Fn* entry, const char* name) {
    *entry = plat::GetProc<Fn>(module, name);
}

// Waits for the worker's thread to end and releases it; while it runs on,
// EI_Stop is sent again every 100 ms.
void JoinWorker(EngineSlot* slot, EngineWorker& worker) {
    // A worker that was never started, or was already joined, has no handle and nothing to wait
    // for.
    if (!worker.handle) return;
    // The loop ends only when the thread ends; each 100 ms timeout sends EI_Stop again, and the
    // wait has no upper bound.
    while (!plat::WaitForThread(worker.handle, kStopResendMs)) {
        if (slot->EI_Stop) slot->EI_Stop();
    }
    plat::CloseThread(worker.handle);
    worker.handle = nullptr;
}

bool StartWorker(EngineSlot* slot, EngineWorker& worker, plat::ThreadProc proc) {
    // Joining first keeps the previous thread's handle from being overwritten while that thread
    // may still be running.
    JoinWorker(slot, worker);
    // The placeholder is stored before the thread exists, so the worker counts as running from the
    // moment this function returns true.
    worker.id.store(kStartingWorkerId);
    uint32_t threadId = 0;
    worker.handle = plat::CreateThread(proc, slot, &threadId);
    if (!worker.handle) {
        worker.id.store(0);
        plat::MessageBox("zero thread", "CreateThread", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    // The worker may already have finished and cleared its id.
    uint32_t expected = kStartingWorkerId;
    // The real id is written only if the placeholder is still there; a worker that has already
    // stored 0 keeps 0 and counts as finished.
    worker.id.compare_exchange_strong(expected, threadId);
    return true;
}

// hasText lets the window tell a null move from the engine apart from an empty one.
void PostMove(EngineSlot* slot, EngineWorker& worker, const char* text) {
    HostMessage message = {};
    message.message = WM_ENGINE_MOVE;
    message.slotSerial = slot->serial;
    message.hasText = text != nullptr;
    CopyTextCut(message.text, sizeof message.text, text);
    // The text is copied: from here on the window thread may call the engine.
    worker.id.store(0);
    PostHostMessage(message);
}

// The order matters: stop, join all three workers, EI_OnExit, then free the library. No engine
// call is still running when EI_OnExit comes, and the library is freed only once no thread is
// inside its code.
void UnloadSlot(EngineSlot* slot) {
    if (slot->loaded) {
        // A slot whose loading failed may hold a bound EI_Stop of a library that was never
        // initialised, so only a loaded slot is stopped.
        if (slot->EI_Stop) slot->EI_Stop();
    }
    JoinWorker(slot, slot->think);
    JoinWorker(slot, slot->ponder);
    JoinWorker(slot, slot->ponderHit);
    if (slot->loaded && slot->EI_OnExit) slot->EI_OnExit();
    FreeEngineModule(slot);
    // The destructor takes the slot out of liveSlots and clears WhiteSlot or BlackSlot if either
    // points to it.
    delete slot;
}

// With no play mode on, every report is ignored. In a match, a report is ignored when its best
// line starts with '('; a null best line is kept.
bool ReportIgnored(const char* bestLine) {
    if (!AnyEngineModeOn()) return true;
    return MatchMode.load() && bestLine && bestLine[0] == '(';
}

// Cuts an engine's text in place at 255 characters.
void CutEngineText(char* text) {
    // strnlen never reads past the bound, so a text of kReportTextSize characters or more gets its
    // NUL at index kReportTextSize - 1, and a shorter text is left alone.
    if (text && strnlen(text, kReportTextSize) >= static_cast<size_t>(kReportTextSize)) {
        text[kReportTextSize - 1] = '\0';
    }
}

}  // namespace

bool IsPlainEngineFileName(const char* fileName) {
    if (!fileName || !*fileName) return false;
    // The bound is one past the limit, so a 245-character name is seen as too long without
    // scanning all of it, while a 244-character name passes.
    if (strnlen(fileName, kMaxEngineFileName + 1) > static_cast<size_t>(kMaxEngineFileName)) return false;
    // A separator (either kind: the path is turned into a native one) or a
    // name of the folder itself or its parent would leave the folder; dots
    // anywhere else are a part of the name.
    if (strchr(fileName, '/') || strchr(fileName, '\\')) return false;
    // Only the exact names are refused; "..." or "a..b" pass as ordinary file names.
    if (strcmp(fileName, ".") == 0 || strcmp(fileName, "..") == 0) return false;
    return true;
}

// Because the slot registers itself here, FindEngineSlot can find it before LoadEngine has run.
EngineSlot::EngineSlot() : serial(nextSlotSerial++) { liveSlots.push_back(this); }

EngineSlot::~EngineSlot() {
    for (size_t i = 0; i < liveSlots.size(); ++i) {
        if (liveSlots[i] == this) {
            // The constructor adds each slot once, so removing the first match removes it fully.
            liveSlots.erase(liveSlots.begin() + static_cast<long>(i));
            break;
        }
    }
    // Clearing the globals here keeps them from pointing at a deleted slot, whoever deletes it.
    if (WhiteSlot == this) WhiteSlot = nullptr;
    if (BlackSlot == this) BlackSlot = nullptr;
}

EngineSlot* FindEngineSlot(uint32_t serial) {
    for (EngineSlot* slot : liveSlots) {
        if (slot->serial == serial) return slot;
    }
    return nullptr;
}

int EngineMemoryLimitMb() { return MemoryLimitMb; }

void SetEngineCursorHook(EngineCursorHook hook) { cursorHook = hook; }

// ---- Loading ------------------------------------------------------------------------

void LoadEngine(EngineSlot* slot, const char* fileName) {
    // The destructor restores the cursor on every return, including the early refusals.
    WaitCursor cursor;
    // These resets make a refused load end with loaded 0 and with no worker counted as running.
    slot->loaded = 0;
    slot->think.id.store(0);
    slot->ponder.id.store(0);
    slot->ponderHit.id.store(0);
    // A refused name returns before any library is touched.
    if (!IsPlainEngineFileName(fileName)) return;

    char path[kEnginePathSize];
    // 11 folder characters, at most 244 name characters and the NUL make at most 256 bytes.
    snprintf(path, sizeof path, "%s%s", kEnginesFolder, fileName);
    plat::LibraryHandle module = plat::LoadLibrary(path);
    if (!module) return;
    if (ModuleHeldByOtherSlot(slot, module)) {
        // The same file plays in another slot: this slot gets an instance of
        // its own, or the two would share one board and one stop flag.
        plat::FreeLibrary(module);
        module = plat::LoadLibraryCopy(path);
        if (!module) return;
    }
    // The module is stored before any refusal, so DiscardEngineSlot can still free it after a
    // failed load.
    slot->module = module;

    Bind(module, &slot->EI_NewGame, "EI_NewGame");
    Bind(module, &slot->EI_Stop, "EI_Stop");
    Bind(module, &slot->EI_Think, "EI_Think");
    Bind(module, &slot->EI_Ponder, "EI_Ponder");
    Bind(module, &slot->EI_MakeMove, "EI_MakeMove");
    Bind(module, &slot->EI_SetupBoard, "EI_SetupBoard");
    Bind(module, &slot->EI_PonderHit, "EI_PonderHit");
    Bind(module, &slot->EI_SetTimeControl, "EI_SetTimeControl");
    Bind(module, &slot->EI_SetTime, "EI_SetTime");
    Bind(module, &slot->EI_OnExit, "EI_OnExit");
    Bind(module, &slot->EI_Analyse, "EI_Analyse");
    Bind(module, &slot->EI_EGDB, "EI_EGDB");
    // Cleared so that a refused slot shows no name left from before.
    slot->name[0] = '\0';

    // The host calls these in every game without asking first.
    if (!slot->EI_NewGame || !slot->EI_SetupBoard || !slot->EI_SetTimeControl || !slot->EI_SetTime ||
        !slot->EI_MakeMove || !slot->EI_Think)
        return;

    // EI_Initialization is called only here and is not kept; the memory limit is read at this
    // moment.
    EI_Initialization_t initialization = plat::GetProc<EI_Initialization_t>(module, "EI_Initialization");
    if (!initialization) return;
    initialization(OnSearchInfo, EngineMemoryLimitMb());

    // Optional: without EI_SetSearchInfoEx, the engine reports only through OnSearchInfo.
    if (EI_SetSearchInfoEx_t setSearchInfoEx = plat::GetProc<EI_SetSearchInfoEx_t>(module, "EI_SetSearchInfoEx"))
        setSearchInfoEx(OnSearchInfoEx);

    EI_GetName_t getName = plat::GetProc<EI_GetName_t>(module, "EI_GetName");
    if (!getName) return;
    CopyTextCut(slot->name, sizeof slot->name, getName());

    // EndgameDatabase may be null here when the database library could not be bound.
    if (slot->EI_EGDB) slot->EI_EGDB(EndgameDatabase);
    // Set last, so it is reached only when every required step has passed.
    slot->loaded = 1;
}

void FreeEngineModule(EngineSlot* slot) {
    if (slot->module) plat::FreeLibrary(slot->module);
    // Set to null so that a second call does nothing.
    slot->module = nullptr;
}

void DiscardEngineSlot(EngineSlot* slot) {
    if (!slot) return;
    // No worker is joined here, so this suits only a slot that never started one.
    FreeEngineModule(slot);
    delete slot;
}

void UnloadEngines() {
    VsEngineMode.store(false);
    MatchMode.store(false);
    AnalysisMode.store(false);
    WaitCursor cursor;
    if (WhiteSlot) UnloadSlot(WhiteSlot);
    if (BlackSlot) UnloadSlot(BlackSlot);
    // A slot that plays no colour (an engine loaded for a match that ended
    // before its first game) is unloaded all the same.
    while (!liveSlots.empty()) UnloadSlot(liveSlots.front());
    WhiteSlot = nullptr;
    BlackSlot = nullptr;
}

void StopEngineThink(EngineSlot* slot) {
    if (!slot) return;
    if (slot->EI_Stop) slot->EI_Stop();
    JoinWorker(slot, slot->think);
}

void StopEnginePonder(EngineSlot* slot) {
    if (!slot) return;
    if (slot->EI_Stop) slot->EI_Stop();
    JoinWorker(slot, slot->ponder);
}

// Reads the id, not the handle: a worker whose call has returned counts as not running even before
// it is joined.
bool ThinkRunning(const EngineSlot* slot) { return slot->think.id.load() != 0; }
bool PonderRunning(const EngineSlot* slot) { return slot->ponder.id.load() != 0; }
bool PonderHitRunning(const EngineSlot* slot) { return slot->ponderHit.id.load() != 0; }

// EI_Stop is required because stopping an analysis goes through EI_Stop and the join.
bool EngineCanAnalyse(const EngineSlot* slot) { return slot && slot->loaded && slot->EI_Analyse && slot->EI_Stop; }

bool EngineCanPonder(const EngineSlot* slot) {
    return slot && slot->loaded && slot->EI_Ponder && slot->EI_PonderHit && slot->EI_Stop;
}

// ---- Workers ------------------------------------------------------------------------

bool StartThink(EngineSlot* slot) {
    if (!slot || !slot->loaded || !slot->EI_Think) return false;
    return StartWorker(slot, slot->think, ThinkThreadProc);
}

bool StartAnalyse(EngineSlot* slot) {
    if (!EngineCanAnalyse(slot)) return false;
    // Analysis shares the think worker, so StopEngineThink ends it too, and a think and an
    // analysis never run at once in one slot.
    return StartWorker(slot, slot->think, AnalyseThreadProc);
}

bool StartPonder(EngineSlot* slot) {
    if (!EngineCanPonder(slot)) return false;
    return StartWorker(slot, slot->ponder, PonderThreadProc);
}

// Only EI_PonderHit is checked here, not everything EngineCanPonder asks for.
bool StartPonderHit(EngineSlot* slot, const char* move) {
    if (!slot || !slot->loaded || !slot->EI_PonderHit) return false;
    // The previous ponder-hit worker has posted its move; wait for its thread
    // to end before its move buffer is written again.
    JoinWorker(slot, slot->ponderHit);
    // The move is copied into the slot so the worker reads its own copy; a longer move is cut to
    // fit kPonderMoveSize.
    CopyTextCut(slot->ponderMove, sizeof slot->ponderMove, move);
    return StartWorker(slot, slot->ponderHit, PonderHitThreadProc);
}

void ThinkThreadProc(void* arg) {
    EngineSlot* slot = static_cast<EngineSlot*>(arg);
    // Set before the engine call, so every report sent during EI_Think carries this slot's serial.
    workerSlotSerial = slot->serial;
    char* text = slot->EI_Think();
    PostMove(slot, slot->think, text);
}

void AnalyseThreadProc(void* arg) {
    EngineSlot* slot = static_cast<EngineSlot*>(arg);
    workerSlotSerial = slot->serial;
    slot->EI_Analyse();
    // An analysis posts no move; clearing the id is the only sign that it has ended.
    slot->think.id.store(0);
}

void PonderThreadProc(void* arg) {
    EngineSlot* slot = static_cast<EngineSlot*>(arg);
    workerSlotSerial = slot->serial;
    slot->EI_Ponder();
    slot->ponder.id.store(0);
}

void PonderHitThreadProc(void* arg) {
    EngineSlot* slot = static_cast<EngineSlot*>(arg);
    workerSlotSerial = slot->serial;
    char* text = slot->EI_PonderHit(slot->ponderMove);
    PostMove(slot, slot->ponderHit, text);
}

// ---- Search reports -------------------------------------------------------------------

void EI_CALL OnSearchInfo(int score, int depth, int speed, const char* bestLine, const char* currentMove) {
    // Checked here to avoid posting at all, and checked again on the window thread, because the
    // modes may change in between.
    if (ReportIgnored(bestLine)) return;
    HostMessage message = {};
    message.message = WM_SEARCH_INFO;
    // 0 when the engine calls back from a thread that is not one of the host's workers.
    message.slotSerial = workerSlotSerial;
    SearchReport& report = message.report;
    report.textForm = 0;
    CopyTextCut(report.bestLine, sizeof report.bestLine, bestLine);
    report.score = score;
    report.depth = depth;
    report.speed = speed;
    CopyTextCut(report.currentMove, sizeof report.currentMove, currentMove);
    PostHostMessage(message);
}

void EI_CALL OnSearchInfoEx(const char* score, const char* depth, const char* speed, char** bestLine,
                            char* currentMove) {
    // A null pointer-to-pointer is treated like a null best line.
    char* best = bestLine ? *bestLine : nullptr;
    if (ReportIgnored(best)) return;
    HostMessage message = {};
    message.message = WM_SEARCH_INFO_TEXT;
    message.slotSerial = workerSlotSerial;
    SearchReport& report = message.report;
    report.textForm = 1;
    CutEngineText(best);
    CopyTextCut(report.bestLine, sizeof report.bestLine, best);
    CopyTextCut(report.scoreText, sizeof report.scoreText, score);
    CopyTextCut(report.depthText, sizeof report.depthText, depth);
    CopyTextCut(report.speedText, sizeof report.speedText, speed);
    CutEngineText(currentMove);
    CopyTextCut(report.currentMove, sizeof report.currentMove, currentMove);
    PostHostMessage(message);
}

// ---- The window thread's side -----------------------------------------------------------

bool GetEngineMessage(HostMessage* message, uint32_t timeoutMs, EngineSlot** slotOut) {
    // The unsigned subtraction stays right across a tick-counter wrap: start 0xFFFFFF00 and now
    // 0x100 give an elapsed time of 0x200.
    uint32_t start = plat::GetTickCount();
    for (;;) {
        uint32_t elapsed = plat::GetTickCount() - start;
        // Once the time is used up, left is 0: remaining messages are still taken without waiting,
        // and stale ones keep being skipped.
        uint32_t left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
        if (!WaitHostMessage(message, left)) return false;

        EngineSlot* slot = nullptr;
        if (message->slotSerial != 0) {
            slot = FindEngineSlot(message->slotSerial);
            if (!slot || !slot->loaded) continue;  // its engine is gone
        } else if (message->message == WM_ENGINE_MOVE) {
            continue;
        }
        if (message->message == WM_SEARCH_INFO || message->message == WM_SEARCH_INFO_TEXT) {
            const SearchReport& report = message->report;
            // Checked again because a mode may have ended after the report was posted.
            if (ReportIgnored(report.bestLine)) continue;
            memcpy(SearchInfo.bestLine, report.bestLine, sizeof SearchInfo.bestLine);
            memcpy(SearchInfo.currentMove, report.currentMove, sizeof SearchInfo.currentMove);
            SearchInfo.textForm = report.textForm;
            // Only the fields of the report's own form are copied; the fields of the other form
            // keep their older values.
            if (report.textForm) {
                memcpy(SearchInfo.scoreText, report.scoreText, sizeof SearchInfo.scoreText);
                memcpy(SearchInfo.depthText, report.depthText, sizeof SearchInfo.depthText);
                memcpy(SearchInfo.speedText, report.speedText, sizeof SearchInfo.speedText);
            } else {
                SearchInfo.score = report.score;
                SearchInfo.depth = report.depth;
                SearchInfo.speed = report.speed;
            }
        }
        if (slotOut) *slotOut = slot;
        return true;
    }
}

// ---- Refusals ---------------------------------------------------------------------------

EngineSlot* LoadEngineOrRefuse(const char* fileName, const char* refusalText) {
    // A fresh slot is created on each call; on failure it is discarded, so the caller never gets a
    // slot that did not load.
    EngineSlot* slot = new EngineSlot;
    LoadEngine(slot, fileName);
    if (slot->loaded) return slot;
    DiscardEngineSlot(slot);
    plat::MessageBox(refusalText, kEngineRefusalCaption, plat::MB_OK | plat::MB_ICONERROR);
    return nullptr;
}

bool LoadAnalysisEngine(const char* fileName) {
    UnloadEngines();
    WhiteSlot = new EngineSlot;
    LoadEngine(WhiteSlot, fileName);
    if (EngineCanAnalyse(WhiteSlot)) return true;
    plat::MessageBox(kEngineNoAnalyseMode, kEngineRefusalCaption, plat::MB_OK | plat::MB_ICONERROR);
    // The second unload deletes the analysis slot again and calls EI_OnExit only when the slot had
    // loaded.
    UnloadEngines();
    return false;
}

// ---- Start-up -----------------------------------------------------------------------------

void BindEndgameDatabase() {
    // Cleared first, so that each failure below leaves it null.
    EndgameDatabase = nullptr;
    // The library is never freed, so the database object it returns stays valid for the whole run.
    plat::LibraryHandle library = plat::LoadLibrary("..\\Engines\\Tabelink.dll");
    if (!library) {
        plat::MessageBox("Not found endgame database access library Tabelink.dll", "Error",
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    GetEGDB_imp_t getDatabase = plat::GetProc<GetEGDB_imp_t>(library, "GetEGDB_imp");
    if (!getDatabase) {
        plat::MessageBox("Can't find GetEGDB_imp() in library Tabelink.dll", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    Tabelink* database = nullptr;
    // The object comes back through the out-parameter; a null result counts as a failure.
    getDatabase(&database);
    if (!database) {
        plat::MessageBox("GetEGDB_imp() returned zero", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    EndgameDatabase = database;
}

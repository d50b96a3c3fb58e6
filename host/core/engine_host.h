// The host's side of the engine interface: loading an engine plug-in into an
// EngineSlot, the worker threads that run the long engine calls, the two
// search-report callbacks, unloading, and the endgame-database library bound
// at start-up whose object every engine receives.
//
// Threads. Every function here runs on the window thread, except the worker
// bodies and the two callbacks. A worker touches only its own running state
// and posts a message (message_queue.h); a callback only posts a message. The
// window thread takes them with GetEngineMessage, which drops what is stale.
//
// A worker's thread is always joined by the window thread before that worker
// is started again or its slot is unloaded; a wait after EI_Stop sends EI_Stop
// again every 100 ms, so an engine that clears its stop flag late cannot hang
// the host.
#pragma once

#include <stdint.h>

#include <atomic>

#include "engine_interface.h"
#include "message_queue.h"
#include "platform.h"

// One worker thread of a slot.
struct EngineWorker {
    // The thread's id while the worker runs its engine call, else 0. The
    // worker clears it when the engine call has returned.
    std::atomic<uint32_t> id{0};
    // The thread's handle, kept by the window thread until it has joined the
    // thread (so a wait can always begin on it), then released.
    plat::ThreadHandle handle = nullptr;
};

// The path buffer holds "..\Engines\" and at most 244 more characters.
enum { kEnginePathSize = 256 };
// The opponent's move handed to EI_PonderHit.
enum { kPonderMoveSize = 128 };

// One loaded engine. Created with new before LoadEngine and deleted when it is
// unloaded (or when its loading failed, see DiscardEngineSlot).
struct EngineSlot {
    EngineSlot();
    ~EngineSlot();
    EngineSlot(const EngineSlot&) = delete;
    EngineSlot& operator=(const EngineSlot&) = delete;

    // The text EI_GetName returned (cut to 127 characters).
    char name[kEngineNameSize] = {};
    // The opponent's FullMoveText for EI_PonderHit (cut to 127 characters).
    char ponderMove[kPonderMoveSize] = {};
    // The think worker (also used for analysis), the ponder worker and the
    // ponder-hit worker.
    EngineWorker think;
    EngineWorker ponder;
    EngineWorker ponderHit;
    // 1 when binding and initialisation succeeded.
    uint8_t loaded = 0;

    // The entry points; null when the plug-in does not export one.
    EI_NewGame_t EI_NewGame = nullptr;
    EI_Stop_t EI_Stop = nullptr;
    EI_Ponder_t EI_Ponder = nullptr;
    EI_Analyse_t EI_Analyse = nullptr;
    EI_Think_t EI_Think = nullptr;
    EI_PonderHit_t EI_PonderHit = nullptr;
    EI_MakeMove_t EI_MakeMove = nullptr;
    EI_SetupBoard_t EI_SetupBoard = nullptr;
    EI_SetTimeControl_t EI_SetTimeControl = nullptr;
    EI_SetTime_t EI_SetTime = nullptr;
    EI_OnExit_t EI_OnExit = nullptr;
    EI_EGDB_t EI_EGDB = nullptr;

    // The library's module handle.
    plat::LibraryHandle module = nullptr;

    // A number that no other slot of this run has had; the messages of the
    // slot's workers carry it, so that a message that outlives its slot is
    // recognised and dropped.
    uint32_t serial;
};

// The engine that plays White and the one that plays Black (null when none).
// In analysis the analysing engine is the White slot.
extern EngineSlot* WhiteSlot;
extern EngineSlot* BlackSlot;

// The endgame-database object, null when the database library could not be
// bound. It belongs to the library for the whole run.
extern Tabelink* EndgameDatabase;

// The search-report buffers that the window paints: the last report taken by
// GetEngineMessage. Window thread only.
extern SearchReport SearchInfo;

// ---- Loading and unloading ----------------------------------------------------

// Whether a plug-in file name names a file of the engines folder itself: not
// empty, at most 244 characters, without '/' or '\', and neither "." nor
// "..". The Select engines dialog lists only such files, and LoadEngine
// loads only such names.
bool IsPlainEngineFileName(const char* fileName);

// Loads the plug-in file of the engines folder ("..\Engines\" + fileName) into
// the slot and binds it; the slot's loaded flag tells the outcome. A name that
// IsPlainEngineFileName refuses is refused like a file that cannot be loaded. A plug-in without EI_Initialization or
// EI_GetName is refused, and so is one without an entry the host calls in
// every game (EI_NewGame, EI_SetupBoard, EI_SetTimeControl, EI_SetTime,
// EI_MakeMove, EI_Think). When another live slot already holds the same
// library, this slot gets a private instance of it, so that an engine can
// play itself. A refused library stays loaded; the caller frees it.
void LoadEngine(EngineSlot* slot, const char* fileName);
// Frees the slot's library (when it has one).
void FreeEngineModule(EngineSlot* slot);
// For a slot whose loading failed (or that never started a worker): frees its
// library and deletes it.
void DiscardEngineSlot(EngineSlot* slot);

// Ends every play mode and unloads every engine: for the White slot, then the
// Black slot, then any other live slot: EI_Stop (when exported), waits for
// each of its workers, EI_OnExit (when exported and the slot is loaded),
// frees the library and deletes the slot. Both slot pointers become null.
void UnloadEngines();

// Stops a running search of the slot and waits for its think worker: EI_Stop
// (when exported), then the wait (EI_Stop again every 100 ms). Used between
// the steps of an analysis.
void StopEngineThink(EngineSlot* slot);
// Stops a ponder search of the slot and waits for its ponder worker in the
// same way. Used when the user's move ends a game while the engine ponders.
void StopEnginePonder(EngineSlot* slot);

// True when the slot's think / ponder / ponder-hit worker runs its engine call.
bool ThinkRunning(const EngineSlot* slot);
bool PonderRunning(const EngineSlot* slot);
bool PonderHitRunning(const EngineSlot* slot);

// ---- Workers ---------------------------------------------------------------------
//
// Each start first joins a finished worker of the same kind, then starts a
// new thread; it returns false (and starts nothing) when the slot lacks the
// entry the worker calls, or when the thread cannot be created (the box "zero
// thread", caption "CreateThread").

// EI_Think on the think worker; its move is posted as WM_ENGINE_MOVE.
bool StartThink(EngineSlot* slot);
// EI_Analyse on the think worker; nothing is posted. Needs EI_Analyse and
// EI_Stop (an analysis that could not be stopped would hang the host).
bool StartAnalyse(EngineSlot* slot);
// EI_Ponder on the ponder worker; nothing is posted. Needs EI_Ponder,
// EI_PonderHit and EI_Stop. A ponder worker that is still ending is joined
// first (EI_Stop again every 100 ms while it does not end).
bool StartPonder(EngineSlot* slot);
// EI_PonderHit(move) on the ponder-hit worker, with the move copied into the
// slot; its move is posted as WM_ENGINE_MOVE. A running ponder worker is
// neither stopped nor waited for: the engine ends its ponder search itself.
bool StartPonderHit(EngineSlot* slot, const char* move);

void ThinkThreadProc(void* slot);
void AnalyseThreadProc(void* slot);
void PonderThreadProc(void* slot);
void PonderHitThreadProc(void* slot);

// ---- Search reports (engine threads) ---------------------------------------------

// The numeric search-report callback handed to EI_Initialization.
void EI_CALL OnSearchInfo(int score, int depth, int speed, const char* bestLine, const char* currentMove);
// The text search-report callback handed to EI_SetSearchInfoEx. A best line or
// current move longer than 255 characters is cut in the engine's own text.
void EI_CALL OnSearchInfoEx(const char* score, const char* depth, const char* speed, char** bestLine,
                            char* currentMove);

// ---- The window thread's side -------------------------------------------------------

// Takes the next message for the window, waiting up to timeoutMs for one.
// Drops what is stale: a move or report from a slot that is no longer loaded
// (an engine unloaded meanwhile, or one of an earlier game), a report while no
// play mode is on, and a report whose best line begins with '(' during a
// match. A report that passes is copied into SearchInfo before it is
// returned. *slot (when given) gets the live slot the message came from (null
// for a report from no worker of the host's). False when no message is left.
bool GetEngineMessage(HostMessage* message, uint32_t timeoutMs = 0, EngineSlot** slot = nullptr);

// The live slot with that serial number, or null.
EngineSlot* FindEngineSlot(uint32_t serial);

// ---- Refusals of the callers ---------------------------------------------------------

// The texts with which the game, the match and the analysis refuse an engine
// (caption kEngineRefusalCaption, error icon).
extern const char* const kEngineCantBeLoaded;        // "Engine can't be loaded"
extern const char* const kFirstEngineCantBeLoaded;   // "First engine can't be loaded"
extern const char* const kSecondEngineCantBeLoaded;  // "Second engine can't be loaded"
extern const char* const kEngineNoAnalyseMode;       // "Engine does not support Analyse mode"
extern const char* const kEngineRefusalCaption;      // "ERROR"

// Creates a slot and loads the file into it. When it does not load, the slot
// is discarded, the refusal text is shown (caption "ERROR", error icon) and
// the result is null.
EngineSlot* LoadEngineOrRefuse(const char* fileName, const char* refusalText);
// The first half of the Analyse command: unloads every engine, then loads the
// file as the White slot. When it does not load, or cannot analyse (no
// EI_Analyse or no EI_Stop), shows "Engine does not support Analyse mode"
// (caption "ERROR"), unloads again and returns false.
bool LoadAnalysisEngine(const char* fileName);

// True when the slot is loaded and exports what analysis needs.
bool EngineCanAnalyse(const EngineSlot* slot);
// True when the slot is loaded and exports what pondering needs.
bool EngineCanPonder(const EngineSlot* slot);

// ---- Start-up ----------------------------------------------------------------------------

// Binds the endgame-database library: loads "..\Engines\Tabelink.dll", calls
// its GetEGDB_imp and keeps the object in EndgameDatabase. Each failure shows
// its box (caption "Error") and leaves EndgameDatabase null; the host goes on
// either way. The library is never freed.
void BindEndgameDatabase();

// ---- Hooks for the window --------------------------------------------------------------

// Shows the wait cursor (true) or the arrow cursor (false) while engines load
// and unload; nothing without a window.
typedef void (*EngineCursorHook)(bool wait);
void SetEngineCursorHook(EngineCursorHook hook);

// The memory limit handed to EI_Initialization, in megabytes: the host's
// "Memory limit" setting (MemoryLimitMb, default 64), read at each loading.
int EngineMemoryLimitMb();

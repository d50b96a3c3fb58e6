// An engine plug-in loaded through the platform layer and bound by name, as
// the host and outside programs bind one: every engine-interface entry and
// the three board-array entries. An entry the library does not export stays
// null, so a test can check which ones are there. The library is freed when
// the binding ends (without EI_OnExit: a test that initialised the engine
// calls it first, as the host does). Beside it, a host-like worker thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>

#include "board_array.h"
#include "engine_interface.h"
#include "platform.h"

namespace enginetest {

// The entries, null until bound.
struct PluginEntries {
    EI_Initialization_t Initialization = nullptr;
    EI_SetSearchInfoEx_t SetSearchInfoEx = nullptr;
    EI_GetName_t GetName = nullptr;
    EI_EGDB_t EGDB = nullptr;
    EI_NewGame_t NewGame = nullptr;
    EI_SetupBoard_t SetupBoard = nullptr;
    EI_SetTimeControl_t SetTimeControl = nullptr;
    EI_SetTime_t SetTime = nullptr;
    EI_MakeMove_t MakeMove = nullptr;
    EI_Think_t Think = nullptr;
    EI_Ponder_t Ponder = nullptr;
    EI_PonderHit_t PonderHit = nullptr;
    EI_Analyse_t Analyse = nullptr;
    EI_Stop_t Stop = nullptr;
    EI_OnExit_t OnExit = nullptr;
    islegal_t islegal = nullptr;
    getmove_t getmove = nullptr;
    enginecommand_t enginecommand = nullptr;
};

struct BoundPlugin : PluginEntries {
    plat::LibraryHandle library = nullptr;

    BoundPlugin() = default;
    BoundPlugin(const BoundPlugin&) = delete;
    BoundPlugin& operator=(const BoundPlugin&) = delete;
    ~BoundPlugin() { Free(); }

    // Loads the file, as a private copy (its own globals) unless privateCopy
    // is false, and binds the entries; false when the library does not load.
    bool Load(const char* path, bool privateCopy = true) {
        Free();
        library = privateCopy ? plat::LoadLibraryCopy(path) : plat::LoadLibrary(path);
        if (!library) return false;
        Initialization = plat::GetProc<EI_Initialization_t>(library, "EI_Initialization");
        SetSearchInfoEx = plat::GetProc<EI_SetSearchInfoEx_t>(library, "EI_SetSearchInfoEx");
        GetName = plat::GetProc<EI_GetName_t>(library, "EI_GetName");
        EGDB = plat::GetProc<EI_EGDB_t>(library, "EI_EGDB");
        NewGame = plat::GetProc<EI_NewGame_t>(library, "EI_NewGame");
        SetupBoard = plat::GetProc<EI_SetupBoard_t>(library, "EI_SetupBoard");
        SetTimeControl = plat::GetProc<EI_SetTimeControl_t>(library, "EI_SetTimeControl");
        SetTime = plat::GetProc<EI_SetTime_t>(library, "EI_SetTime");
        MakeMove = plat::GetProc<EI_MakeMove_t>(library, "EI_MakeMove");
        Think = plat::GetProc<EI_Think_t>(library, "EI_Think");
        Ponder = plat::GetProc<EI_Ponder_t>(library, "EI_Ponder");
        PonderHit = plat::GetProc<EI_PonderHit_t>(library, "EI_PonderHit");
        Analyse = plat::GetProc<EI_Analyse_t>(library, "EI_Analyse");
        Stop = plat::GetProc<EI_Stop_t>(library, "EI_Stop");
        OnExit = plat::GetProc<EI_OnExit_t>(library, "EI_OnExit");
        islegal = plat::GetProc<islegal_t>(library, "islegal");
        getmove = plat::GetProc<getmove_t>(library, "getmove");
        enginecommand = plat::GetProc<enginecommand_t>(library, "enginecommand");
        return true;
    }

    // The entries the host calls in every game.
    bool HasGameEntries() const {
        return Initialization && GetName && NewGame && SetupBoard && SetTimeControl && SetTime && MakeMove && Think &&
               OnExit;
    }

    void Free() {
        if (library) plat::FreeLibrary(library);
        library = nullptr;
        static_cast<PluginEntries&>(*this) = PluginEntries{};
    }
};

// A worker thread such as the host runs an engine's long calls on; done is
// set when the call has returned. Join waits two minutes at most, so a lost
// stop fails the test instead of hanging it.
struct HostWorker {
    std::function<void()> body;
    std::atomic<bool> done{false};
    plat::ThreadHandle handle = nullptr;

    HostWorker() = default;
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;
    ~HostWorker() { Join(); }

    void Start(std::function<void()> f) {
        body = std::move(f);
        done = false;
        handle = plat::CreateThread(
            [](void* arg) {
                HostWorker* w = static_cast<HostWorker*>(arg);
                w->body();
                w->done = true;
            },
            this, nullptr);
        if (!handle) ADD_FAILURE() << "no worker thread";
    }
    bool Join() {
        if (!handle) return true;
        const bool ended = plat::WaitForThread(handle, 120000);
        if (ended) {
            plat::CloseThread(handle);
            handle = nullptr;
        }
        return ended;
    }
};

}  // namespace enginetest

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
#include <memory>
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

// A worker thread such as the host runs an engine's long calls on. Done()
// is true once the last call started has returned. Join waits two minutes
// unless told otherwise, so a lost stop fails the test instead of hanging
// it; a call that has not returned by then is handed off: its thread runs
// on, detached, holding the call and its done flag itself, so the worker
// may start another call or go away. Start first joins the call before it. (What the call captured is the
// caller's: a test whose call was handed off has failed, and its call may
// still write there when it returns.)
struct HostWorker {
    HostWorker() = default;
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;
    ~HostWorker() { Join(); }

    void Start(std::function<void()> f) {
        Join();
        call_ = std::make_shared<Call>();
        call_->body = std::move(f);
        // The thread's own hold on the call, let go when the call has
        // returned and its done flag is set.
        auto* held = new std::shared_ptr<Call>(call_);
        handle_ = plat::CreateThread(
            [](void* arg) {
                const std::unique_ptr<std::shared_ptr<Call>> call(static_cast<std::shared_ptr<Call>*>(arg));
                (*call)->body();
                (*call)->done = true;
            },
            held, nullptr);
        if (!handle_) {
            delete held;
            ADD_FAILURE() << "no worker thread";
        }
    }

    bool Done() const { return call_ && call_->done; }

    // True when the call has returned within timeoutMs; else it is handed
    // off.
    bool Join(uint32_t timeoutMs = 120000) {
        if (!handle_) return true;
        const bool ended = plat::WaitForThread(handle_, timeoutMs);
        plat::CloseThread(handle_);  // detaches a thread still running
        handle_ = nullptr;
        return ended;
    }

private:
    struct Call {
        std::function<void()> body;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Call> call_;
    plat::ThreadHandle handle_ = nullptr;
};

}  // namespace enginetest

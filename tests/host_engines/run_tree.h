// A temporary run tree for the engine-host tests: Program/ (the working
// folder while the tree exists) and Engines/ beside it, holding copies of the
// test plug-ins; and helpers to read a test engine's call log.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine_host.h"
#include "platform.h"

class RunTree {
public:
    // Creates the tree, copies every test engine into Engines/ and makes
    // Program/ the working folder. tabelink names the stand-in to install as
    // Engines/Tabelink.dll ("" for none).
    explicit RunTree(const std::string& tabelink = "");
    // Unloads every engine, drops waiting messages, clears the play modes,
    // goes back to the previous working folder and removes the tree.
    ~RunTree();
    RunTree(const RunTree&) = delete;
    RunTree& operator=(const RunTree&) = delete;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string previous_;
};

// One logged call of a test engine.
struct LoggedCall {
    uint32_t thread;
    std::string name;  // "EI_Think", "EI_Ponder end", "report text", ...
    std::string args;  // the rest of the line
};

// Access to one instance of a test engine through its module handle.
class EngineProbe {
public:
    explicit EngineProbe(plat::LibraryHandle module);
    explicit EngineProbe(const EngineSlot* slot) : EngineProbe(slot->module) {}

    void Configure(const char* key, const char* value) const;
    // From now on the engine also writes its log to a file of the run tree,
    // and Log reads it from there: it stays readable after the engine has
    // been unloaded.
    void KeepLogInFile();
    // The logged calls, in order; the "search" lines (a search has cleared
    // its stop flag) only when asked for.
    std::vector<LoggedCall> Log(bool withSearchLines = false) const;
    // The names of the logged calls, in order, without the "search" lines
    // and the ones given in skip.
    std::vector<std::string> Names(const std::vector<std::string>& skip = {}) const;
    void ClearLog() const;
    // The id under which the engine logs the calling thread.
    uint32_t ThreadId() const;
    std::string Position() const;

private:
    plat::LibraryHandle module_;
    std::string logFile_;
};

// The index of the first call with that name (and arguments, when given)
// from position from on, or -1.
int FindCall(const std::vector<LoggedCall>& log, const std::string& name, const std::string& args = "",
             size_t from = 0);

// Waits for the next message the window would handle; false after timeoutMs.
bool WaitEngineMessage(HostMessage* message, uint32_t timeoutMs = 5000, EngineSlot** slot = nullptr);
// Waits until the engine's log holds that many calls of that name (up to
// timeoutMs).
bool WaitForCall(const EngineProbe& probe, const std::string& name, int occurrences = 1, uint32_t timeoutMs = 5000);

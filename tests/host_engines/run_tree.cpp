#include "run_tree.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "message_queue.h"
#include "play_flags.h"

namespace fs = std::filesystem;

RunTree::RunTree(const std::string& tabelink) {
    previous_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "vorantex-engines-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the writable buffer and creates the folder; without it no
    // test can run, so the process ends.
    if (!mkdtemp(&pattern[0])) abort();
    root_ = pattern;
    fs::create_directories(root_ + "/Program");
    fs::create_directories(root_ + "/Engines");
    // rfind at position 0 is a prefix test, so only files whose names begin with "TestEngine" are
    // copied.
    for (const auto& entry : fs::directory_iterator(HOST_ENGINES_PLUGIN_DIR)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("TestEngine", 0) == 0) fs::copy_file(entry.path(), root_ + "/Engines/" + name);
    }
    if (!tabelink.empty()) {
        fs::copy_file(std::string(HOST_ENGINES_PLUGIN_DIR) + "/" + tabelink, root_ + "/Engines/Tabelink.dll");
    }
    // The working folder changes last, once every copy is in place.
    fs::current_path(root_ + "/Program");
}

RunTree::~RunTree() {
    UnloadEngines();
    ClearHostMessages();
    VsEngineMode = false;
    MatchMode = false;
    AnalysisMode = false;
    // Leaves Program/ before removing the tree, because it is the current folder until then.
    fs::current_path(previous_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

EngineProbe::EngineProbe(plat::LibraryHandle module) : module_(module) {}

void EngineProbe::Configure(const char* key, const char* value) const {
    // The export is looked up on each call; a plug-in without it ignores the setting.
    auto configure = plat::GetProc<void(EI_CALL*)(const char*, const char*)>(module_, "TestEngine_Configure");
    if (configure) configure(key, value);
}

void EngineProbe::KeepLogInFile() {
    static int files = 0;
    // The counter gives each call a new file: engine-log-1.txt, then engine-log-2.txt. The parent
    // of the working folder is the tree root only while Program/ is current, so the file is
    // removed with the tree.
    logFile_ = (fs::current_path().parent_path() / ("engine-log-" + std::to_string(++files) + ".txt")).string();
    Configure("log-file", logFile_.c_str());
}

std::vector<LoggedCall> EngineProbe::Log(bool withSearchLines) const {
    std::vector<LoggedCall> calls;
    std::string text;
    if (!logFile_.empty()) {
        std::ifstream file(logFile_);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        auto copyLog = plat::GetProc<int(EI_CALL*)(char*, int)>(module_, "TestEngine_CopyLog");
        if (!copyLog) return calls;
        // The first call returns the log length. One more byte leaves room for the terminator
        // snprintf writes, which resize then drops: a 40-character log gets a 41-byte buffer and
        // ends at 40.
        text.assign(static_cast<size_t>(copyLog(nullptr, 0)) + 1, '\0');
        copyLog(&text[0], static_cast<int>(text.size()));
        text.resize(text.size() - 1);
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        LoggedCall call;
        // With no blank, npos + 1 wraps to 0 and rest is the whole line.
        size_t blank = line.find(' ');
        call.thread = static_cast<uint32_t>(strtoul(line.c_str(), nullptr, 10));
        std::string rest = line.substr(blank + 1);
        // "EI_Ponder end", "EI_Think end <move>", "report <kind>" name two words.
        size_t split = rest.find(' ');
        std::string first = rest.substr(0, split);
        std::string tail = split == std::string::npos ? "" : rest.substr(split + 1);
        // "EI_Think end c3d4" gives the name "EI_Think end" and the args "c3d4"; "EI_Ponder end"
        // gives empty args. The size and blank test keeps a tail such as "endgame" from matching.
        // "report text" stays the name "report" with the args "text".
        if (tail.rfind("end", 0) == 0 && (tail.size() == 3 || tail[3] == ' ')) {
            call.name = first + " end";
            call.args = tail.size() > 4 ? tail.substr(4) : "";
        } else {
            call.name = first;
            call.args = tail;
        }
        // BeginSearch writes the "search" lines.
        if (withSearchLines || call.name != "search") calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> EngineProbe::Names(const std::vector<std::string>& skip) const {
    std::vector<std::string> names;
    for (const LoggedCall& call : Log()) {
        bool skipped = false;
        for (const std::string& s : skip) skipped = skipped || s == call.name;
        if (!skipped) names.push_back(call.name);
    }
    return names;
}

void EngineProbe::ClearLog() const {
    auto clear = plat::GetProc<void(EI_CALL*)()>(module_, "TestEngine_ClearLog");
    if (clear) clear();
    // Opening with trunc empties the file, and the temporary stream closes at once.
    if (!logFile_.empty()) std::ofstream(logFile_, std::ios::trunc);
}

uint32_t EngineProbe::ThreadId() const {
    auto id = plat::GetProc<unsigned(EI_CALL*)()>(module_, "TestEngine_ThreadId");
    return id ? id() : 0;
}

std::string EngineProbe::Position() const {
    auto position = plat::GetProc<void(EI_CALL*)(char*)>(module_, "TestEngine_Position");
    // Zero-filled so the result is empty when the export is absent.
    char text[kPositionStringSize] = {};
    if (position) position(text);
    return text;
}

int FindCall(const std::vector<LoggedCall>& log, const std::string& name, const std::string& args, size_t from) {
    for (size_t i = from; i < log.size(); ++i) {
        // Empty args match any arguments.
        if (log[i].name == name && (args.empty() || log[i].args == args)) return static_cast<int>(i);
    }
    return -1;
}

bool WaitEngineMessage(HostMessage* message, uint32_t timeoutMs, EngineSlot** slot) {
    return GetEngineMessage(message, timeoutMs, slot);
}

bool WaitForCall(const EngineProbe& probe, const std::string& name, int occurrences, uint32_t timeoutMs) {
    uint32_t start = plat::GetTickCount();
    while (plat::GetTickCount() - start < timeoutMs) {
        int found = 0;
        // Rereads the whole log on every pass, with the "search" lines, so a search start can be
        // awaited too.
        for (const LoggedCall& call : probe.Log(true)) found += call.name == name;
        if (found >= occurrences) return true;
        plat::Sleep(1);
    }
    return false;
}

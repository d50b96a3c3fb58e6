// The access library's export GetEGDB_imp, the database object's table of
// operations, the rule sets, and the operations that do no table work.
#include <string.h>

#include <mutex>
#include <new>

#include "platform.h"
#include "tabelink_imp.h"

const RuleSetRow RuleSetTable[kRuleSetCount] = {
    {"russian", "", "ed", false},
    {"russianlosers", " Losers", "led", true},
    {"brazil", " Brazil", "bed", false},
    {"brazillosers", " Brazil Losers", "lbed", true},
    {"pool", " Pool", "ped", false},
    {"poollosers", " Pool Losers", "lped", true},
    {"checkers", " Checkers", "ced", false},
    {"checkerslosers", " Checkers Losers", "lced", true},
};

const RuleSetRow* FindRuleSet(const char* ruleName) {
    if (!ruleName) return nullptr;
    for (const RuleSetRow& row : RuleSetTable) {
        if (strcmp(row.name, ruleName) == 0) return &row;
    }
    return nullptr;
}

namespace {

const char kErrorCaption[] = "Tabelink error";

// The not-implemented operations may be called from an engine's search
// thread: the platform's box reaches the host's handler from any thread.
void ShowNotImplemented(const char* text) { plat::MessageBox(text, kErrorCaption, plat::MB_OK); }

const char* EI_CALL TabelinkGetBaseName(Tabelink*) { return "Vorantex"; }

int32_t EI_CALL TabelinkGetResultByIndex(Tabelink*, int32_t, uint64_t, int32_t) {
    ShowNotImplemented("GetResult(table, index, flags) is not implemented yet");
    return ResultUnknown;
}

int32_t EI_CALL TabelinkGetResultByTable(Tabelink*, int32_t, int32_t) {
    ShowNotImplemented("GetResult(table2, flags) is not implemented yet");
    return ResultUnknown;
}

int32_t EI_CALL TabelinkGetTableRanked(Tabelink*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    ShowNotImplemented("GetTable() with rank is not supported by this ED");
    return 0;
}

int32_t EI_CALL TabelinkGetTable(Tabelink*, int32_t, int32_t, int32_t, int32_t) {
    ShowNotImplemented("GetTable() is not implemented yet");
    return 0;
}

int32_t EI_CALL TabelinkPassThrough(Tabelink*, int32_t x) { return x; }

uint64_t EI_CALL TabelinkGetIndex(Tabelink*, int32_t) {
    ShowNotImplemented("GetIndex() is not implemented yet");
    return 0;
}

const TabelinkOps kTabelinkOps = {
    TabelinkLoad,                // 0
    TabelinkGetBaseName,         // 1
    TabelinkGetResultByIndex,    // 2
    TabelinkGetResultByTable,    // 3
    TabelinkGetResultBoard,      // 4
    TabelinkGetTableRanked,      // 5
    TabelinkGetTable,            // 6
    TabelinkPassThrough,         // 7
    TabelinkGetIndex,            // 8
    TabelinkGetIndex,            // 9, the same operation again
};

// The index tables are built once for the whole library, however many
// objects are made and from whatever thread.
std::once_flag indexTablesBuilt;

// Every object made, newest first. The objects live until the process ends;
// this list keeps them reachable.
std::mutex createdMutex;
TabelinkImp* createdObjects = nullptr;

}  // namespace

void ConstructTabelinkImp(TabelinkImp* imp) {
    imp->base.ops = &kTabelinkOps;
    imp->current.store(nullptr, std::memory_order_relaxed);
    for (int r = 0; r < kRuleSetCount; ++r) {
        RuleSetTables& set = imp->ruleSets[r];
        set.row = &RuleSetTable[r];
        set.maxPieces.store(0, std::memory_order_relaxed);
        for (auto& slot : set.DatabaseTable) slot.store(nullptr, std::memory_order_relaxed);
    }
    imp->folderPath[0] = '\0';
    imp->fileExtension[0] = '\0';
    imp->nextCreated = nullptr;
}

EI_EXPORT Tabelink* EI_CALL GetEGDB_imp(Tabelink** out) {
    std::call_once(indexTablesBuilt, BuildBinomialTables);
    TabelinkImp* imp = new (std::nothrow) TabelinkImp;
    if (imp) {
        ConstructTabelinkImp(imp);
        std::lock_guard<std::mutex> lock(createdMutex);
        imp->nextCreated = createdObjects;
        createdObjects = imp;
    }
    Tabelink* object = imp ? &imp->base : nullptr;
    if (out) *out = object;
    return object;
}

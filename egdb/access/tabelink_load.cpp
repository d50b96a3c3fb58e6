// Load: reads every table file of a rule set from its folder under
// "..\ED\" into that rule set's slots and makes it the rule set that probes
// answer from.
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "platform.h"
#include "tabelink_imp.h"

namespace {

// Appends text to a fixed, NUL-terminated buffer without passing its end.
template <size_t N>
void AppendText(char (&buffer)[N], const char* text) {
    size_t used = strnlen(buffer, N - 1);
    snprintf(buffer + used, N - used, "%s", text);
}

// True when some 2-bit pair of the bytes holds 3, a value no table file may
// hold.
bool HoldsUnknownValue(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] & (bytes[i] >> 1) & 0x55) return true;
    }
    return false;
}

// Loads one split's file into its slot when the slot is empty and the file
// exists. A file that cannot be read whole, is shorter than its table or
// holds a value 3 is not used: its path goes to badFiles and the slot stays
// empty, so that the split answers "no answer".
void LoadTableFile(TabelinkImp* imp, RuleSetTables* set, int kA, int kB, int mA, int mB,
                   std::vector<std::string>* badFiles) {
    std::atomic<const TableRecord*>& slot = set->DatabaseTable[DbSlot(kA, kB, mA, mB)];
    if (slot.load(std::memory_order_relaxed)) return;

    char name[32];
    MakeDbFileName(name, kA, kB, mA, mB, imp->fileExtension);
    std::string path = std::string(imp->folderPath) + name;
    FILE* file = fopen(plat::NativePath(path.c_str()).c_str(), "rb");
    if (!file) return;  // a missing file is silent

    const uint32_t count = TableBytes(kA, kB, mA, mB);
    uint8_t* bytes = new (std::nothrow) uint8_t[count];
    bool whole = bytes && fread(bytes, 1, count, file) == count;
    fclose(file);
    if (!whole || HoldsUnknownValue(bytes, count)) {
        delete[] bytes;
        if (badFiles) badFiles->push_back(path);
        return;
    }
    TableRecord* record = new (std::nothrow) TableRecord{bytes, count};
    if (!record) {
        delete[] bytes;
        return;
    }
    // Publish the complete table, then the piece count that lets probes in.
    slot.store(record, std::memory_order_release);
    const uint32_t pieces = static_cast<uint32_t>(kA + kB + mA + mB);
    if (pieces > set->maxPieces.load(std::memory_order_relaxed)) set->maxPieces.store(pieces, std::memory_order_release);
}

// Every split of n pieces with at least one piece on each side.
void LoadTablesOfSize(TabelinkImp* imp, RuleSetTables* set, int n, std::vector<std::string>* badFiles) {
    for (int i = 1; i <= n - 1; ++i) {
        for (int mA = 0; mA <= i; ++mA) {
            const int kA = i - mA;
            for (int mB = 0; mB <= n - i; ++mB) {
                const int kB = n - i - mB;
                LoadTableFile(imp, set, kA, kB, mA, mB, badFiles);
            }
        }
    }
}

}  // namespace

int32_t EI_CALL TabelinkLoad(Tabelink* self, const char* ruleName) {
    if (!self) return 0;
    TabelinkImp* imp = ImpOf(self);
    snprintf(imp->folderPath, sizeof imp->folderPath, "%s", "..\\ED\\Vorantex");
    const RuleSetRow* row = FindRuleSet(ruleName);
    if (!row) return 0;
    AppendText(imp->folderPath, row->folderSuffix);
    snprintf(imp->fileExtension, sizeof imp->fileExtension, "%s", row->extension);
    AppendText(imp->folderPath, "\\");

    RuleSetTables* set = &imp->ruleSets[row - RuleSetTable];
    std::vector<std::string> badFiles;
    for (int n = 2; n <= kEgdbMaxPieces; ++n) LoadTablesOfSize(imp, set, n, &badFiles);
    imp->current.store(set, std::memory_order_release);

    if (!badFiles.empty()) {
        std::string text =
            "These endgame table files are shorter than their tables, cannot be read or hold invalid "
            "values; they are not used:";
        for (const std::string& path : badFiles) text += "\n" + path;
        plat::MessageBox(text.c_str(), "Tabelink error", plat::MB_OK);
    }
    return static_cast<int32_t>(set->maxPieces.load(std::memory_order_relaxed));
}

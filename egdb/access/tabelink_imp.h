// The database object of the access library: its layout, the rule sets it
// knows, and the operations behind its table of operations.
#pragma once

#include <stdint.h>

#include <atomic>
#include <type_traits>

#include "egdb_index.h"
#include "tabelink.h"

// One rule set that Load knows: its exact name, the suffix of its folder
// after "..\ED\Vorantex", and the extension of its table files. In the
// give-away rule sets a side left without pieces has won.
struct RuleSetRow {
    const char* name;
    const char* folderSuffix;
    const char* extension;
    bool giveAway;
};

enum { kRuleSetCount = 8 };
extern const RuleSetRow RuleSetTable[kRuleSetCount];

// The row named exactly ruleName (case included), or null.
const RuleSetRow* FindRuleSet(const char* ruleName);

// One loaded table: the bytes of its file (exactly the table's length; any
// extra bytes of the file are not kept) and their count.
struct TableRecord {
    uint8_t* bytes;
    uint32_t count;
};

// The tables of one rule set. A slot is published only once its record holds
// the whole table, and maxPieces is raised only after that.
struct RuleSetTables {
    const RuleSetRow* row;
    // Largest piece count among the tables of this rule set; only grows.
    std::atomic<uint32_t> maxPieces;
    // One slot per split: kA*216 + kB*36 + mA*6 + mB (side to move first).
    std::atomic<const TableRecord*> DatabaseTable[kEgdbSlotCount];
};

struct TabelinkImp {
    // The table of operations; the object's address is that of this field.
    Tabelink base;
    // The rule set that probes answer from: the one of the last Load of a
    // known name; null before.
    std::atomic<const RuleSetTables*> current;
    // The tables of every rule set, kept apart, one per RuleSetTable row.
    RuleSetTables ruleSets[kRuleSetCount];
    // Folder and extension of the last Load, for the file names.
    char folderPath[128];
    char fileExtension[8];
    // Every object the library made, so that none is ever lost.
    TabelinkImp* nextCreated;
};
static_assert(std::is_standard_layout_v<TabelinkImp>, "the object must start with its Tabelink");

inline TabelinkImp* ImpOf(Tabelink* self) { return reinterpret_cast<TabelinkImp*>(self); }

// Table of operations and object set-up (tabelink.cpp).
void ConstructTabelinkImp(TabelinkImp* imp);

// Slot 0 and its helpers (tabelink_load.cpp).
int32_t EI_CALL TabelinkLoad(Tabelink* self, const char* ruleName);

// Slot 4, the probe (tabelink_probe.cpp).
int32_t EI_CALL TabelinkGetResultBoard(Tabelink* self, const uint8_t* board, int32_t flags);

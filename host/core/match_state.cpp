/*
 * Defines the match's shared state and checks the stored engine pointers before handing them out.
 */
#include "match_state.h"

#include "engine_host.h"

OpeningTableData OpeningTable;
MatchStateData MatchState = {nullptr, nullptr, 0, 0, 0};
MatchScoreCounts MatchScore = {0, 0, 0};
bool coloursSwapped = false;

namespace {

// The pointer is returned only when FindEngineSlot still maps its saved serial to that same slot
// and the slot is loaded; otherwise the result is null.
EngineSlot* LiveSlot(EngineSlot* slot, uint32_t serial) {
    if (!slot || FindEngineSlot(serial) != slot) return nullptr;
    return slot->loaded ? slot : nullptr;
}

}  // namespace

EngineSlot* MatchFirstEngine() { return LiveSlot(MatchState.first, MatchState.firstSerial); }
EngineSlot* MatchSecondEngine() { return LiveSlot(MatchState.second, MatchState.secondSerial); }

void ZeroMatchScore() { MatchScore = MatchScoreCounts{0, 0, 0}; }

// ED_Pomix: hands the host's database object to an engine that probes it
// through two plain functions. The library keeps one object pointer; it
// creates, loads on its own and frees nothing.
#include <atomic>

#include "tabelink.h"

namespace {
std::atomic<Tabelink*> storedObject{nullptr};
}  // namespace

// Keeps ed (null too), loads the rule set on it and returns the largest piece
// count of its tables; with no object there is no database and the answer
// is 0.
EI_EXPORT int32_t EI_CALL EI_EGDB_I(const char* ruleName, Tabelink* ed) {
    storedObject.store(ed, std::memory_order_release);
    if (!ed) return 0;
    const int32_t result = ed->ops->Load(ed, ruleName);
    ed->ops->GetBaseName(ed);
    return result;
}

// The object's board probe, or "no answer" without an object.
EI_EXPORT int32_t EI_CALL EdProbe_I(const uint8_t* board) {
    Tabelink* ed = storedObject.load(std::memory_order_acquire);
    if (!ed) return ResultUnknown;
    return ed->ops->GetResult(ed, board, 0);
}

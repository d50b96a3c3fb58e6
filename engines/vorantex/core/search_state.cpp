// Engine flags, the time budget, the move-ordering tables and the search
// reports.
#include <stdio.h>
#include <string.h>

#include "search.h"
#include "platform.h"

namespace vorantex {

std::atomic<bool> StopRequested{false};
std::atomic<bool> PonderStop{false};
std::atomic<bool> Pondering{false};
std::atomic<bool> Analysing{false};
std::atomic<bool> Silent{false};
bool BoardArraySearch = false;
const int* BoardArrayPlayNow = nullptr;
bool SearchAborted = false;
bool RootUnstable = false;

std::atomic<int> RemainingTime{0};
std::atomic<int> TimeIncrement{0};
uint32_t FixedMoveTime = 0;
uint32_t StartTick = 0;
// Until InitTimeBudget first runs, all three limits hold the same 100 ms floor that it uses for
// short clocks.
uint32_t SoftLimit = 100;
uint32_t NormalLimit = 100;
uint32_t ExtendedLimit = 100;
// The first clock read of a search comes only after kFirstTimeCheck nodes; CheckTime then moves
// this mark forward after each read.
double NextTimeCheck = kFirstTimeCheck;
TickFunction SearchClock = plat::GetTickCount;

KillerMove Killers[kKillerPlies][2];

SearchInfoCallback InfoCallback = nullptr;
SearchInfoExCallback InfoExCallback = nullptr;
char* BoardArrayReport = nullptr;
size_t BoardArrayReportSize = 0;
InfoTextRecord* InfoText = nullptr;

// ---- Time budget ----------------------------------------------------------------

void SetFixedMoveTime(uint32_t ms) { FixedMoveTime = ms; }

// Unsigned subtraction still gives the right difference when the millisecond counter wraps past
// 2^32 between the start and now.
uint32_t ElapsedMs() { return SearchClock() - StartTick; }

// Example with a divisor of 20, t = 61000 and an increment of 2000: b = 60000 / 20 + 1000 = 4000
// and x = 20333, so soft = 4000, normal = 16000 and extended = 20333. Below one second b starts at
// 100, so only t >= 1000 with a small quotient and increment reaches the floor branch.
void InitTimeBudget() {
    StartTick = SearchClock();
    if (FixedMoveTime) {
        SoftLimit = NormalLimit = ExtendedLimit = FixedMoveTime;
        return;
    }
    // Negative clock values are read as 0 rather than wrapped into huge unsigned ones.
    const int remaining = RemainingTime.load();
    const int increment = TimeIncrement.load();
    const uint32_t t = remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
    const uint32_t inc = increment > 0 ? static_cast<uint32_t>(increment) : 0;
    uint32_t b = t >= 1000 ? (t - 1000) / static_cast<uint32_t>(kSettings.timeDivisor) : 100;
    b += inc / 2;
    const uint32_t x = t / 3 > 100 ? t / 3 : 100;
    if (b < 100) {
        SoftLimit = NormalLimit = ExtendedLimit = 100;
        return;
    }
    // The product is taken in 64 bits so that 4 * b cannot wrap around 2^32 before it is compared
    // with x.
    const uint64_t fourB = static_cast<uint64_t>(b) * 4;
    SoftLimit = b < x ? b : x;
    NormalLimit = fourB < x ? static_cast<uint32_t>(fourB) : x;
    ExtendedLimit = x;
}

// Once SearchAborted is set, every later call returns true without reading the clock. A ponder or
// analysis search ignores the limits but still ends on StopWanted.
bool CheckTime() {
    if (SearchAborted) return true;
    if (Nodes <= NextTimeCheck) return false;
    const uint32_t elapsed = ElapsedMs();
    const uint32_t limit = RootUnstable ? ExtendedLimit : NormalLimit;
    if (StopWanted() || (!Pondering.load() && !Analysing.load() && elapsed >= limit)) {
        SearchAborted = true;
        return true;
    }
    // Read the clock again after about 50 ms worth of nodes.
    NextTimeCheck = elapsed ? Nodes + Nodes * 50.0 / elapsed : Nodes + static_cast<double>(kFirstTimeCheck);
    return false;
}

// ---- Move ordering --------------------------------------------------------------

void AgeHistory() {
    // Dividing every counter by 256 makes room below the limit. It never reverses the order of two
    // counters, though small ones can become equal.
    for (auto& row : History)
        for (uint32_t& counter : row) counter >>= 8;
}

// A counter is aged as soon as it reaches 900000000. So while only this call raises the counters,
// history keys stay below kKiller2Key and also positive as int32_t.
void AddHistory(const MoveRecord* move) {
    uint32_t& counter = History[CellIndex(move->from)][CellIndex(move->to)];
    if (++counter >= kHistoryAgeLimit) AgeHistory();
}

// Example: a promotion that takes one king and two men scores 2 + 3 + 1 + 1 = 7. The loop ends at
// the first zero entry or after kMaxCaptures.
void ScoreCaptures(MoveRecord* first, MoveRecord* end) {
    for (MoveRecord* m = first; m < end; ++m) {
        int32_t key = m->promotion ? 2 : 0;
        for (int k = 0; k < kMaxCaptures && m->captured[k]; ++k) key += (m->capturedFlags[k] & CellKing) ? 3 : 1;
        m->sortKey = key;
    }
}

// Precondition: ply < kKillerPlies. A RememberedFrom of 0 means there is no remembered move. The
// special keys all lie above any aged history value, so those moves come first in the order
// written.
void SetOrderingKeys(MoveRecord* first, MoveRecord* end, int ply) {
    const KillerMove& k1 = Killers[ply][0];
    const KillerMove& k2 = Killers[ply][1];
    for (MoveRecord* m = first; m < end; ++m) {
        const int from = CellIndex(m->from);
        const int to = CellIndex(m->to);
        if (RememberedFrom && from == RememberedFrom && to == RememberedTo)
            m->sortKey = kRememberedKey;
        else if (m->promotion)
            m->sortKey = kPromotionKey;
        else if (from == k1.from && to == k1.to)
            m->sortKey = kKiller1Key;
        else if (from == k2.from && to == k2.to)
            m->sortKey = kKiller2Key;
        else
            m->sortKey = static_cast<int32_t>(History[from][to]);
    }
}

// Strict > keeps the earliest of equal keys. Each call scans the whole range. The keys must be set
// again before a list is picked afresh, because taken moves keep kSearchedKey, which no real key
// reaches.
MoveRecord* PickBestMove(MoveRecord* first, MoveRecord* end) {
    MoveRecord* best = nullptr;
    for (MoveRecord* m = first; m < end; ++m) {
        if (m->sortKey == kSearchedKey) continue;
        if (!best || m->sortKey > best->sortKey) best = m;
    }
    if (best) best->sortKey = kSearchedKey;
    return best;
}

// If the move equals killer 2, it moves up to killer 1 and the old killer 1 takes slot 2. So a
// store never leaves both slots holding the same move unless they already did.
void StoreKiller(const MoveRecord* move, int ply) {
    const KillerMove killer = {static_cast<uint8_t>(CellIndex(move->from)), static_cast<uint8_t>(CellIndex(move->to))};
    KillerMove* slots = Killers[ply];
    if (slots[0].from == killer.from && slots[0].to == killer.to) return;
    slots[1] = slots[0];
    slots[0] = killer;
}

// ---- Reports --------------------------------------------------------------------

namespace {

InfoTextRecord gInfoText;
char gScoreText[kReportTextSize];
char gDepthText[kReportTextSize];
char gSpeedText[kReportTextSize];
char gCurrentText[kReportTextSize];
char gBestLine[kInfoLineSize];

// Appends src to dst (size bytes in all) as far as it fits.
void AppendBounded(char* dst, size_t size, const char* src) {
    size_t used = strlen(dst);
    while (*src && used + 1 < size) dst[used++] = *src++;
    dst[used] = '\0';
}

}  // namespace

void AllocInfoText() {
    // One record for the life of the library; its pointers are set afresh
    // in case a caller wrote through them.
    InfoText = &gInfoText;
    gInfoText.line = gInfoText.lineBuffer;
    gInfoText.second = gInfoText.secondBuffer;
    gInfoText.secondBuffer[0] = '\0';
}

// Exactly one sink gets the report, in this order of preference: the text callback, the numeric
// callback, the board-array buffer, standard output.
void ReportSearchInfo(const MoveRecord* best, int score, int depth, int moveNumber, int moveCount,
                      const MoveRecord* current) {
    if (StopWanted() || Silent.load()) return;
    if (!InfoText) AllocInfoText();
    const uint32_t elapsed = ElapsedMs();
    // Nodes per millisecond equals thousands of nodes per second, which is the unit the
    // board-array line prints.
    const int speed = elapsed ? static_cast<int>(Nodes / elapsed) : 0;

    char bestText[kMoveTextSize] = "";
    if (best) MoveToText(best, bestText);
    // The best line: while pondering, the predicted line, then the best move;
    // cut to the report line's size.
    gBestLine[0] = '\0';
    if (Pondering.load()) PredictedLineForReport(gBestLine, sizeof gBestLine);
    AppendBounded(gBestLine, sizeof gBestLine, bestText);

    gCurrentText[0] = '\0';
    char currentMove[kMoveTextSize] = "";
    // The current-move text is filled only once the search has run for more than a second; earlier
    // reports pass an empty one.
    if (current && elapsed > 1000) {
        MoveToText(current, currentMove);
        snprintf(gCurrentText, sizeof gCurrentText, "%d/%d   %s", moveNumber, moveCount, currentMove);
    }

    if (InfoExCallback) {
        // Sets the record's pointers again on each report, in case the previous callback wrote
        // through them.
        AllocInfoText();
        // Both buffers are kInfoLineSize bytes, so the whole best line, terminator included, is
        // copied.
        memcpy(gInfoText.lineBuffer, gBestLine, sizeof gBestLine);
        snprintf(gScoreText, sizeof gScoreText, "%d", score);
        snprintf(gDepthText, sizeof gDepthText, "%d", depth);
        if (elapsed)
            snprintf(gSpeedText, sizeof gSpeedText, "%d", speed);
        else
            snprintf(gSpeedText, sizeof gSpeedText, "---");
        InfoExCallback(gScoreText, gDepthText, gSpeedText, reinterpret_cast<char**>(InfoText), gCurrentText);
    } else if (InfoCallback) {
        InfoCallback(score, depth, speed, gBestLine, gCurrentText);
    } else if (BoardArrayReport && BoardArrayReportSize > 0 && kBuild != BuildKind::RussianLosers) {
        // The Russian give-away build reports to standard output only.
        snprintf(BoardArrayReport, BoardArrayReportSize, "%s %d/%d   %g sec   %d KNodes/sec", bestText, score, depth,
                 elapsed / 1000.0, speed);
    } else {
        printf("depth: %d\tscore: %d\ttime: %u.%03u\tspeed: %d\tbest: %s", depth, score, elapsed / 1000,
               elapsed % 1000, speed, bestText);
        if (current) {
            // Standard output shows the current move even within the first second, when
            // gCurrentText was left empty.
            if (!currentMove[0]) MoveToText(current, currentMove);
            printf("\tcur: %s", currentMove);
        }
        printf("\n");
        fflush(stdout);
    }
}

}  // namespace vorantex

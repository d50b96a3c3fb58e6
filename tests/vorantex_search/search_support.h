// Shared set-up of the search tests: a clean search state, a clock the test
// controls, fixed-depth searches and a recorder of search reports.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine_calls.h"
#include "fake_tabelink.h"
#include "next_random.h"
#include "platform.h"
#include "reference_checkers.h"
#include "search.h"
#include "test_support.h"

namespace vstest {

using namespace vorantex;

// The test's clock: the search reads it through SearchClock.
inline uint32_t gClockValue = 0;
inline uint32_t gClockStep = 0;     // added at every reading
inline double gNodesPerMs = 0;      // when set, the clock follows the node count
inline uint32_t TestClock() {
    if (gNodesPerMs > 0) return static_cast<uint32_t>(Nodes / gNodesPerMs);
    gClockValue += gClockStep;
    return gClockValue;
}

// Every report, whichever callback it came through.
struct Report {
    bool text;
    int score, depth, speed;
    std::string scoreText, depthText, speedText;
    std::string line, current;
};

struct ReportLog {
    std::mutex mutex;
    std::vector<Report> reports;
    void Add(const Report& r) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(r);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.size();
    }
    std::vector<Report> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Report> out;
        out.swap(reports);
        return out;
    }
};
inline ReportLog gReports;

inline void EI_CALL NumericReport(int score, int depth, int speed, const char* line, const char* current) {
    Report r{};
    r.text = false;
    r.score = score;
    r.depth = depth;
    r.speed = speed;
    r.line = line ? line : "(null)";
    r.current = current ? current : "(null)";
    gReports.Add(r);
}

inline void EI_CALL TextReport(const char* score, const char* depth, const char* speed, char** line,
                               char* current) {
    Report r{};
    r.text = true;
    r.scoreText = score ? score : "(null)";
    r.depthText = depth ? depth : "(null)";
    r.speedText = speed ? speed : "(null)";
    r.line = (line && *line) ? *line : "(null)";
    r.current = current ? current : "(null)";
    gReports.Add(r);
}

// A clean search state for one test: the English checkers build with a
// small table, no database, no callbacks but a numeric recorder, a frozen
// clock, and the generator started afresh so that root shuffles repeat.
inline void ResetSearchState() {
    vxtest::InitEngineOnce();
    SearchClock = TestClock;
    gClockValue = 0;
    gClockStep = 0;
    gNodesPerMs = 0;
    MaxDepthIndex = kMaxDepthIndex;
    StopRequested = false;
    PonderStop = false;
    Pondering = false;
    Analysing = false;
    Silent = false;
    InfoCallback = NumericReport;
    InfoExCallback = nullptr;
    BoardArrayReport = nullptr;
    Database = nullptr;
    DbMaxPieces = 0;
    NoCapturesMarker = false;
    RootDbResult[0] = RootDbResult[1] = ResultUnknown;
    RemainingTime = INT32_MAX;  // no time limit unless a test sets one
    TimeIncrement = 0;
    FixedMoveTime = 0;
    memset(Killers, 0, sizeof Killers);
    SeedRandomGenerator();
    ResetMoveList();
    gReports.Take();
}

inline void RestoreSearchState() {
    SearchClock = plat::GetTickCount;
    MaxDepthIndex = kMaxDepthIndex;
    InfoCallback = nullptr;
    InfoExCallback = nullptr;
    Database = nullptr;
    DbMaxPieces = 0;
    StopRequested = false;
    Analysing = false;
    Pondering = false;
}

struct SearchResult {
    std::string move;  // "" when there is none
    int score;         // engine's view
    int depth;         // last completed shown depth
    double nodes;
};

inline std::string EngineText(const MoveRecord* m) {
    char text[kMoveTextSize];
    MoveToText(m, text);
    return text;
}

// A search of the position with iterations while the depth index stays
// below maxIndex; the clock stands still unless the test set it going.
inline SearchResult SearchPosition(const std::string& position, int maxIndex) {
    EXPECT_TRUE(PositionFromText(position.c_str()));
    memset(Killers, 0, sizeof Killers);
    SeedRandomGenerator();
    MaxDepthIndex = maxIndex;
    LastCompletedDepth = 0;
    Nodes = 0;  // the node-driven test clock starts at 0
    ResetMoveList();
    MoveRecord* m = SearchRoot();
    SearchResult r;
    r.move = m ? EngineText(m) : "";
    r.score = SideToMove ? RootScore : -RootScore;
    r.depth = LastCompletedDepth;
    r.nodes = Nodes;
    ResetMoveList();
    return r;
}

}  // namespace vstest

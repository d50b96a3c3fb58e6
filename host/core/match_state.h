// The state of an engine match: the openings it is played over, the two
// engines, the game being played and the score. Window thread only.
#pragma once

#include <stdint.h>

struct EngineSlot;

// ---- The openings ----------------------------------------------------------------

enum {
    kMaxOpenings = 2048,
    // A PositionString slot: 63 characters and the terminator.
    kOpeningPositionSize = 64,
    // The opening's PDN position text: 127 characters and the terminator.
    kOpeningFenSize = 128,
};

// The openings read from fly.dat, in parallel arrays indexed 0..count-1.
struct OpeningTableData {
    // The opening position as a PositionString.
    char position[kMaxOpenings][kOpeningPositionSize];
    // The same position as PDN position text; empty for an opening that
    // cannot be played (see usable).
    char fen[kMaxOpenings][kOpeningFenSize];
    // The game with the first engine as White is done.
    uint8_t playedFirstWhite[kMaxOpenings];
    // The game with the second engine as White is done.
    uint8_t playedSecondWhite[kMaxOpenings];
    // 0 for a line of fly.dat that gives no playable position (a position
    // that is not sound, a line too long to read, a position in which the
    // side to move has no move): it keeps its number, so the openings after
    // it keep theirs, but both its games count as played and it is never
    // played or matched by the resume scan.
    uint8_t usable[kMaxOpenings];
    // The number of openings read, 0..2048.
    int32_t count;
};

extern OpeningTableData OpeningTable;

// ---- The match ---------------------------------------------------------------------

// Seen from the first engine.
struct MatchScoreCounts {
    int32_t wins;
    int32_t losses;
    int32_t draws;
};

// The match's engines and the game being played. coloursSwapped and
// MatchScore, below, complete it.
struct MatchStateData {
    // The first and the second engine of the Select engines dialog. They
    // are valid only while MatchMode is on; UnloadEngines deletes them.
    EngineSlot* first;
    EngineSlot* second;
    // The serial numbers of the two slots, by which a stale pointer is
    // recognised (see MatchFirstEngine).
    uint32_t firstSerial;
    uint32_t secondSerial;
    // The opening of the game being played (index into OpeningTable).
    int32_t currentOpening;
};

extern MatchStateData MatchState;
extern MatchScoreCounts MatchScore;
// false: the first engine plays White in the current game; true: the second.
extern bool coloursSwapped;

// The match's first / second engine while it is loaded, else null.
EngineSlot* MatchFirstEngine();
EngineSlot* MatchSecondEngine();

// Sets all three counts of the score to 0.
void ZeroMatchScore();

// The state of an engine match that the rules read and count into.
#pragma once

#include <stdint.h>

// Seen from the first engine.
struct MatchScoreCounts {
    int32_t wins;
    int32_t losses;
    int32_t draws;
};

extern MatchScoreCounts MatchScore;
// false: the first engine plays White in the current game; true: the second.
extern bool coloursSwapped;

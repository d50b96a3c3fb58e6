#include "match_state.h"

MatchScoreCounts MatchScore = {0, 0, 0};
bool coloursSwapped = false;

/*
 * Stores the from and to cells the board outlines, -1 when cleared.
 */
#include "highlight.h"

int HighlightSquares[2] = {-1, -1};

void SetHighlightSquares(int from, int to) {
    HighlightSquares[0] = from;
    HighlightSquares[1] = to;
}

// The last move's squares that the board display outlines: two board cell
// numbers (from and to), -1 for none.
#pragma once

extern int HighlightSquares[2];

void SetHighlightSquares(int from, int to);
inline void ClearHighlightSquares() { SetHighlightSquares(-1, -1); }
